#pragma once

#include "HwApi.h"

#include <QObject>
#include <QStringList>
#include <QWidget>
#include <QtTest>

// Records what reaches HwApi from the simulator windows, as "Down 3",
// "Up 3" lines in arrival order.
class KeyLog : public QObject
{
    Q_OBJECT

public:
    KeyLog()
    {
        connect(&gHwApi, &HwApi::BtnDown, this, [this](int id) { lines << QStringLiteral("Down %1").arg(id); });
        connect(&gHwApi, &HwApi::BtnUp, this, [this](int id) { lines << QStringLiteral("Up %1").arg(id); });
    }
    QStringList lines;
};

// A click on a simulator key with the given keyboard modifiers. The
// modifiers of the press are what the application reports while the click
// is handled.
inline void ClickKey(QWidget* root, const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    auto* key = root->findChild<QWidget*>(name);
    QVERIFY2(key, qPrintable(name));
    QTest::mouseClick(key, Qt::LeftButton, modifiers);
}
