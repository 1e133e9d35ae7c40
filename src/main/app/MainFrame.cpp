#include "MainFrame.h"

#include "ConsoleStartUp.h"
#include "GuiNavigator.h"
#include "LogMsg.h"
#include "Paths.h"
#include "SimDlg.h"

#include <QAction>

#include <QHBoxLayout>

MainFrame* MainFrame::sInstance = nullptr;

MainFrame::MainFrame(QWidget* parent)
    : QWidget(parent)
{
    Q_ASSERT_X(sInstance == nullptr, "src/main/app/MainFrame.cpp", "second top-level window");
    sInstance = this;
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(ProductName());
    setFixedSize(cScreenWidth, cScreenHeight);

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
    // The pages go before the window's own children, so none is deleted twice.
    gGuiNavigator.DeletePages();
    if (sInstance == this)
        sInstance = nullptr;
}

MainFrame* MainFrame::GetInstance()
{
    return sInstance;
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

void MainFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (mStarted)
        return;
    mStarted = true;
    ConsoleStartUp::Run(this);
}

void MainFrame::closeEvent(QCloseEvent* event)
{
    ConsoleStartUp::Shutdown();
    QWidget::closeEvent(event);
}
