/*
 * Converts messages between control characters and tokens, and works out caret and deletion so
 * that tokens stay whole. It keeps no state: the caller passes in the text before and after an
 * edit.
 */
#include "MessageTokens.h"

namespace MessageTokens
{
const QLatin1String cCr("<CR>");
const QLatin1String cLf("<LF>");

QString ToTokens(const QString& message)
{
    QString shown = message;
    shown.replace(QLatin1Char('\r'), cCr);
    shown.replace(QLatin1Char('\n'), cLf);
    return shown;
}

QString FromTokens(const QString& shown)
{
    QString message = shown;
    message.replace(cCr, QStringLiteral("\r"));
    message.replace(cLf, QStringLiteral("\n"));
    return message;
}

int CaretOutsideTokens(const QString& text, int oldPos, int newPos)
{
    for (const QLatin1String& token : {cCr, cLf}) {
        for (int start = text.indexOf(token); start >= 0; start = text.indexOf(token, start + 1)) {
            // A token at 3 ends at 7: positions 4 to 6 move to 7 or back to 3, while 3 and 7
            // stand.
            if (start < newPos && newPos < start + cTokenLength)
                return newPos > oldPos ? start + cTokenLength : start;
        }
    }
    return newPos;
}

T_Edit WholeTokenEdit(const QString& before, const QString& after, int caret)
{
    // Only a single character removed at the caret qualifies: typing in
    // front of a token must not take it away.
    if (caret < 0 || caret >= before.size() || QString(before).remove(caret, 1) != after)
        return {after, caret};
    for (const QLatin1String& token : {cCr, cLf}) {
        // With a token at 5, Delete in front leaves the caret at 5 and Backspace behind leaves it
        // at 8; 8 - 3 finds the same start.
        for (int start : {caret, caret - (cTokenLength - 1)}) {
            if (start >= 0 && before.midRef(start, cTokenLength) == token)
                return {QString(before).remove(start, cTokenLength), start};
        }
    }
    return {after, caret};
}
} // namespace MessageTokens
