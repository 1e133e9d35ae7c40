#pragma once

#include "Types.h"

#include <QByteArray>
#include <QString>

// The texts the triggers receive and send, as bytes in and fields out. What
// arrives here comes from any host on the show network: every length and
// number is checked before it is used.
namespace TriggerMessages
{
// The longest text quoted in a log line, in characters.
constexpr int cMaxLoggedChars = 120;

// The text of one datagram or one TCP read: the bytes up to the first NUL,
// as UTF-8 (an OSC datagram is so cut to its address).
QString ReceivedText(const QByteArray& bytes);

// A received text made safe to quote in a log line: control characters
// written as \n, \r, \t or \xNN, and cut to cMaxLoggedChars with "...".
QString LogQuote(const QString& text);

enum E_OscParse : int
{
    eNotPlayMemory = 0, // not a PlayMemory message: matching goes on
    eBadPlayMemory = 1, // a PlayMemory message with a value out of range
    ePlayMemory = 2     // fields filled in
};

// The fields of "/PlayMemory/Page=p/Memory=m/Cue=c/Level=l/Fade=ms" with an
// optional "/AllOtherCuesOff".
struct T_PlayMemory
{
    WORD Memory = 0;
    WORD Scene = 0;
    BYTE Level = 0;
    DWORD FadeTime = 0;
    bool AllCuesOff = false;
};

// Pages 1..30, memories 1..10, cues 1..256, levels 0..100, fades up to
// 1800000 ms; every number unsigned decimal (an empty number reads as 0).
E_OscParse ParsePlayMemory(const QString& text, T_PlayMemory* fields);

// The cue-change datagram: the template with "$n" (network name, "Unknown"
// when empty), "$p" (page 1..30), "$m" (slot 1..10), "$c" (cue 1..),
// "$l" (level in whole percent) and "$t" (fade ms) replaced in that order,
// as Latin-1 cut at its first NUL.
QByteArray CueChange(const QString& pattern, const QString& netName, WORD memNum, WORD sceneIndex, WORD level,
                     DWORD fadeTime);
} // namespace TriggerMessages
