#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>

class QWidget;

// The check every form of the console passes: laid out at its real size
// under the console's own style sheet, no two visible buttons overlap and no
// label lies over a button, every visible button and label lies inside its
// parent and inside the screen, and every such text fits its widget. Inside
// a scroll area only the part its viewport shows counts. Page tests run it
// on each page form.
namespace FormGeometry
{
// Puts the console's style sheet (the resource ":/stylesheet") on the
// application. False, with the reason, when the resource is missing: the
// test must link the resources and initialise them first.
bool UseConsoleStyleSheet(QString* why = nullptr);

// What is wrong with form as it is laid out now, one line per fault; empty
// when nothing is. screen is the screen's rectangle in form coordinates; the
// form's own rectangle when left empty.
QStringList Problems(QWidget* form, const QRect& screen = QRect());

// Fails the running test with every problem of form, one per line.
inline void Verify(QWidget* form, const QRect& screen = QRect())
{
    const QStringList problems = Problems(form, screen);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}
} // namespace FormGeometry
