#pragma once

#include "Types.h"

#include <QByteArray>
#include <QMetaType>

// What a step animation does. Value type: the animate pages build it, the
// scene, the undo commands and the animation copy it between them.
struct T_AnimateParams
{
    enum E_Type : int
    {
        eColour = 0,
        eIntensity = 1,
        ePosition = 2
    };

    enum E_Direction : int
    {
        eForward = 0,
        eReverse = 1,
        eRandom = 2,
        eCentreOut = 3,
        eCentreIn = 4
    };

    int Type = eColour;
    int Direction = eForward;
    WORD Speed = 0;    // steps per minute
    WORD Count = 0;    // full passes before it stops by itself; 0 runs on
    DWORD FadeTime = 0; // cross-fade of each step, ms
    bool Active = false;
    QByteArray channels; // console channels 0..47 in step order

    // Every field the same, the channel list byte for byte.
    bool operator==(const T_AnimateParams& other) const
    {
        return Type == other.Type && Direction == other.Direction && Speed == other.Speed && Count == other.Count &&
               FadeTime == other.FadeTime && Active == other.Active && channels == other.channels;
    }
};

// What a pan/tilt shape does. Value type, as T_AnimateParams.
struct T_ShapeParams
{
    enum E_Type : int
    {
        eEllipse = 0,
        eRectangle = 1,
        eTriangle = 2,
        eRandom = 3
    };

    int Type = eEllipse;
    int Direction = 0; // 0 as drawn; anything else mirrors pan
    DWORD Speed = 0;   // period of one cycle, ms
    WORD Count = 0;    // cycles before it stops by itself; 0 runs on
    WORD Rotate = 0;   // degrees
    BYTE ExtX = 0;     // half the width, pan units
    BYTE ExtY = 0;     // half the height, tilt units
    BYTE Spread = 0;   // percent of a cycle over which the channels follow one another
    bool Active = false;
    QByteArray channels;

    // Every field the same, the channel list byte for byte.
    bool operator==(const T_ShapeParams& other) const
    {
        return Type == other.Type && Direction == other.Direction && Speed == other.Speed && Count == other.Count &&
               Rotate == other.Rotate && ExtX == other.ExtX && ExtY == other.ExtY && Spread == other.Spread &&
               Active == other.Active && channels == other.channels;
    }
};

// The channel list of an effect as it may be stored: channels 0..47, each
// once, in their first order. A duplicate would make the random step draw
// for ever; a channel above 47 names nothing.
QByteArray CleanEffectChannels(const QByteArray& channels);

Q_DECLARE_METATYPE(T_AnimateParams)
Q_DECLARE_METATYPE(T_ShapeParams)
