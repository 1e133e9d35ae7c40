#pragma once

#include <QList>

class QPushButton;
class QWidget;

// The keyboard's form: its 48 keys at fixed places on an 800x209 window, no
// layout. Written by hand in the manner of a generated form; the keyboard
// holds it as its "ui" and gives the keys their codes and connections itself.
class Ui_VirtKbd
{
public:
    void setupUi(QWidget* keyboard);
    void retranslateUi(QWidget* keyboard);

    // Every key, row by row from the top, left to right.
    QList<QPushButton*> keys;
    QPushButton* btnBackspace = nullptr;
    QPushButton* btnLeft = nullptr;
    QPushButton* btnRight = nullptr;
    QPushButton* btnCaps = nullptr;
    QPushButton* btnEnter = nullptr;
    QPushButton* btnShift = nullptr;
    QPushButton* btnSpace = nullptr;
    QPushButton* btnHide = nullptr;
};
