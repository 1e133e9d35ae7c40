/*
 * Pushes one undo command per channel onto the shared undo stack and groups them so that a single
 * undo reverts the whole edit. Each push method returns early on an empty list, builds the text,
 * opens an EditStep and then pushes in list order. The EditStep must be a named local: it closes
 * the macro when it goes out of scope, after the last push.
 */
#include "ChannelEditUndo.h"

#include "ChannelList.h"
#include "FixtureCtrl.h"
#include "Scene.h"
#include "UndoChannelChange.h"
#include "UndoStack.h"

#include <QCoreApplication>

namespace
{
// Opens a macro for the edit when it spans channels (or always), closes it
// when it goes.
class EditStep
{
public:
    EditStep(bool macro, const QString& text)
        : mMacro(macro)
    {
        if (mMacro)
            gUndoStack.beginMacro(text);
    }
    // Runs on every way out of the push method, so beginMacro and endMacro stay paired.
    ~EditStep()
    {
        if (mMacro)
            gUndoStack.endMacro();
    }
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

private:
    const bool mMacro;
};
} // namespace

// Channels count from 0 inside and from 1 in the text, so channels 0 and 4 read as "1, 5, " with
// the separator left at the end.
QString ChannelEditUndo::ChannelsText(const QString& prefix, const QByteArray& channels)
{
    QString text = prefix + QStringLiteral("s ");
    for (const char ch : channels)
        text += QStringLiteral("%1, ").arg(int(BYTE(ch)) + 1);
    return text;
}

void ChannelEditUndo::PushColour(Scene* scene, const T_ColourEdit& edit)
{
    if (edit.channels.isEmpty())
        return;
    const EditStep step(edit.channels.size() >= 2,
                        ChannelsText(QStringLiteral("Colour change: channel"), edit.channels));
    for (const char ch : edit.channels) {
        const FixtureCtrl* fixture = scene->GetFixture(BYTE(ch));
        // A fanned edit reads the colour back from the fixture; a channel without one falls back
        // to the common colour.
        const QColor colour = edit.perChannel && fixture ? fixture->GetColour() : edit.colour;
        gUndoStack.push(new UndoColourChange(scene, BYTE(ch), colour, edit.cellsFollow));
    }
}

void ChannelEditUndo::PushPosition(Scene* scene, const QByteArray& channels)
{
    if (channels.isEmpty())
        return;
    const EditStep step(channels.size() >= 2, ChannelsText(QStringLiteral("Position change: channel"), channels));
    for (const char ch : channels)
        gUndoStack.push(new UndoPositionChange(scene, BYTE(ch)));
}

void ChannelEditUndo::PushAttribute(Scene* scene, const QByteArray& channels, const QString& name, WORD value)
{
    if (channels.isEmpty())
        return;
    QString text = QCoreApplication::translate("Scene", "%1 change: (fixture").arg(name);
    if (channels.size() >= 2)
        text += QStringLiteral("s");
    // Whole percent, rounded down: 65535 shows 100 and 32767 shows 49.
    text += QCoreApplication::translate("Scene", " %1) to %2%")
                .arg(FormatChannelList(channels))
                .arg(uint(value) * 100u / 65535u);
    const EditStep step(true, text);
    for (const char ch : channels)
        gUndoStack.push(new UndoAttribChange(scene, BYTE(ch), name, value));
}

void ChannelEditUndo::PushSnap(Scene* scene, const QByteArray& channels, const QString& name, bool snap)
{
    if (channels.isEmpty())
        return;
    const EditStep step(channels.size() >= 2,
                        ChannelsText(QCoreApplication::translate("Scene", "%1 snap/fade change: channel").arg(name),
                                     channels));
    for (const char ch : channels)
        gUndoStack.push(new UndoAttribSnap(scene, BYTE(ch), name, snap));
}
