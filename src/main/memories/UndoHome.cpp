/*
 * Moves the selected channels to their home position, colour or attribute values and can put the
 * earlier values back. UndoHome::redo reads the selection, builds the text and hands the channels
 * to the subclass's Home, which records the old values before it overwrites them. Each undo walks
 * those records instead of the selection, which may have changed since.
 */
#include "UndoHome.h"

#include "FixtureCtrl.h"
#include "Scene.h"
#include "Selection.h"

#include <QCoreApplication>
#include <QVariant>

UndoHome::UndoHome(Scene* scene, const QString& title)
    : mScene(scene)
    , mTitle(title)
{
    setText(title);
}

void UndoHome::redo()
{
    const QByteArray selected = gSelection.GetSelected();
    QString text = mTitle;
    if (!selected.isEmpty()) {
        text += QStringLiteral(" - ");
        // Channels are stored from 0 and shown from 1, so 2 reads "3". The BYTE cast comes first
        // because a plain char may be signed and would turn values above 127 negative.
        for (const char ch : selected)
            text += QStringLiteral("%1, ").arg(int(BYTE(ch)) + 1);
    }
    setText(text);
    if (mScene)
        Home(selected);
}

// --- Position -------------------------------------------------------------------

UndoHomePos::UndoHomePos(Scene* scene)
    : UndoHome(scene, QCoreApplication::translate("Scene", "Home Position"))
{
}

void UndoHomePos::Home(const QByteArray& selected)
{
    // Emptied so that a repeated redo records only its own channels; entry i of both lists belongs
    // together.
    mChannels.clear();
    mPositions.clear();
    const QPointF centre(50.0, 50.0);
    for (const char ch : selected) {
        if (!mScene->HasPosition(BYTE(ch)))
            continue;
        mChannels.append(ch);
        // Read before SetPosition, or undo would return to the centre.
        mPositions.append(mScene->GetPosition(BYTE(ch)));
        mScene->GetFixture(BYTE(ch))->SetPosition(0, centre.x(), centre.y());
        emit mScene->PosChanged(BYTE(ch), QVariant(centre));
    }
}

void UndoHomePos::undo()
{
    if (!mScene)
        return;
    for (int i = 0; i < mChannels.size(); ++i) {
        const BYTE ch = BYTE(mChannels.at(i));
        // The fixture is looked up anew, and a channel that has none by now is skipped.
        if (FixtureCtrl* fixture = mScene->GetFixture(ch)) {
            fixture->SetPosition(0, mPositions.at(i).x(), mPositions.at(i).y());
            emit mScene->PosChanged(ch, QVariant(mPositions.at(i)));
        }
    }
}

// --- Colour ---------------------------------------------------------------------

UndoHomeColour::UndoHomeColour(Scene* scene)
    : UndoHome(scene, QCoreApplication::translate("Scene", "Home Colour"))
{
}

void UndoHomeColour::Home(const QByteArray& selected)
{
    mChannels.clear();
    mColours.clear();
    for (const char ch : selected) {
        if (!mScene->HasColour(BYTE(ch)))
            continue;
        FixtureCtrl* fixture = mScene->GetFixture(BYTE(ch));
        mChannels.append(ch);
        // The same index in mChannels names its channel, so both appends must stay behind the
        // HasColour test.
        mColours.append(fixture->GetColour());
        fixture->SetColour(Qt::white, 0, true);
        emit mScene->ColourChanged(BYTE(ch), QColor(Qt::white));
    }
}

void UndoHomeColour::undo()
{
    if (!mScene)
        return;
    for (int i = 0; i < mChannels.size(); ++i) {
        const BYTE ch = BYTE(mChannels.at(i));
        if (FixtureCtrl* fixture = mScene->GetFixture(ch)) {
            fixture->SetColour(mColours.at(i), 0, true);
            emit mScene->ColourChanged(ch, mColours.at(i));
        }
    }
}

// --- Attributes -----------------------------------------------------------------

UndoHomeAttrib::UndoHomeAttrib(Scene* scene)
    : UndoHome(scene, QCoreApplication::translate("Scene", "Home Attributes"))
{
}

void UndoHomeAttrib::Home(const QByteArray& selected)
{
    for (const char ch : selected) {
        FixtureCtrl* fixture = mScene->GetFixture(BYTE(ch));
        if (!fixture)
            continue;
        const QList<T_Attribute> records = mScene->GetAttributeList(BYTE(ch));
        // The home value is written while the record keeps the value from before, which undo
        // writes back.
        for (const T_Attribute& attribute : records)
            fixture->SetAttribValue(attribute.name, attribute.home);
        mAttributes.insert(BYTE(ch), records);
    }
}

void UndoHomeAttrib::undo()
{
    if (!mScene)
        return;
    for (auto it = mAttributes.cbegin(); it != mAttributes.cend(); ++it) {
        FixtureCtrl* fixture = mScene->GetFixture(it.key());
        if (!fixture)
            continue;
        for (const T_Attribute& attribute : it.value())
            fixture->SetAttribValue(attribute.name, attribute.value);
    }
}
