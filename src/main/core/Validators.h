#pragma once

class QRegExpValidator;
class QString;

// The console's shared input validators: global objects built before the
// entry point runs, living until exit. Pages attach them to line edits;
// checking functions use IsAcceptable, which counts only a whole match.
extern QRegExpValidator* const gIpValidator;         // dotted IPv4 address
extern QRegExpValidator* const gRange100Validator;   // 0..100
extern QRegExpValidator* const gAsciiValidator;      // characters 32..127, also empty
extern QRegExpValidator* const gDigitsValidator;     // decimal digits, also empty
extern QRegExpValidator* const gHexValidator;        // hexadecimal digits, also empty
extern QRegExpValidator* const gRange255Validator;   // 0..255
extern QRegExpValidator* const gRange15Validator;    // 0..15
extern QRegExpValidator* const gRange60Validator;    // 0..60
extern QRegExpValidator* const gRange127Validator;   // 0..127
extern QRegExpValidator* const gRange200Validator;   // 0..200
extern QRegExpValidator* const gUniverseValidator;   // 1..63999, no leading zeros
extern QRegExpValidator* const gPortValidator;       // 1..65535, no leading zeros
extern QRegExpValidator* const gUtcOffsetValidator;  // [+-]*h[:mm], hours 0..12
extern QRegExpValidator* const gTimeZoneValidator;   // 3..6 letters and an offset
extern QRegExpValidator* const gDstRuleValidator;    // month.week.weekday
extern QRegExpValidator* const gTimeOfDayValidator;  // h:m:s

// True when validator accepts the whole of text.
bool IsAcceptable(const QRegExpValidator* validator, const QString& text);
