#pragma once

#include "Types.h"
#include "VexaDlgBase.h"

#include <QMetaObject>
#include <QVector>

class Ui_SetupDlg;

// The setup page: the show's flash level and default fade time (undoable
// show content), the default show saved or deleted behind its PIN, shows
// deleted through the file page, and the ways to the patch, universes,
// system settings and remote triggers pages.
class SetupDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit SetupDlg(QWidget* parent = nullptr);
    ~SetupDlg() override;

    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

    // The slider's whole percent for a flash level, and back.
    static int FlashPercent(WORD level);
    static WORD FlashLevel(int percent);

public slots:
    void Populate();
    void OnBtnPatch();
    void OnBtnSystem();
    void OnFlashLevel(int percent);
    void OnFadeTime(int fadeTimeUnits);
    void OnDefaultShow();
    void OnClearDefault();
    void OnBtnDelShow();
    void OnBtnSchedule();
    void OnBtnStreaming();
    void OnBtnTriggers();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The PIN page's unlock prompt, the page back after it: whether the
    // lock opened; false without a word when the operator left it.
    bool Unlock(const QString& wrongTitle, const QString& wrongText);
    // The set-PIN prompt until four digits or NAV: the new PIN, "" for none.
    QString AskNewPin();
    void SetFadeTitle(DWORD ms);

    Ui_SetupDlg* ui;
    QVector<QMetaObject::Connection> mConnections;
};
