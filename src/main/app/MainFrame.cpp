#include "MainFrame.h"

#include "ConsoleSettingsFile.h"
#include "ConsoleStartUp.h"
#include "Failure.h"
#include "FileCopy.h"
#include "FwUpdateDlg.h"
#include "GuiNavigator.h"
#include "HwApi.h"
#include "LogMsg.h"
#include "MemoryStore.h"
#include "PatchStore.h"
#include "Paths.h"
#include "Platform.h"
#include "Show.h"
#include "ShowFilePrompts.h"
#include "ShowLoadQueue.h"
#include "SimDlg.h"
#include "SysSettings.h"
#include "TextUtils.h"
#include "TouchInjector.h"
#include "UndoStack.h"
#include "VirtKbd.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

QString gShowDisplayName;

MainFrame* MainFrame::sInstance = nullptr;

namespace
{
const QString cError = QStringLiteral("error");
const QString cRemoteSeparator = QStringLiteral(":::");
// Where the maker explains how an old show is patched anew.
const QString cRepatchPage = QStringLiteral("https://support.tessra.example/repatch");
const int cRepatchWarningDelayMs = 1000;

QString FileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The power-fail copy and the previous version beside a show.
void RemoveCompanions(const QString& show)
{
    QFile::remove(show + QStringLiteral(".sav"));
    QFile::remove(show + QStringLiteral(".bak"));
}

void NoStickError(const QString& title)
{
    gGuiNavigator.Error(title, QCoreApplication::translate("MainFrame", "No external disks detected.<br/>Please check "
                                                                        "if the external drive had been plugged in "
                                                                        "properly.<br/>"));
}
} // namespace

MainFrame::MainFrame(QWidget* parent)
    : QFrame(parent)
    , mTouch(std::make_unique<TouchInjector>(this))
{
    LogMsg(QStringLiteral(" "));
    LogMsg(QStringLiteral("------------------------------- Starting %1 -------------------------------")
               .arg(ProductNameLower()));
    Q_ASSERT_X(sInstance == nullptr, "src/main/app/MainFrame.cpp", "second top-level window");
    sInstance = this;
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("Tessra"));
    setFixedSize(cScreenWidth, cScreenHeight);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Plain);
    setLineWidth(0);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    // Every page is appended to this layout; hidden pages take no room, so
    // the page on screen sits at (0, 0).
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* simulator = new QAction(this);
    simulator->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_S));
    connect(simulator, &QAction::triggered, this, &MainFrame::OnShowSimulator);
    addAction(simulator);
    auto* back = new QAction(this);
    back->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_N));
    connect(back, &QAction::triggered, &gGuiNavigator, &GuiNavigator::GoBack);
    addAction(back);
}

MainFrame::~MainFrame()
{
    // A window that goes without being closed still stops the threads it
    // started: a running thread at exit would abort the program.
    if (mStarted)
        ConsoleStartUp::Shutdown();
    ReplaceShow(nullptr);
    // The pages go before the window's own children, so none is deleted twice.
    gGuiNavigator.DeletePages();
    if (sInstance == this)
        sInstance = nullptr;
}

MainFrame* MainFrame::GetInstance()
{
    return sInstance;
}

QString MainFrame::CurrentShowPath(bool full) const
{
    return mShow ? mShow->FileName(full) : QString();
}

bool MainFrame::IsRemoteShow() const
{
    return Show::IsRemotePath(CurrentShowPath(true));
}

QString MainFrame::GetStartupShow()
{
    ConsoleSettingsFile settings(ConsoleSettingsFile::eRead);
    SysSettings::GetInstance()->Load(settings);
    const QString last = settings.value(QStringLiteral("Show/last_show")).toString();
    move(0, 0);
    // The previous version left by a save cut short counts as the show.
    const bool found = QFileInfo::exists(last) || QFileInfo::exists(last + QStringLiteral(".sav")) ||
                       QFileInfo::exists(last + QStringLiteral(".bak"));
    if (last.isEmpty() || !found)
        return QString();
    return last;
}

bool MainFrame::LoadLastShow(const QString& path)
{
    const QString unnamedCopy = Show::UnNamedShowPath();
    const QString show = (path.isEmpty() && QFileInfo::exists(unnamedCopy)) ? unnamedCopy : path;
    const bool loaded = LoadShow(show, true);
    // A copy that was loaded stays until the show is saved, so that a
    // second cut brings it back again; otherwise a newer show has replaced it.
    if (show != unnamedCopy)
        QFile::remove(unnamedCopy);
    return loaded;
}

void MainFrame::StartWithoutShow()
{
    gGuiNavigator.RestoreRigView();
    ReplaceShow(new Show(QString(), this));
    UpdateTitle();
    gGuiNavigator.ClearBusy();
    connect(mShow, &Show::ShowChanged, this, &MainFrame::OnShowChanged);
}

void MainFrame::ReplaceShow(Show* show)
{
    if (mShow) {
        disconnect(mShow, nullptr, this, nullptr);
        delete mShow; // clears the undo stack
    }
    mShow = show;
}

bool MainFrame::LoadShow(const QString& showFile, bool isInitShow)
{
    // A load can wait in a message box; a second load from there (another
    // console, a queued reload) would delete the show that is loading.
    if (mLoading) {
        LogMsg(QStringLiteral("[MainFrame] Load of %1 refused: another show is loading").arg(showFile));
        return false;
    }
    mLoading = true;
    // Shows that arrive meanwhile load once this one has.
    const ShowLoadQueue::Busy busy(showFile);
    emit ShowLoading();
    gGuiNavigator.SetBusy(true);
    // The new show is read while the old one is still on stage, and the old
    // one goes only once the new file has been read: a file that cannot be
    // read leaves the show on stage exactly as it was (its undo steps, its
    // "*", its power-fail copy and page file).
    auto* incoming = new Show(showFile, this);
    Show* const before = mShow;
    const bool firstShow = mShow == nullptr;
    incoming->SetNothingOnStage(firstShow);
    // What the load must tell waits for its end: a box waiting for the
    // operator inside the load would hold every peer's request with it.
    incoming->SetWarnLater(true);
    // The load lets the event loop run until its swap; the window outlives
    // its loop in the console, a test may not.
    const QPointer<MainFrame> self(this);
    const QPointer<Show> loading(incoming);
    bool loaded = incoming->Init(nullptr, [this, incoming, showFile] { TakeStage(incoming, showFile.isEmpty()); });
    if (!self)
        return false;
    if (!loading) {
        mLoading = false;
        return false;
    }
    // Stopped as the program ends: the show on stage stays as it was.
    if (!loaded && incoming->Stopped()) {
        delete incoming;
        gGuiNavigator.ClearBusy();
        emit ShowLoaded();
        mLoading = false;
        return false;
    }
    QString refusedTitle;
    QString refused;
    if (!loaded && incoming->ReadFailed()) {
        refusedTitle = incoming->LoadWarningTitle();
        refused = incoming->LoadWarning();
        delete incoming;
        // No show was on stage (the start-up): a new show plays in its place,
        // as for a show that is missing, and says why.
        if (firstShow)
            StartNewShowFor(showFile, refusedTitle, refused);
    }
    UpdateTitle();
    gGuiNavigator.ClearBusy();
    if (loaded) {
        if (!isInitShow)
            UpdateState();
        if (gPatchStore.mNeedsRepatch)
            QTimer::singleShot(cRepatchWarningDelayMs, this, &MainFrame::ShowRepatchWarning);
    }
    emit ShowLoaded();
    // A message waiting during the start-up would sit under the splash, with
    // no touch connected yet: it comes once the start-up is through (the
    // refusal with the new show's own word). Otherwise now, with the show
    // swapped and peers answered again; a second load still waits for it.
    if (!mStarting) {
        if (!refused.isEmpty())
            gGuiNavigator.Error(refusedTitle, refused);
        if (mShow && mShow != before)
            mShow->TellLoadWarning();
    }
    mLoading = false;
    return loaded;
}

void MainFrame::TakeStage(Show* incoming, bool newShow)
{
    // The old show's end clears the undo stack, which the new one watches.
    ReplaceShow(incoming);
    connect(incoming, &Show::ShowChanged, this, &MainFrame::OnShowChanged);
    if (newShow)
        gGuiNavigator.RestoreRigView();
}

void MainFrame::StartNewShowFor(const QString& unread, const QString& title, const QString& text)
{
    auto* show = new Show(QString(), this);
    // Its word is told by the load, with the refusal's.
    show->SetWarnLater(true);
    show->Init(nullptr, [this, show] { TakeStage(show, true); });
    // During the start-up the word on the unread show waits with the new
    // show's own; otherwise the load tells the refusal itself.
    if (mStarting)
        show->AddLoadWarning(title, text);
    // The show that could not be read is still the one to start with: the
    // card may read it at the next start.
    if (!unread.isEmpty() && !Show::IsRemotePath(unread))
        SysSettings::GetInstance()->SetLastShow(unread);
}

bool MainFrame::LoadShow(const QString& showFile)
{
    return LoadShow(showFile, false);
}

void MainFrame::ReloadShow()
{
    LoadShow(mShow ? mShow->FileName(true) : QString(), false);
}

bool MainFrame::CheckSaveChanges()
{
    if (!mShow)
        return true;
    const ShowLoadQueue::Busy busy(mShow->FileName(true));
    if (mShow->IsChanged()) {
        const int answer = gGuiNavigator.QuestionCancel(
            tr("Show File Changed"), tr("The show file has been changed.<br>Do you wish to save changes?"));
        if (answer == eMsgYesOk) {
            SaveShow();
            // Failed, or the operator left the name page: the action waits.
            if (mShow->IsChanged())
                return false;
        } else if (answer == eMsgNo) {
            // Given up: a recovered show's copy must not come back.
            mShow->DiscardRecoveryCopy();
        } else {
            return false;
        }
    }
    SavePageFile();
    return true;
}

void MainFrame::SavePageFile()
{
    // Only beside a local show with a name; a remote show's pages stay here.
    if (!mShow || IsRemoteShow() || mShow->FileName(true).isEmpty())
        return;
    QString why;
    if (!gMemoryStore.SavePages(mShow->FileName(true), &why))
        LogMsg(QStringLiteral("[MainFrame] Page file not written: ") + why);
}

bool MainFrame::SaveTo(const QString& path)
{
    // The busy label lets events through: a show arriving then must not be
    // the one this writes.
    const ShowLoadQueue::Busy busy(path);
    gGuiNavigator.SetBusy(true);
    const bool saved = mShow && mShow->SaveAs(path);
    if (saved) {
        UpdateState();
        UpdateTitle();
    }
    gGuiNavigator.ClearBusy();
    return saved;
}

void MainFrame::SaveShow()
{
    if (!mShow)
        return;
    if (mShow->FileName(false).isEmpty())
        SaveShowAs();
    else
        SaveTo(mShow->FileName(true));
    if (!IsRemoteShow())
        SavePageFile();
}

void MainFrame::SaveShowAs()
{
    if (!mShow)
        return;
    const QString current = mShow->FileName(false);
    const QString proposed = Show::IsRemotePath(current) ? current.mid(cRemoteSeparator.size()) : FileNameOf(current);
    const QString path = ShowFileSaveDialogPath(ShowsPath(), proposed);
    if (path == cError) {
        gGuiNavigator.Error(tr("File Save"), tr("Oooops! Unable to access internal file storage."));
        return;
    }
    if (path.isEmpty())
        return;
    gGuiNavigator.SetBusy(true);
    // The show to start with next time is the one written, under the name
    // the save gave it; a failed save leaves the last show as it was.
    if (SaveTo(path))
        SysSettings::GetInstance()->SetLastShow(mShow->FileName(true));
    gGuiNavigator.ClearBusy();
    emit gGuiNavigator.GoHome();
}

void MainFrame::NewShow()
{
    if (!CheckSaveChanges())
        return;
    bool patched = false;
    for (int ch = 0; ch < PatchStore::cNumChannels && !patched; ++ch)
        patched = gPatchStore.IsPatched(BYTE(ch));
    if (mShow && mShow->IsChanged() && patched && !QFileInfo::exists(DefaultShowPath())) {
        const int answer = gGuiNavigator.Question(
            tr("WARNING: Patch will be lost"),
            tr("You are about to discard changes which include patch information.<br>The new show will start "
               "with no patch.<br>If you wish to keep patch and/or other show parameters, consider<br>saving a "
               "default show first.<br><br>Are you sure you want to continue?"));
        if (answer != eMsgYesOk)
            return;
    }
    LoadShow(QString(), false);
    emit gGuiNavigator.GoHome();
}

void MainFrame::OpenShow()
{
    if (!CheckSaveChanges())
        return;
    const QString path = ShowFileDialogPath(ShowsPath(), QStringLiteral("kvt"));
    if (path == cError) {
        gGuiNavigator.Error(tr("File Open"), tr("Oooops! Unable to access internal file storage."));
        return;
    }
    if (path.isEmpty())
        return;
    gGuiNavigator.SetBusy(true);
    // An opened show is read from its own file, never from a power-fail
    // copy. A show that is not whole keeps its companions: the load falls
    // back to the whole one of them, the last good copy.
    if (!Show::IsSuspectFile(path, QFileInfo(path).size()))
        RemoveCompanions(path);
    LoadShow(path, false);
    gGuiNavigator.ClearBusy();
    emit gGuiNavigator.GoHome();
}

void MainFrame::ImportShow()
{
    if (!CheckSaveChanges())
        return;
    const QString source = ShowFileDialogPath(UsbPath(), QStringLiteral("kvt"));
    if (source == cError) {
        NoStickError(tr("File Import"));
        return;
    }
    if (source.isEmpty())
        return;

    const QString name = FileNameOf(source);
    QString destination = ShowsPath() + name;
    if (QFileInfo::exists(destination)) {
        const int answer = gGuiNavigator.Question(
            tr("Show Import"), name.toHtmlEscaped() + tr("<br>already exists.<br>Do you want to replace it?"));
        if (answer != eMsgYesOk) {
            destination = ShowFileSaveDialogPath(ShowsPath(), name);
            if (destination.isEmpty() || destination == cError) {
                emit gGuiNavigator.GoBack();
                return;
            }
        }
    }

    gGuiNavigator.SetBusy(true);
    const QString copy = destination + QStringLiteral(".tmp");
    QFile::remove(copy);
    QString why;
    if (!FileCopy::Copy(source, copy, &why)) {
        LogMsg(QStringLiteral("[MainFrame] Import of %1 failed: ").arg(source) + why);
        gGuiNavigator.ClearBusy();
        emit gGuiNavigator.GoBack();
        return;
    }
    if (Show::IsSuspectFile(copy, QFileInfo(source).size())) {
        gGuiNavigator.ClearBusy();
        const int answer = gGuiNavigator.Question(
            tr("Show Import"), name.toHtmlEscaped() +
                                   tr("<br><b><span style='font-weight:600; color:#ff0000;'>This Show File may be "
                                      "corrupted</span></b><br/>Load anyway?"));
        if (answer != eMsgYesOk) {
            emit gGuiNavigator.GoBack();
            return;
        }
        gGuiNavigator.SetBusy(true);
    }
    if (QFileInfo::exists(destination) && !QFile::remove(destination)) {
        gGuiNavigator.ClearBusy();
        gGuiNavigator.Error(tr("File Import"), tr("Unable to delete current file in system"));
        return;
    }
    if (!QFile::rename(copy, destination)) {
        gGuiNavigator.ClearBusy();
        gGuiNavigator.Error(tr("File Import"), tr("Unable to rename new file in system"));
        return;
    }
    // What lay beside the replaced show belongs to it: a power-fail copy or
    // previous version left there would load in place of the imported show.
    RemoveCompanions(destination);
    LoadShow(destination, false);
    UpdateTitle();
    gGuiNavigator.ClearBusy();
    emit gGuiNavigator.GoHome();
}

void MainFrame::ExportShow()
{
    if (!mShow)
        return;
    if (mShow->IsChanged()) {
        const int answer = gGuiNavigator.QuestionCancel(
            tr("Show File Changed"),
            tr("The show file has changed and must be saved before it can be exported.<br>Do you wish to save "
               "changes?"));
        if (answer != eMsgYesOk) {
            emit gGuiNavigator.GoBack();
            return;
        }
        SaveShow();
    }
    QString name = mShow->FileName(false);
    const int separator = name.lastIndexOf(cRemoteSeparator);
    if (separator >= 0)
        name = name.mid(separator + cRemoteSeparator.size());
    const QString destination = ShowFileSaveDialogPath(UsbPath(), FileNameOf(name));
    if (destination == cError) {
        NoStickError(tr("File Export"));
        return;
    }
    if (destination.isEmpty())
        return;
    gGuiNavigator.SetBusy(true);
    if (QFileInfo::exists(destination) && !QFile::remove(destination)) {
        gGuiNavigator.ClearBusy();
        gGuiNavigator.Error(tr("File Export"), tr("Unable to delete existing file on the USB stick."));
        return;
    }
    bool readFailed = false;
    const bool exported = mShow->Export(destination, &readFailed);
    gGuiNavigator.ClearBusy();
    if (exported)
        emit gGuiNavigator.GoHome();
    else if (readFailed)
        gGuiNavigator.Error(tr("File Export"),
                            tr("The show file<br/>%1<br/>could not be read: the storage reported a read error.<br/>"
                               "Nothing was exported.")
                                .arg(FileNameOf(name).toHtmlEscaped()));
    else
        gGuiNavigator.Error(tr("File Export"), tr("Unable to write to the USB stick."));
}

void MainFrame::ResetConsole()
{
    if (!CheckSaveChanges())
        return;
    gHwApi.Reset();
    // Still here: the board did not reboot.
    gGuiNavigator.Info(ProductNameLower(), tr("This message indicates that something went wrong with the reset.<br>"
                                              "Please cycle power."));
}

void MainFrame::UpdateFirmware()
{
    if (!QFileInfo::exists(UsbPath())) {
        gGuiNavigator.Error(tr("Firmware Update"),
                            tr("No USB disks detected.<br>Please insert USB disk containing firmware file."));
        return;
    }
    const QString folder = PartnerUsbPath();
    const QStringList suitable = FindFirmwareImage(folder, true);
    if (suitable.isEmpty()) {
        if (FindFirmwareImage(folder, false).isEmpty()) {
            gGuiNavigator.Error(tr("Firmware Update"),
                                tr("No firmware files detected.<br><br>Please make sure you have placed a file "
                                   "named<br>%1_vX.YY.img <br>in a top level directory named '%2' on the USB disk.")
                                    .arg(ProductNameLower(), QStringLiteral("Strond")));
            return;
        }
        QString minimum;
        QFile file(DataPath() + QStringLiteral("min_version"));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            minimum = QString::fromUtf8(file.readLine()).trimmed();
        gGuiNavigator.Error(tr("Firmware Update"),
                            tr("No suitable firmware files detected.<br><br>This console requires software version "
                               "%1 or greater.<br>Older update files on the USB stick are not available<br>for use "
                               "on this console.")
                                .arg(minimum.toHtmlEscaped()));
        return;
    }
    if (!CheckSaveChanges())
        return;
    QString image;
    if (suitable.size() == 1) {
        image = folder + QStringLiteral("/") + suitable.first();
    } else {
        image = ShowFileDialogPath(folder, QStringLiteral("img"));
        if (image.isEmpty() || image == cError) {
            emit gGuiNavigator.GoBack();
            return;
        }
    }
    const int answer = gGuiNavigator.Question(tr("Firmware Update"),
                                              tr("Updating firmware with<br><br>") + FileNameOf(image).toHtmlEscaped() +
                                                  tr("<br><br>Are you sure you wish to proceed?"));
    if (answer != eMsgYesOk)
        return;
    FwUpdateDlg::SetFile(image);
    gGuiNavigator.GotoPage(eFwUpdatePage);
}

void MainFrame::OnLock()
{
    gGuiNavigator.Info(tr("Lock"), tr("Under construction."));
}

void MainFrame::RunHardwareTest()
{
    if (!CheckSaveChanges())
        return;
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/TessraTest");
    if (!QFileInfo::exists(program)) {
        LogMsg(QStringLiteral("[MainFrame] No test program at %1").arg(program));
        return;
    }
    // The show is saved or given up by now: closing asks nothing more.
    gUndoStack.clear();
    if (!Platform::Get().StartDetached(E_HostAction::StartProgram, program, {})) {
        LogMsg(QStringLiteral("[MainFrame] The test program did not start"));
        return;
    }
    close();
}

bool MainFrame::SaveDefaultShow(const QString& pin, QString* why)
{
    if (!mShow)
        return Fail(why, tr("There is no show to save."));
    static const QRegularExpression cPin(QStringLiteral("^[0-9]{4}$"));
    if (!pin.isEmpty() && !cPin.match(pin).hasMatch())
        return Fail(why, tr("The PIN must be four digits."));
    const ShowLoadQueue::Busy busy(DefaultShowPath());
    gGuiNavigator.SetBusy(true);
    const bool saved = mShow->SaveAs(DefaultShowPath());
    gGuiNavigator.ClearBusy();
    // A PIN that guarded no saved show would lock the operator out of the
    // default show that is still there.
    if (!saved)
        return Fail(why, tr("Unable to save the default show."));
    if (!pin.isEmpty())
        SysSettings::GetInstance()->SetDefaultShowPin(pin);
    return true;
}

void MainFrame::UpdateTitle()
{
    if (!mShow)
        return;
    gShowDisplayName = DisplayNameOf(mShow->FileName(false), mShow->IsChanged());
    setWindowTitle(QStringLiteral("Tessra - ") + gShowDisplayName);
}

QString MainFrame::DisplayNameOf(const QString& showFileName, bool changed)
{
    QString name;
    if (showFileName.isEmpty())
        name = tr("<new show>");
    else if (Show::IsRemotePath(showFileName))
        name = FileNameOf(showFileName.mid(showFileName.lastIndexOf(cRemoteSeparator) + cRemoteSeparator.size()));
    else
        name = FileNameOf(showFileName);
    return changed ? name + QLatin1Char('*') : name;
}

void MainFrame::OnShowChanged(bool changed)
{
    Q_UNUSED(changed)
    UpdateTitle();
}

void MainFrame::ShowRepatchWarning()
{
    gGuiNavigator.Info(tr("Warning"), tr("Dear User, your show needs updating to take advantage<br/>of the latest "
                                         "software features.<br/>Please visit ") +
                                          QStringLiteral("<span style='color:tomato;'>%1</span>").arg(cRepatchPage) +
                                          tr("<br/>for details on how to update your show."));
}

void MainFrame::OnAction(int action)
{
    // A show action may save, load and wait for the operator (questions,
    // the file page) on the way: shows from other consoles load after it.
    const ShowLoadQueue::Busy busy(mShow ? mShow->FileName(true) : QString());
    switch (action) {
    case eActionNewShow:
        NewShow();
        break;
    case eActionLoad:
        OpenShow();
        break;
    case eActionImport:
        ImportShow();
        break;
    case eActionSaveHome:
        SaveShow();
        emit gGuiNavigator.GoHome();
        break;
    case eActionSaveAs:
        SaveShowAs();
        break;
    case eActionExport:
        ExportShow();
        break;
    case eActionQuit:
        close();
        break;
    case eActionReboot:
        ResetConsole();
        break;
    case eActionFirmwareUpdate:
        UpdateFirmware();
        break;
    case eActionLock:
        OnLock();
        break;
    case eActionStartTestProgram:
        RunHardwareTest();
        break;
    default:
        LogMsg("[MainFrame] Unknown action %d ignored", action);
        break;
    }
}

void MainFrame::OnShowSimulator()
{
#if !defined(TESSRA_BOARD)
    // Without the hardware the simulator stands in for the surface and the
    // wings; on the board it has no business.
    SimDlg::SetConsoleWindow(this);
    SimDlg::Show(eSurface);
#endif
}

void MainFrame::OnTouchEvent(T_TouchEvent tev)
{
    mTouch->Deliver(tev);
}

void MainFrame::SendTouchRelease()
{
    mTouch->SendRelease();
}

void MainFrame::OnPageChange()
{
    mTouch->ForgetTarget();
}

void MainFrame::QuitWithoutQuestion()
{
    // Asked while starting up (the start-up lets events through while it
    // waits): the end comes once the start-up is complete.
    if (mStarting) {
        mQuitPending = true;
        return;
    }
    LogMsg(QStringLiteral("[MainFrame] Asked to end: shutting down without a question"));
    if (mShow)
        mShow->SaveRecoveryCopy();
    SavePageFile();
    mAskBeforeClosing = false;
    close();
}

void MainFrame::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // The window takes the keyboard focus as it shows (where nothing else
    // gives it, as on a bare X server), so that its own keys, the
    // simulator's among them, work without a click into it first.
    if (mStarted) {
        activateWindow();
        return;
    }
    mStarted = true;
    mStarting = true;
    ConsoleStartUp::Run(this);
    mStarting = false;
    if (mQuitPending) {
        QuitWithoutQuestion();
        return;
    }
    activateWindow();
    // After this event, on a screen that can be touched; a quit still ends
    // the console while the message waits.
    if (mShow && !mShow->LoadWarning().isEmpty())
        QTimer::singleShot(0, mShow, &Show::TellLoadWarning);
}

void MainFrame::closeEvent(QCloseEvent* event)
{
    const bool ask = mAskBeforeClosing;
    mAskBeforeClosing = true;
    if (ask && !CheckSaveChanges()) {
        event->ignore();
        return;
    }
    ConsoleStartUp::Shutdown();
    UpdateState();
    event->accept();
    VirtKbd::Hide();
    QFrame::closeEvent(event);
    mShutDown = true;
    emit ShutDown();
}
