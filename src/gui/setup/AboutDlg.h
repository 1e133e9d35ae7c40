#pragma once

#include "Types.h"
#include "VexaDlgBase.h"

class QLabel;
class Ui_AboutDlg;

// What is installed: the edition, the software version and build, the
// fixture library's version, the processor board's model, and for the
// surface and each connected wing its firmware, boot-loader and hardware
// versions and its id, with the address where updates are published. Every
// value is read afresh each time the page is shown; the page changes
// nothing.
class AboutDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    // Where updates are published, named in the hint under the panel.
    static const char* const cUpdateAddress;

    explicit AboutDlg(QWidget* parent = nullptr);
    ~AboutDlg() override;

    // A version word as "a.b.c.dd" (the three high bytes in decimal, the
    // low byte as two hex digits), or "c.dd" below 0x10000.
    static QString FormatVersion(DWORD version);
    // A board id as "0x" and its hex digits, upper case, no leading zeros.
    static QString FormatId(DWORD id);

    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

public slots:
    void OnBtnClose();
    // Fetches the log of the console the current show came from. Nothing
    // connects it: its button stays disabled.
    void OnBtnLog();
    void OnBtnLicense();
    // Fills the panel of the processor-board record. Nothing calls it: the
    // page shows the surface and the wings.
    void PopulateTessraVexa();

protected:
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void PopulateHardware();

    Ui_AboutDlg* ui;
    int mTimerId = -1;
};
