#pragma once

#include "HostPlatform.h"
#include "LinkProtocol.h"
#include "MainWindow.h"
#include "Platform.h"
#include "TestProgram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QtTest>

// Helpers of the hardware test program's tests: the window runs in-process,
// its boards are fake boards on pseudo-terminals found through the host
// platform's port finder.
namespace TestProgRig
{
// Port discovery answers "no board" for every board id until a fake board
// is plugged, so that no test asks the machine for its serial ports.
inline void NoBoards()
{
    auto* host = dynamic_cast<HostPlatform*>(&Platform::Get());
    QVERIFY(host != nullptr);
    using namespace LinkProtocol;
    for (const quint16 product : {cProductSurface, cProductWingOld, cProductWing})
        host->SetSerialPorts(cVendorId, product, {});
}

template <typename Widget = QWidget>
Widget* Find(const QWidget* window, const QString& name)
{
    return window->findChild<Widget*>(name);
}

// The connection lamp: the status bar's label without text.
inline QLabel* Lamp(const QMainWindow& window)
{
    const QList<QLabel*> labels = window.statusBar()->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (label->text().isEmpty())
            return label;
    }
    return nullptr;
}

// A label's picture; null without one.
inline QPixmap Picture(const QLabel* label)
{
    return label ? label->pixmap(Qt::ReturnByValue) : QPixmap();
}

// The colour in the middle of a label's picture; invalid without one.
inline QColor PictureColour(const QLabel* label, QPoint at = QPoint(-1, -1))
{
    const QPixmap picture = Picture(label);
    if (picture.isNull())
        return QColor();
    const QImage image = picture.toImage();
    if (at.x() < 0)
        at = image.rect().center();
    return image.pixelColor(at);
}

// Writes an executable "lsusb" into folder that prints the file "lsusb.out"
// beside it and counts its runs in "lsusb.runs". A held stub prints only
// once the file "lsusb.go" is there (ReleaseLsusbStub): a slow tool whose
// end the test decides.
inline void WriteLsusbStub(const QString& folder, bool held = false)
{
    QDir().mkpath(folder);
    QFile stub(folder + "/lsusb");
    QVERIFY(stub.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stub.write("#!/bin/sh\n"
               "here=\"$(dirname \"$0\")\"\n"
               "echo run >> \"$here/lsusb.runs\"\n");
    if (held)
        stub.write("while [ ! -e \"$here/lsusb.go\" ]; do sleep 0.05; done\n");
    stub.write("cat \"$here/lsusb.out\" 2>/dev/null\n");
    stub.close();
    QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

inline void ReleaseLsusbStub(const QString& folder)
{
    QFile go(folder + "/lsusb.go");
    QVERIFY(go.open(QIODevice::WriteOnly));
}

// Puts folder first on PATH.
inline void PathFirst(const QString& folder)
{
    qputenv("PATH", (folder + ":").toLocal8Bit() + qgetenv("PATH"));
}

// The folder of the stand-in "lsusb".
inline QString StubFolder()
{
    return QDir::tempPath() + "/bin";
}

// What every test of the program needs first: the program's application
// settings, no board until one is plugged, and a quiet "lsusb" that lists
// nothing, so that no test runs the machine's own.
inline void PrepareProgram()
{
    SetUpTestProgram(*qApp);
    NoBoards();
    WriteLsusbStub(StubFolder());
    PathFirst(StubFolder());
}
}
