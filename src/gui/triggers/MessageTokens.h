#pragma once

#include <QString>

// A trigger message as the editor shows it: a carriage return written as
// the four characters "<CR>", a line feed as "<LF>". The tokens are edited
// as one character each: the caret never rests inside one, and one key
// removes a whole token.
namespace MessageTokens
{
extern const QLatin1String cCr;
extern const QLatin1String cLf;
constexpr int cTokenLength = 4;

// Control characters to tokens, and back.
QString ToTokens(const QString& message);
QString FromTokens(const QString& shown);

// Where a caret moved from oldPos to newPos may rest: newPos, or the edge of
// the token it landed in, on the side it moved towards.
int CaretOutsideTokens(const QString& text, int oldPos, int newPos);

// An edit that took one character of a token away (Delete in front of it,
// Backspace behind it) takes the whole token: the text without it, and the
// caret where the token stood. Any other edit stands as made.
struct T_Edit
{
    QString text;
    int caret;
};
T_Edit WholeTokenEdit(const QString& before, const QString& after, int caret);
} // namespace MessageTokens
