/*
 * Checks which texts the global input validators accept as finished input. Row() stores a
 * validator's short name, a text and the expected answer; acceptsWholeMatchesOnly() finds the
 * validator through ByName() and puts the text to IsAcceptable(). A separate test calls validate()
 * directly, to see that half-typed input is held as intermediate and not refused.
 */
#include "TestMain.h"
#include "Validators.h"

#include <QMap>
#include <QRegExpValidator>

class ValidatorsTest : public QObject
{
    Q_OBJECT

private:
    // Turns the short name of a data row into its validator; an unknown name gives null, which the
    // test catches before using it. The map is a local static, so it is filled at the first call
    // and not while global objects are still being set up.
    static const QRegExpValidator* ByName(const QString& name)
    {
        static const QMap<QString, const QRegExpValidator*> validators = {
            {"ip", gIpValidator},           {"range100", gRange100Validator}, {"ascii", gAsciiValidator},
            {"digits", gDigitsValidator},   {"hex", gHexValidator},           {"range255", gRange255Validator},
            {"range15", gRange15Validator}, {"range60", gRange60Validator},   {"range127", gRange127Validator},
            {"range200", gRange200Validator}, {"universe", gUniverseValidator}, {"port", gPortValidator},
            {"utc", gUtcOffsetValidator},   {"zone", gTimeZoneValidator},     {"dst", gDstRuleValidator},
            {"time", gTimeOfDayValidator},
        };
        return validators.value(name);
    }

    // Builds the row's tag from both parts, as in "port '080'", so a failure names the validator
    // and the text.
    static void Row(const char* validator, const QString& input, bool acceptable)
    {
        QTest::addRow("%s '%s'", validator, qPrintable(input)) << QString::fromLatin1(validator) << input
                                                                << acceptable;
    }

private slots:
    void acceptsWholeMatchesOnly_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("acceptable");

        // The range is 1 to 63999. A regular expression spells a range out digit by digit, so the
        // rows sit where the length or the leading digits change.
        for (const char* ok : {"1", "9999", "10000", "59999", "63999"})
            Row("universe", ok, true);
        for (const char* bad : {"0", "64000", "65000", "01", ""})
            Row("universe", bad, false);

        for (const char* ok : {"0", "7", "100"})
            Row("range100", ok, true);
        for (const char* bad : {"101", "007"})
            Row("range100", bad, false);

        // Unlike in the number ranges, leading zeros pass here: "004" is a valid part.
        for (const char* ok : {"2.0.0.1", "255.255.255.0", "192.168.004.001"})
            Row("ip", ok, true);
        for (const char* bad : {"256.1.1.1", "1.2.3", "", "1.2.3.4.5", "a.b.c.d"})
            Row("ip", bad, false);

        // Sign and minutes are optional. 12 hours still pass and 13 do not, and the minutes stop
        // short of 60.
        for (const char* ok : {"10", "+5:30", "-12", "5"})
            Row("utc", ok, true);
        for (const char* bad : {"13", "+5:60"})
            Row("utc", bad, false);

        Row("zone", "CET+1", true);
        Row("zone", "AB+1", false);

        Row("dst", "3.5.0", true);
        // Each refused row has just one field out of range: 13 in the first, 6 in the second, 7 in
        // the third.
        for (const char* bad : {"13.1.0", "3.6.0", "3.5.7"})
            Row("dst", bad, false);

        for (const char* ok : {"2:00:00", "23:59:59"})
            Row("time", ok, true);
        Row("time", "24:00:00", false);

        for (const char* ok : {"1", "80", "65535"})
            Row("port", ok, true);
        for (const char* bad : {"0", "65536", "080"})
            Row("port", bad, false);

        // Each range is tried at its top value and at the next one up.
        Row("range15", "15", true);
        Row("range15", "16", false);
        Row("range60", "60", true);
        Row("range60", "61", false);
        Row("range127", "127", true);
        Row("range127", "128", false);
        Row("range200", "200", true);
        Row("range200", "201", false);
        Row("range255", "255", true);
        Row("range255", "256", false);

        // Empty text is acceptable for "ascii", "digits" and "hex", while "universe" and "ip"
        // refuse it.
        Row("ascii", "", true);
        Row("ascii", "Hello, World ~", true);
        // The accepted characters reach up to 0x7f, which itself passes; a tab lies below them and
        // U+00E9 above.
        Row("ascii", QString(QChar(0x7f)), true);
        Row("ascii", "tab\there", false);
        Row("ascii", QString::fromUtf8("caf\xc3\xa9"), false);
        Row("digits", "", true);
        Row("digits", "0123", true);
        Row("digits", "12a", false);
        Row("hex", "", true);
        Row("hex", "09afAF", true);
        Row("hex", "0x1", false);
    }

    void acceptsWholeMatchesOnly()
    {
        QFETCH(QString, validator);
        QFETCH(QString, input);
        QFETCH(bool, acceptable);
        const QRegExpValidator* v = ByName(validator);
        QVERIFY(v);
        QCOMPARE(IsAcceptable(v, input), acceptable);
    }

    void partialInputIsIntermediateWhileTyping()
    {
        // validate() takes the text and the cursor position by reference, so both have to be
        // variables.
        QString input = QStringLiteral("192.168.");
        int pos = input.size();
        QCOMPARE(gIpValidator->validate(input, pos), QValidator::Intermediate);
    }
};

TESSRA_TEST_MAIN(ValidatorsTest)
#include "tst_validators.moc"
