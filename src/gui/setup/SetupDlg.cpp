/*
 * Shows the flash level and default fade time held by Scene, writes slider moves back to it, and
 * saves or deletes the default show behind its PIN. Populate is the one way from the stored state
 * to the widgets: it runs on showing, after an undo, and after a default show was saved or
 * deleted. The slider and undo connections live from showEvent to hideEvent, so a hidden page
 * neither follows Scene nor writes to it. Both default show actions ask Unlock first when a PIN is
 * set, and stop if it returns false.
 */
#include "SetupDlg.h"

#include "FileDlg.h"
#include "GuiNavigator.h"
#include "Paths.h"
#include "PinEntryDlg.h"
#include "Scene.h"
#include "ShowSeam.h"
#include "SysSettings.h"
#include "ui_SetupDlg.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace
{
constexpr int cPercent = 100;
// One step of the fade slider is 100 ms, so ten steps make a second.
constexpr int cMsPerUnit = 100;
constexpr int cMsPerSecond = 1000;
constexpr int cUnitsPerSecond = 10;

bool IsFourDigits(const QString& pin)
{
    static const QRegularExpression cFourDigits(QStringLiteral("^[0-9]{4}$"));
    return cFourDigits.match(pin).hasMatch();
}
} // namespace

SetupDlg::SetupDlg(QWidget* parent)
    : VexaDlgBase(eSetupPage, parent)
    , ui(new Ui_SetupDlg)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("SetupDlg"));
    ui->btnTriggers->setIcon(QIcon(QStringLiteral(":/images/remote-control")));
    ui->btnSchedule->setIcon(QIcon(QStringLiteral(":/images/schedule")));
    ui->btnDelShow->setIcon(QIcon(QStringLiteral(":/images/trash")));
    EnableTouch();
    connect(ui->btnSystem, &QPushButton::clicked, this, &SetupDlg::OnBtnSystem);
    connect(ui->btnPatch, &QPushButton::clicked, this, &SetupDlg::OnBtnPatch);
    connect(ui->btnDefaultShow, &QPushButton::clicked, this, &SetupDlg::OnDefaultShow);
    connect(ui->btnClearDefault, &QPushButton::clicked, this, &SetupDlg::OnClearDefault);
    connect(ui->btnDelShow, &QPushButton::clicked, this, &SetupDlg::OnBtnDelShow);
    connect(ui->btnSchedule, &QPushButton::clicked, this, &SetupDlg::OnBtnSchedule);
    connect(ui->btnStreaming, &QPushButton::clicked, this, &SetupDlg::OnBtnStreaming);
    connect(ui->btnTriggers, &QPushButton::clicked, this, &SetupDlg::OnBtnTriggers);
    // The schedule has no way in from this page.
    ui->btnSchedule->hide();
    ui->lblSchedule->hide();
    ui->btnDefaultShow->show();
    ui->btnClearDefault->show();
}

SetupDlg::~SetupDlg()
{
    delete ui;
}

// The fraction is cut off, not rounded: 65535 gives 100, while 65534 gives 99.
int SetupDlg::FlashPercent(WORD level)
{
    return int(level * 100.0 / 65535.0);
}

// Full scale is 65535, so 100 gives 65535 and 20 gives 13107; a fraction is cut off, as 50 gives
// 32767.
WORD SetupDlg::FlashLevel(int percent)
{
    return WORD(float(percent) * 65535.0f / float(cPercent));
}

// Shows whole seconds and one cut-off decimal: 2560 ms gives 2 and 25 % 10 = 5, so "2.5 sec".
void SetupDlg::SetFadeTitle(DWORD ms)
{
    ui->grpFadeTime->setTitle(
        tr("Default Fade Time = %1.%2 sec").arg(ms / cMsPerSecond).arg((ms / cMsPerUnit) % cUnitsPerSecond));
}

void SetupDlg::Populate()
{
    // After an undo this runs with the sliders connected. Unblocked, setValue would send the
    // value, cut to slider steps, back into Scene as if the operator had moved the slider.
    const QSignalBlocker flash(ui->sldrFlashLevel);
    const QSignalBlocker fade(ui->sldrFadeTime);
    ui->sldrFlashLevel->setValue(FlashPercent(Scene::GetFlashLevel()));
    const DWORD fadeMs = Scene::GetDefaultFadeTime();
    ui->sldrFadeTime->setValue(int(fadeMs / cMsPerUnit));
    SetFadeTitle(fadeMs);
    // One default show at a time: it is deleted before another is saved.
    const bool present = QFileInfo::exists(DefaultShowPath());
    ui->btnClearDefault->setEnabled(present);
    ui->btnDefaultShow->setEnabled(!present);
}

void SetupDlg::showEvent(QShowEvent* event)
{
    Populate();
    // The list is about to be replaced. Connections left from an earlier showing would lose their
    // handles here, and each slider move would then run its slot twice.
    for (const QMetaObject::Connection& connection : qAsConst(mConnections))
        disconnect(connection);
    mConnections = {connect(&gGuiNavigator, &GuiNavigator::UndoDblClick, this, &SetupDlg::Populate),
                    connect(ui->sldrFlashLevel, &QSlider::valueChanged, this, &SetupDlg::OnFlashLevel),
                    connect(ui->sldrFadeTime, &QSlider::valueChanged, this, &SetupDlg::OnFadeTime)};
    VexaDlgBase::showEvent(event);
}

void SetupDlg::hideEvent(QHideEvent* event)
{
    for (const QMetaObject::Connection& connection : qAsConst(mConnections))
        disconnect(connection);
    mConnections.clear();
    VexaDlgBase::hideEvent(event);
}

void SetupDlg::OnBtnPatch()
{
    gGuiNavigator.GotoPage(ePatchPage);
}

void SetupDlg::OnBtnStreaming()
{
    gGuiNavigator.GotoPage(eStreamingPage);
}

void SetupDlg::OnBtnSystem()
{
    gGuiNavigator.GotoPage(eSystemPage);
}

void SetupDlg::OnBtnTriggers()
{
    gGuiNavigator.GotoPage(eTriggerPage);
}

void SetupDlg::OnBtnSchedule()
{
    gGuiNavigator.GotoPage(eSchedulerPage);
}

void SetupDlg::OnSoftBtn1()
{
    OnBtnPatch();
}

void SetupDlg::OnSoftBtn2()
{
    OnBtnStreaming();
}

void SetupDlg::OnSoftBtn3()
{
    OnBtnSystem();
}

void SetupDlg::OnBtnDelShow()
{
    FileDlg* files = FileDlg::GetInstance();
    if (!files)
        return;
    // The file page is opened before Delete is called on it; with no file page the button does
    // nothing.
    gGuiNavigator.GotoPage(eFilePage);
    files->Delete(ShowsPath(), QStringLiteral("kvt"));
}

void SetupDlg::OnFlashLevel(int percent)
{
    Scene::SetFlashLevel(FlashLevel(percent));
}

void SetupDlg::OnFadeTime(int fadeTimeUnits)
{
    // Slider steps to milliseconds: 25 becomes 2500. The title is set here because Populate does
    // not run on a slider move.
    const DWORD ms = DWORD(fadeTimeUnits) * cMsPerUnit;
    SetFadeTitle(ms);
    Scene::SetDefaultFadeTime(ms);
}

bool SetupDlg::Unlock(const QString& wrongTitle, const QString& wrongText)
{
    if (!gPinEntryDlg)
        return false;
    // The PIN page is left again before the answer is judged, so an error message comes up over
    // the setup page and not over the prompt.
    gGuiNavigator.GotoPage(ePinEntryPage);
    const QString pin = gPinEntryDlg->GetPin(false);
    emit gGuiNavigator.GoBack();
    if (pin.isEmpty())
        return false;
    // Either PIN opens the lock, so the master PIN helps when the default show's own PIN is lost.
    if (SysSettings::CheckDefaultShowPin(pin) || SysSettings::CheckMasterPin(pin))
        return true;
    gGuiNavigator.Error(wrongTitle, wrongText);
    return false;
}

QString SetupDlg::AskNewPin()
{
    if (!gPinEntryDlg)
        return QString();
    // Ends with an empty PIN or one of four digits; anything else is reported and the prompt opens
    // again.
    while (true) {
        gGuiNavigator.GotoPage(ePinEntryPage);
        const QString pin = gPinEntryDlg->GetPin(true);
        emit gGuiNavigator.GoBack();
        // Leaving the prompt saves the show without a lock.
        if (pin.isEmpty() || IsFourDigits(pin))
            return pin;
        gGuiNavigator.Error(tr("Default Show Lock PIN"), tr("The PIN must have exactly 4 digits.<br>Please try again."));
    }
}

void SetupDlg::OnDefaultShow()
{
    // With a lock already set, its PIN is asked for and the question about a new one is skipped,
    // so newPin stays empty.
    const bool locked = SysSettings::HasDefaultShowPin();
    if (locked && !Unlock(tr("Default Show Lock PIN"), tr("Incorrect PIN entered.")))
        return;
    QString newPin;
    if (!locked) {
        const int answer = gGuiNavigator.QuestionCancel(
            tr("Default Show"),
            // Each line fits the box as it stands: a line the box wrapped
            // again would leave a word or two on a line of their own.
            tr("If a default show is saved, selecting a \u201cNew Show\u201d it will<br/>automatically load the "
               "default show which includes the patch.<br/><br/>If you always use the same fixtures with the "
               "same<br/>DMX addresses, it is much quicker to create a new show<br/>if you don\u2019t have to "
               "re-patch your fixtures. If a default show<br/>has not been saved, selecting a \u201cNew "
               "Show\u201d will delete the patch.<br/><br/>For security, the default show can be protected by a "
               "PIN.<br/><br/>Would you like to enter a PIN to write protect Default Show?"));
        if (answer == eMsgCancel)
            return;
        // Any answer other than Yes or Cancel goes on to save with an empty PIN.
        if (answer == eMsgYesOk)
            newPin = AskNewPin();
    }
    // A save that failed has been reported by the show's writer.
    if (ShowSeam::SaveDefaultShow(newPin))
        gGuiNavigator.Info(tr("Default Show"), tr("Default Show saved successfully."));
    // Swaps the two buttons: once the file exists, saving is disabled and deleting enabled.
    Populate();
}

void SetupDlg::OnClearDefault()
{
    if (SysSettings::HasDefaultShowPin() &&
        !Unlock(tr("Default Show"), tr("Incorrect PIN.<br>If you do not know the pin, check the user manual.")))
        return;
    gGuiNavigator.SetBusy(true);
    QFile::remove(DefaultShowPath());
    // Success is judged by whether the file is still there, not by the result of remove, so a
    // default show that was already missing counts as deleted and its lock is cleared too.
    const bool gone = !QFileInfo::exists(DefaultShowPath());
    gGuiNavigator.ClearBusy();
    // The lock goes only with the show it guards.
    if (!gone) {
        gGuiNavigator.Error(tr("Default Show"), tr("Unable to delete the default show."));
        return;
    }
    SysSettings::GetInstance()->SetDefaultShowPin(QString());
    gGuiNavigator.Info(tr("Default Show"), tr("Default Show deleted successfully."));
    Populate();
}
