#pragma once

#include "Types.h"

#include <QByteArray>
#include <QColor>
#include <QString>

class Scene;

// Turns the release of an interactive edit into one undo step: one command
// per channel, in the order of the list, grouped in a macro where the edit
// spans channels (for attributes always). An empty list adds nothing.
class ChannelEditUndo
{
public:
    // What a colour edit ends with.
    struct T_ColourEdit
    {
        QColor colour;
        QByteArray channels;
        // A fanned edit: each channel keeps the colour the drag gave it.
        bool perChannel = false;
        // The colour cells follow the colour (false from the colour sliders).
        bool cellsFollow = true;
    };

    static void PushColour(Scene* scene, const T_ColourEdit& edit);
    static void PushPosition(Scene* scene, const QByteArray& channels);
    static void PushAttribute(Scene* scene, const QByteArray& channels, const QString& name, WORD value);
    static void PushSnap(Scene* scene, const QByteArray& channels, const QString& name, bool snap);

    // "<prefix>s 1, 2, 5, " for two or more channels.
    static QString ChannelsText(const QString& prefix, const QByteArray& channels);
};
