#pragma once

#include <QList>

class LiveWidget;
class MemoryWidget;
class OrvScrollText;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;
class RigFrame;

// The Home page's form: the title line, the rig frame with its 48 tiles, the
// ten playback slots, the hint and help lines, the rig-edit tool bar and the
// bottom bar. Written by hand in the manner of a generated form, since most
// of it is the same widget many times over; the page holds it as its "ui".
class Ui_HomeDlg
{
public:
    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);

    QFrame* frmTop = nullptr;
    QLabel* lblPage = nullptr;
    OrvScrollText* lblShowFName = nullptr;
    RigFrame* frmRig = nullptr;
    // In the order the form creates them: channel 1 first.
    QList<LiveWidget*> tiles;
    QLabel* lblNoFixtures = nullptr;
    // play01 .. play10, left to right.
    QList<MemoryWidget*> playbacks;
    QLabel* lblInfo = nullptr;
    QLabel* lblMemoryHint = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnZoomIn = nullptr;
    QPushButton* btnZoomOut = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnDiscard = nullptr;
    QFrame* frmBottom = nullptr;
    QPushButton* btnLiveSpeed = nullptr;
    QPushButton* btnApps = nullptr;
    QPushButton* btnTools = nullptr;
};
