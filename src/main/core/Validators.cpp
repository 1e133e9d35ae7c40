/*
 * Builds the shared input patterns during static initialisation and offers a yes-or-no test
 * against them. A validator matches the whole text, so the middle alternatives of a pattern are as
 * strict as those next to ^ and $. A partly typed entry can rate as Intermediate, which an input
 * field tolerates but IsAcceptable refuses.
 */
#include "Validators.h"

#include <QRegExp>
#include <QRegExpValidator>
#include <QString>

namespace
{
QRegExpValidator* MakeValidator(const char* pattern)
{
    return new QRegExpValidator(QRegExp(QString::fromLatin1(pattern), Qt::CaseSensitive), nullptr);
}
}

// Built in this order, in this one translation unit, so their construction
// order is fixed. They are never deleted: pages may hold them until exit.
QRegExpValidator* const gIpValidator = MakeValidator(
    "([01]?\\d\\d?|2[0-4]\\d|25[0-5])\\.([01]?\\d\\d?|2[0-4]\\d|25[0-5])\\."
    "([01]?\\d\\d?|2[0-4]\\d|25[0-5])\\.([01]?\\d\\d?|2[0-4]\\d|25[0-5])");
// Covers 0 to 100 without leading zeros: "7" and "100" pass, "07", "101" and an empty text do not.
QRegExpValidator* const gRange100Validator = MakeValidator("^[0-9]|[1-9][0-9]|100$");
QRegExpValidator* const gAsciiValidator = MakeValidator("^[ -\x7f]*$");
QRegExpValidator* const gDigitsValidator = MakeValidator("^\\d*$");
QRegExpValidator* const gHexValidator = MakeValidator("^[0-9A-Fa-f]*$");
QRegExpValidator* const gRange255Validator =
    MakeValidator("^[0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5]$");
QRegExpValidator* const gRange15Validator = MakeValidator("^[0-9]|1[0-5]$");
QRegExpValidator* const gRange60Validator = MakeValidator("^[0-9]|[1-5][0-9]|60$");
QRegExpValidator* const gRange127Validator = MakeValidator("^[0-9]|[1-9][0-9]|1[0-1][0-9]|12[0-7]$");
QRegExpValidator* const gRange200Validator = MakeValidator("^[0-9]|[1-9][0-9]|1[0-9][0-9]|200$");
// Covers 1 to 63999; the last alternative stops at 63 followed by three digits.
QRegExpValidator* const gUniverseValidator =
    MakeValidator("^[1-9]|[1-9][0-9]|[1-9][0-9][0-9]|[1-9][0-9][0-9][0-9]|[1-5][0-9][0-9][0-9][0-9]|6[0-3][0-9][0-9][0-9]$");
QRegExpValidator* const gPortValidator = MakeValidator(
    "^[1-9]|[1-9][0-9]|[1-9][0-9][0-9]|[1-9][0-9][0-9][0-9]|[1-5][0-9][0-9][0-9][0-9]|6[0-4][0-9][0-9][0-9]|"
    "65[0-4][0-9][0-9]|655[0-2][0-9]|6553[0-5]$");
QRegExpValidator* const gUtcOffsetValidator = MakeValidator("[+-]*(0?[0-9]|1[0-2])(:[0-5][0-9])?");
QRegExpValidator* const gTimeZoneValidator = MakeValidator("[A-Za-z]{3,6}[+-]*(0?[0-9]|1[0-2])(:[0-5][0-9])?");
// Month 1 to 12, week 1 to 5 and weekday 0 to 6, as in "10.5.0"; a time of day does not match
// here.
QRegExpValidator* const gDstRuleValidator = MakeValidator("([1-9]|1[0-2])\\.[1-5]\\.[0-6]");
QRegExpValidator* const gTimeOfDayValidator =
    MakeValidator("(0?[0-9]|1[0-9]|2[0-3]):(0?[0-9]|[1-5][0-9]):(0?[0-9]|[1-5][0-9])");

bool IsAcceptable(const QRegExpValidator* validator, const QString& text)
{
    // validate() takes both arguments by non-const reference and may change them, so it gets local
    // copies.
    QString input = text;
    int pos = 0;
    return validator->validate(input, pos) == QValidator::Acceptable;
}
