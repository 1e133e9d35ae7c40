#pragma once

#include "FixtureAttribute.h"
#include "Types.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QUndoCommand>

class Scene;

// Homing the selected channels. Each redo reads the selection of that moment,
// records what it changes and rebuilds its text ("Home Colour - 3, 4, "
// names every selected channel, homed or not); undo puts back what the last
// redo recorded.
class UndoHome : public QUndoCommand
{
public:
    void redo() final;

protected:
    UndoHome(Scene* scene, const QString& title);
    virtual void Home(const QByteArray& selected) = 0;

    Scene* const mScene;

private:
    const QString mTitle;
};

// Pan/tilt to the centre (50, 50).
class UndoHomePos : public UndoHome
{
public:
    explicit UndoHomePos(Scene* scene);
    void undo() override;

private:
    void Home(const QByteArray& selected) override;

    QByteArray mChannels;
    QList<QPointF> mPositions;
};

// Colour to white.
class UndoHomeColour : public UndoHome
{
public:
    explicit UndoHomeColour(Scene* scene);
    void undo() override;

private:
    void Home(const QByteArray& selected) override;

    QByteArray mChannels;
    QList<QColor> mColours;
};

// Every other attribute to its home value.
class UndoHomeAttrib : public UndoHome
{
public:
    explicit UndoHomeAttrib(Scene* scene);
    void undo() override;

private:
    void Home(const QByteArray& selected) override;

    QMap<BYTE, QList<T_Attribute>> mAttributes;
};
