#include "MainFrame.h"

#include "ConsoleSettingsFile.h"
#include "ConsoleStartUp.h"
#include "GuiNavigator.h"
#include "LogMsg.h"
#include "Show.h"
#include "SimDlg.h"
#include "SysSettings.h"
#include "TouchInjector.h"
#include "VirtKbd.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>

QString gShowDisplayName;

MainFrame* MainFrame::sInstance = nullptr;

MainFrame::MainFrame(QWidget* parent)
    : QFrame(parent)
    , mTouch(std::make_unique<TouchInjector>(this))
{
    Q_ASSERT_X(sInstance == nullptr, "src/main/app/MainFrame.cpp", "second top-level window");
    sInstance = this;
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("Tessra"));
    setFixedSize(cScreenWidth, cScreenHeight);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Plain);
    setLineWidth(0);

    // Every page is appended to this layout; hidden pages take no room, so
    // the page on screen sits at (0, 0).
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* simulator = new QAction(this);
    simulator->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_S));
    connect(simulator, &QAction::triggered, this, &MainFrame::OnShowSimulator);
    addAction(simulator);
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
    // When the copy was loaded its content lives on in the show, which
    // counts as changed; otherwise a newer show has replaced it.
    QFile::remove(unnamedCopy);
    return loaded;
}

void MainFrame::StartWithoutShow()
{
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
    gGuiNavigator.SetBusy(true);
    // The old show goes before the new one is made: its end clears the
    // undo stack, which the new one watches.
    ReplaceShow(nullptr);
    ReplaceShow(new Show(showFile, this));
    const bool loaded = mShow->Init();
    UpdateTitle();
    gGuiNavigator.ClearBusy();
    connect(mShow, &Show::ShowChanged, this, &MainFrame::OnShowChanged);
    mLoading = false;
    if (loaded && !isInitShow)
        UpdateState();
    emit ShowLoaded();
    return loaded;
}

bool MainFrame::LoadShow(const QString& showFile)
{
    return LoadShow(showFile, false);
}

void MainFrame::ReloadShow()
{
    LoadShow(mShow ? mShow->FileName(true) : QString(), false);
}

void MainFrame::UpdateTitle()
{
    if (!mShow)
        return;
    const QString name = mShow->FileName(false);
    if (name.isEmpty())
        gShowDisplayName = tr("<new show>");
    else if (Show::IsRemotePath(name))
        gShowDisplayName = name.mid(3);
    else
        gShowDisplayName = QFileInfo(name).fileName();
    if (mShow->IsChanged())
        gShowDisplayName += QLatin1Char('*');
    setWindowTitle(QStringLiteral("Tessra - ") + gShowDisplayName);
}

void MainFrame::OnShowChanged(bool changed)
{
    Q_UNUSED(changed)
    UpdateTitle();
}

void MainFrame::OnAction(int action)
{
    LogMsg("[MainFrame] Action %d requested", action);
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

void MainFrame::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (mStarted)
        return;
    mStarted = true;
    ConsoleStartUp::Run(this);
}

void MainFrame::closeEvent(QCloseEvent* event)
{
    ConsoleStartUp::Shutdown();
    VirtKbd::Hide();
    QFrame::closeEvent(event);
}
