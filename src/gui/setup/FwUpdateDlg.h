#pragma once

#include "VexaDlgBase.h"

#include <QString>

#include <memory>

class QProcess;
class RepeatingTimer;
class Ui_FwUpdateDlg;

// Runs one firmware update from the image handed over with SetFile (the
// window's firmware action, or a forced update found at start-up) and shows
// its progress until the operator restarts the console. Showing the page
// starts the update: the wings are taken off the link, HwApi checks and
// starts the image's update, and the page polls the running update and its
// progress file every 1.5 s; shown again (after the help page) it goes on
// showing the same update, running or ended, and starts none. The operator
// cannot leave the page while the update runs; its end (success, an error
// code, a crash, the time-out, a refusal) is shown on the page, with Restart
// where a restart helps.
class FwUpdateDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    static constexpr int cPollMs = 1500;
    // About three minutes of polls before a running update is given up.
    static constexpr int cTimeOutPolls = 120;
    // The bar follows the polls up to here while the update runs.
    static constexpr int cLastRunningValue = 99;
    // After the update has ended the bar runs on by this much a poll.
    static constexpr int cEndStep = 7;

    explicit FwUpdateDlg(QWidget* parent = nullptr);
    ~FwUpdateDlg() override;

    // The image the page installs when it is next shown; each call is a new
    // choice, and only a new choice starts an update.
    static void SetFile(const QString& image);
    static QString File();

    // Between the start of an update and its end or failure.
    bool IsUpdating() const { return !mCanGoBack; }
    QString StatusText() const;

    // Only while the image exists; otherwise the page stays shut, silently.
    bool CanShow() override;
    // Not while an update runs.
    bool CanGoBack() override;
    void OnSoftBtn3() override;

    // Tests run the polls by hand.
    void SetPollTimer(RepeatingTimer* timer);
    RepeatingTimer* PollTimer() const { return mPoll; }

public slots:
    // The failure display for the reason errCode.
    void onError(const QString& errCode);
    void onRestart();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void OnPoll();

private:
    void StartUpdate();
    // The update has ended and the bar has run on to its end.
    void Finish();
    // Shows statusText as the end of a failed update.
    void ShowFailure(const QString& statusText);
    void CleanUp();
    void ShowProgressFile();

    Ui_FwUpdateDlg* ui;
    bool mCanGoBack = true;
    // The running update; null before, after and in the host build.
    std::unique_ptr<QProcess> mProcess;
    RepeatingTimer* mPoll;
    int mPolls = 0;
    // The private folder of the update that runs, where it writes its
    // progress; removed by the clean-up.
    QString mFolder;
};
