#include "FwUpdateDlg.h"

#include "HwApi.h"
#include "LogMsg.h"
#include "RepeatingTimer.h"
#include "WingCtrl.h"
#include "ui_FwUpdateDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace
{
// One image for the whole program, handed over before the page is shown.
QString sImage;
// The image was chosen (or found at start-up) and its update has not been
// started yet: only such a choice starts one. A page shown again over an
// update that has ended shows that end, as it was.
bool sImageChosen = false;

const char* const cRunningBar = "QProgressBar::chunk { background-color:yellow; } ";
const char* const cFailedBar = "QProgressBar::chunk { background-color:#FF0000; } ";
const char* const cProgressFile = "progress.log";
} // namespace

FwUpdateDlg::FwUpdateDlg(QWidget* parent)
    : VexaDlgBase(eFwUpdatePage, parent)
    , ui(new Ui_FwUpdateDlg)
    , mPoll(new RepeatingTimer(cPollMs, this))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("FwUpdateDlg"));
    connect(mPoll, &RepeatingTimer::Timeout, this, &FwUpdateDlg::OnPoll);
    EnableTouch();
    connect(ui->btnRestart, &QPushButton::clicked, this, &FwUpdateDlg::onRestart);
}

FwUpdateDlg::~FwUpdateDlg()
{
    // An update cut off half way could leave a board without firmware: a
    // page that goes while the update runs lets it run on.
    if (mProcess && mProcess->state() != QProcess::NotRunning)
        mProcess.release();
    delete ui;
}

void FwUpdateDlg::SetFile(const QString& image)
{
    sImage = image;
    sImageChosen = true;
}

QString FwUpdateDlg::File()
{
    return sImage;
}

QString FwUpdateDlg::StatusText() const
{
    return ui->lblStatus->text();
}

void FwUpdateDlg::SetPollTimer(RepeatingTimer* timer)
{
    RepeatingTimer::Replace(mPoll, timer, this, &FwUpdateDlg::OnPoll);
}

bool FwUpdateDlg::CanShow()
{
    return !sImage.isEmpty() && QFileInfo::exists(sImage);
}

bool FwUpdateDlg::CanGoBack()
{
    return mCanGoBack;
}

void FwUpdateDlg::OnSoftBtn3()
{
    if (ui->btnRestart->isVisible())
        onRestart();
}

void FwUpdateDlg::onRestart()
{
    gHwApi.Reset();
}

void FwUpdateDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    // The page comes back over a running update after the help page: the
    // update goes on and is watched again, never started a second time.
    if (mProcess) {
        mPoll->Start();
        return;
    }
    // Back from the help page after the end: a board would be flashed with
    // the same image again.
    if (!sImageChosen)
        return;
    sImageChosen = false;
    StartUpdate();
}

void FwUpdateDlg::hideEvent(QHideEvent* event)
{
    mPoll->Stop();
    VexaDlgBase::hideEvent(event);
}

void FwUpdateDlg::StartUpdate()
{
    const QString image = sImage;
    if (!QFileInfo::exists(image)) {
        onError(tr("Selected file (%1) does not exist").arg(image));
        return;
    }
    mPoll->Stop();
    ui->progressBar->setValue(0);
    ui->progressBar->setStyleSheet(QLatin1String(cRunningBar));
    ui->lblStatus->hide();
    ui->btnRestart->hide();
    ui->lblInfo->setText(tr("Updating firmware with: ") + QFileInfo(image).fileName());
    mCanGoBack = false;
    mProcess.reset();
    mFolder.clear();
    mPolls = 0;

    WingCtrl::GetInstance()->DisconnectWings();
    QString why;
    if (!gHwApi.UpdateFirmware(image, &mProcess, &why)) {
        // Refused (unsigned, badly signed, unreadable) or not started:
        // nothing runs, and the reason is shown as it is.
        CleanUp();
        ShowFailure(why);
        return;
    }
    mFolder = gHwApi.FirmwareFolder();
    if (!mProcess) {
        // Nothing runs (the host build only records the start): the boards
        // are given back, so that the keys still work.
        CleanUp();
        onError(tr("Unable to start update process."));
        gHwApi.Resume();
        return;
    }
    LogMsg(QStringLiteral("[FwUpdate] Update with %1 started").arg(QFileInfo(image).fileName()));
    mPoll->Start();
    ui->lblStatus->clear();
    ui->lblStatus->show();
    ui->lblWarning->show();
}

void FwUpdateDlg::OnPoll()
{
    if (!mProcess)
        return;
    ShowProgressFile();
    const int value = ui->progressBar->value();
    if (mProcess->state() != QProcess::NotRunning) {
        ++mPolls;
        if (mPolls > cTimeOutPolls) {
            const QByteArray output = mProcess->readAllStandardOutput() + mProcess->readAllStandardError();
            LogMsg(QStringLiteral("[FwUpdate] Update timed out; its output: %1")
                       .arg(QString::fromLocal8Bit(output).simplified()));
            CleanUp();
            onError(tr("Update process is taking too long."));
            gHwApi.Resume();
            return;
        }
        if (mPolls <= cLastRunningValue)
            ui->progressBar->setValue(mPolls);
        return;
    }
    if (value + cEndStep <= cLastRunningValue) {
        ui->progressBar->setValue(value + cEndStep);
        return;
    }
    Finish();
}

void FwUpdateDlg::Finish()
{
    ui->progressBar->setValue(ui->progressBar->maximum());
    const bool crashed = mProcess->exitStatus() != QProcess::NormalExit;
    const int exitCode = mProcess->exitCode();
    LogMsg(QStringLiteral("[FwUpdate] Update ended: %1, exit code %2")
               .arg(crashed ? QStringLiteral("crashed") : QStringLiteral("normal exit"))
               .arg(exitCode));
    CleanUp();
    mCanGoBack = true;
    if (crashed)
        onError(tr("Update process crashed."));
    else if (exitCode != 0)
        onError(tr(" Error code %1").arg(exitCode));
    else
        ui->lblStatus->setText(tr("Firmware update successful. Restart system to activate new firmware"));
    ui->btnRestart->show();
    gHwApi.Resume();
}

void FwUpdateDlg::onError(const QString& errCode)
{
    ShowFailure(tr("Firmware update failed: %1").arg(errCode));
}

void FwUpdateDlg::ShowFailure(const QString& statusText)
{
    mCanGoBack = true;
    ui->lblStatus->setText(statusText);
    ui->lblStatus->show();
    ui->progressBar->setValue(ui->progressBar->maximum());
    ui->progressBar->setStyleSheet(QLatin1String(cFailedBar));
    // The rest of the console treats both wings as gone until the restart.
    WingCtrl* wings = WingCtrl::GetInstance();
    emit wings->WingOff(WingCtrl::eWingSlot1);
    emit wings->WingOff(WingCtrl::eWingSlot2);
}

void FwUpdateDlg::CleanUp()
{
    if (mProcess) {
        mProcess->close();
        mProcess.reset();
    }
    mPoll->Stop();
    ui->lblWarning->hide();
    if (!mFolder.isEmpty()) {
        QDir(mFolder).removeRecursively();
        mFolder.clear();
    }
}

void FwUpdateDlg::ShowProgressFile()
{
    if (mFolder.isEmpty())
        return;
    QFile progress(mFolder + QLatin1Char('/') + QLatin1String(cProgressFile));
    if (progress.open(QIODevice::ReadOnly | QIODevice::Text))
        ui->lblStatus->setText(QString::fromUtf8(progress.readAll()));
}
