#include "ServiceWiring.h"

#include "BoardPorts.h"
#include "ConsoleRemoteHost.h"
#include "ConsoleStreamingHost.h"
#include "EngineFrameSource.h"
#include "EngineLocks.h"
#include "Failure.h"
#include "FileTransferServer.h"
#include "FinalOutput.h"
#include "FixtureCtrl.h"
#include "GuiNavigator.h"
#include "HomeDlg.h"
#include "HwApi.h"
#include "InputWake.h"
#include "LogMsg.h"
#include "MainFrame.h"
#include "MemoryStore.h"
#include "Merger.h"
#include "MergerLink.h"
#include "Network.h"
#include "PageSeam.h"
#include "PatchStore.h"
#include "PlaybackLink.h"
#include "RtThread.h"
#include "Scene.h"
#include "SceneChangeRelay.h"
#include "Scheduler.h"
#include "Selection.h"
#include "ShowLoadQueue.h"
#include "ShowSeam.h"
#include "Streaming.h"
#include "SysSettings.h"
#include "Triggers.h"
#include "UndoStack.h"
#include "VexaProtocol.h"
#include "WingCtrl.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace
{
// No live channel stays flashing once a slide has ended: a live key whose
// release went to a page that slid away would otherwise leave it on.
void ClearLiveSceneFlashes()
{
    Scene* live = GetLiveScene();
    // The scene's controls stay put; SetFlash takes the output lock below it.
    EngineLocks locks;
    locks.OfScene(live);
    for (int ch = 0; ch < NumLiveChannels(); ++ch) {
        if (FixtureCtrl* fixture = live->GetFixture(BYTE(ch)))
            fixture->SetFlash(false);
    }
}
} // namespace

void WireProgram()
{
    // Before the device threads start looking for their boards.
    QString why;
    if (!BoardPorts::ListFromEnvironment(&why))
        LogMsg(QStringLiteral("[Wiring] Board ports not taken: ") + why);
    InstallEngineOutput();
    ConnectSettingsServices();
    ConnectHardwareServices();
    ConnectPlaybackServices();
    ConnectPagesToEngine();
    ConnectInputToEngine();
    ReportSuppressedPeerLines();
}

void ConnectInputToEngine()
{
    QCoreApplication* application = QCoreApplication::instance();
    static QPointer<InputWake> sWake;
    if (!sWake)
        sWake = new InputWake(application);
    application->removeEventFilter(sWake);
    application->installEventFilter(sWake);
    sWake->Follow(&gHwApi);
}

void ReportSuppressedPeerLines()
{
    // The count of the lines other hosts caused beyond their budget is
    // logged when their window is over, also when the flood has stopped.
    static QPointer<QTimer> sWindow;
    if (!sWindow) {
        sWindow = new QTimer(QCoreApplication::instance());
        QObject::connect(sWindow, &QTimer::timeout, [] { PeerLogScope::ReportSuppressed(); });
        sWindow->start(PeerLogScope::cWindowMs);
    }
}

void InstallEngineOutput()
{
    EngineFrameSource::Install();
}

void ConnectSettingsServices()
{
    SysSettings* settings = SysSettings::GetInstance();
    Network* network = Network::GetInstance();
    Scheduler* scheduler = Scheduler::GetInstance();
    VexaProtocol* protocol = VexaProtocol::GetInstance();
    Triggers* triggers = Triggers::GetInstance();

    settings->SetTimeKeeper(scheduler);
    QObject::connect(settings, &SysSettings::DateTimeChange, scheduler, &Scheduler::Rescan, Qt::UniqueConnection);
    QObject::connect(settings, &SysSettings::ListenersRestart, protocol, &VexaProtocol::Start, Qt::UniqueConnection);
    QObject::connect(settings, &SysSettings::ListenersRestart, triggers, &Triggers::Start, Qt::UniqueConnection);
    QObject::connect(settings, &SysSettings::SendWiFiToNode, protocol, &VexaProtocol::SendWiFiSettings,
                     Qt::UniqueConnection);
    QObject::connect(network, &Network::IpAddressChange, protocol, &VexaProtocol::Start, Qt::UniqueConnection);
    QObject::connect(network, &Network::IpAddressChange, triggers, &Triggers::Start, Qt::UniqueConnection);
    // The trigger endpoints close while the event loop still runs.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, triggers, &Triggers::CloseEndpoints,
                     Qt::UniqueConnection);
}

void ConnectPlaybackServices()
{
    // The memories reach the merger, the triggers, the pages and the
    // selection only through these.
    PlaybackLink::Install(&gMerger);
    MergerLink::Install(&gMerger);
    gMerger.ConnectWings();
    gMemoryStore.SetOutputScene(gMerger.OutputScene());
    gMemoryStore.SetCurrentPageQuery([]() { return int(gGuiNavigator.CurrentPageId()); });
    gMemoryStore.SetSelectionShownQuery([]() { return !gSelection.mLedsCleared; });
    static QMetaObject::Connection sPageChange;
    QObject::disconnect(sPageChange);
    sPageChange = QObject::connect(&gGuiNavigator, &GuiNavigator::NewPageDisplayed, &gMemoryStore,
                                   [](E_PageId page) { gMemoryStore.OnGuiPageChange(int(page)); });
    QObject::connect(SceneChangeRelay::GetInstance(), &SceneChangeRelay::SceneChange, Triggers::GetInstance(),
                     &Triggers::RelaySceneChange, Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
}

void ConnectPageSignals()
{
    if (auto* home = qobject_cast<HomeDlg*>(gGuiNavigator.GetPage(eHomePage)))
        QObject::connect(&gGuiNavigator, &GuiNavigator::StopHomeRefresh, home, &HomeDlg::StopTimer,
                         Qt::UniqueConnection);
    if (auto* home = qobject_cast<HomeDlg*>(gGuiNavigator.GetPage(eHomePage)))
        QObject::connect(RtThread::GetInstance(), &RtThread::RestChanged, home, &HomeDlg::OnEngineRest,
                         Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    QObject::connect(&gGuiNavigator, &GuiNavigator::ClearLiveFlashes, &gGuiNavigator, &ClearLiveSceneFlashes);
}

void LoadReceivedShow(const QString& path, bool sent)
{
    // A show another console sent or fetched never replaces unsaved work.
    // The operator hears of it in one box, however many arrive while it
    // waits: their count and the latest.
    struct T_Unloaded
    {
        int count = 0;
        bool sent = false;
        bool told = false; // the box is on screen or waits its turn
    };
    static T_Unloaded sUnloaded;
    if (gUndoStack.index() <= 0) {
        if (MainFrame* frame = MainFrame::GetInstance()) {
            LogShowRecord(QStringLiteral("[MainFrame] Loading the show another console %1: %2")
                              .arg(sent ? QStringLiteral("sent") : QStringLiteral("fetched"), path));
            frame->LoadShow(path, false);
        }
        return;
    }
    LogShowRecord(QStringLiteral("[FileTransfer] Received show not loaded: the current show has unsaved changes: ") +
                  path);
    const QString title = QObject::tr("Show Received");
    const QString name = path.toHtmlEscaped();
    const auto textFor = [&name](int count, bool wasSent) {
        if (count > 1)
            return QObject::tr("%1 shows came from other consoles; the latest is<br/>%2<br/>They are not loaded, "
                               "because the current show has unsaved changes.")
                .arg(count)
                .arg(name);
        if (wasSent)
            return QObject::tr("Another console sent the show<br/>%1<br/>It is stored in the shows folder but not "
                               "loaded, because the current show has unsaved changes.")
                .arg(name);
        return QObject::tr("Another console fetched the show<br/>%1<br/>It is not loaded, because the current "
                           "show has unsaved changes.")
            .arg(name);
    };
    if (sUnloaded.told) {
        if (PageSeam::UpdateMsgBox(title, textFor(sUnloaded.count + 1, sUnloaded.sent || sent))) {
            ++sUnloaded.count;
            sUnloaded.sent = sUnloaded.sent || sent;
            return;
        }
        // The box was answered meanwhile.
        sUnloaded = T_Unloaded();
    }
    sUnloaded.count = 1;
    sUnloaded.sent = sent;
    sUnloaded.told = true;
    PageSeam::ShowMsgBox(eMsgInfo, title, textFor(1, sent));
    // Answered, unless it waits its turn behind another box (where later
    // shows still update it): the next show then starts a new count.
    if (!PageSeam::UpdateMsgBox(title, textFor(sUnloaded.count, sUnloaded.sent)))
        sUnloaded = T_Unloaded();
}

void InstallRemoteProtocol()
{
    static ConsoleRemoteHost sHost;
    VexaProtocol::InstallHost(&sHost);
    FileTransferServer* server = FileTransferServer::GetInstance();
    // Received shows load one after another, never while a save or a load
    // runs; a show the console cannot take now is refused before it is
    // stored, and the sender hears so.
    ShowLoadQueue& queue = ShowLoadQueue::Instance();
    queue.SetRunner(&LoadReceivedShow);
    server->SetShowGate([](const QString& path, QString* why) { return ShowLoadQueue::Instance().CanTake(path, why); });
    static QMetaObject::Connection sLoad;
    QObject::disconnect(sLoad);
    sLoad = QObject::connect(
        server, &FileTransferServer::ShowReceived, server,
        [](const QString& path, bool sent) { ShowLoadQueue::Instance().Request(path, sent); }, Qt::QueuedConnection);
    // The protocol's own show requests meet the same guard.
    VexaProtocol* protocol = VexaProtocol::GetInstance();
    static QMetaObject::Connection sProtocolLoad;
    QObject::disconnect(sProtocolLoad);
    sProtocolLoad = QObject::connect(
        protocol, QOverload<QString, bool>::of(&VexaProtocol::LoadShow), protocol,
        [](const QString& path) { ShowLoadQueue::Instance().Request(path, true); }, Qt::QueuedConnection);
    // What peers ask while a show loads waits for the load and meets the
    // show it leaves on stage, never the one that goes.
    QObject::connect(ShowSeam::GetInstance(), &ShowSeam::ShowLoading, protocol, &VexaProtocol::HoldRequests,
                     Qt::UniqueConnection);
    QObject::connect(ShowSeam::GetInstance(), &ShowSeam::ShowLoaded, protocol, &VexaProtocol::ReleaseRequests,
                     Qt::UniqueConnection);
    // Opens the socket on the active interface; later address changes and
    // settings saves open it again (ConnectSettingsServices).
    protocol->Start();
}

void ConnectHardwareServices()
{
    SysSettings* settings = SysSettings::GetInstance();
    Network* network = Network::GetInstance();
    QObject::connect(WingCtrl::GetInstance(), &WingCtrl::WingSerialsChanged, settings, &SysSettings::SetWingSerials,
                     Qt::UniqueConnection);
    // The interface comes back with the settings it had before the failure.
    static QMetaObject::Connection sNetwork;
    QObject::disconnect(sNetwork);
    sNetwork = QObject::connect(&gHwApi, &HwApi::ReconfigureNetwork, network, [network] {
        const T_NetParams params = network->Params();
        network->Reconfigure(params);
    });
}

void ConnectPagesToEngine()
{
    PageSeam::T_Pages pages;
    pages.currentPage = [] { return gGuiNavigator.CurrentPageId(); };
    pages.gotoPage = [](E_PageId id) { gGuiNavigator.GotoPage(id); };
    pages.goHome = [] { emit gGuiNavigator.GoHome(); };
    pages.goBack = [] { emit gGuiNavigator.GoBack(); };
    pages.showMsgBox = [](E_MsgKind kind, const QString& title, const QString& text) {
        return gGuiNavigator.ShowMsgBox(kind, title, text);
    };
    pages.updateMsgBox = [](const QString& title, const QString& text) {
        return gGuiNavigator.UpdateMsgBox(title, text);
    };
    PageSeam::Install(std::move(pages));
}

void ConnectShowToPages(MainFrame* frame)
{
    QPointer<MainFrame> window(frame);
    ShowSeam::T_Show show;
    show.displayName = [window] { return window ? gShowDisplayName : QString(); };
    show.showPath = [window](bool full) { return window ? window->CurrentShowPath(full) : QString(); };
    show.saveDefaultShow = [window](const QString& pin, QString* why) {
        if (!window)
            return Fail(why, QObject::tr("There is no show to save."));
        return window->SaveDefaultShow(pin, why);
    };
    ShowSeam::Install(std::move(show));
    static QMetaObject::Connection sLoading;
    static QMetaObject::Connection sLoaded;
    QObject::disconnect(sLoading);
    QObject::disconnect(sLoaded);
    sLoading = QObject::connect(frame, &MainFrame::ShowLoading, ShowSeam::GetInstance(), &ShowSeam::ShowLoading);
    sLoaded = QObject::connect(frame, &MainFrame::ShowLoaded, ShowSeam::GetInstance(), &ShowSeam::ShowLoaded);
    // A page left after a load must not commit what it held of the old show.
    QObject::connect(ShowSeam::GetInstance(), &ShowSeam::ShowLoading, &gGuiNavigator, &GuiNavigator::OnShowLoading,
                     Qt::UniqueConnection);
    QObject::connect(ShowSeam::GetInstance(), &ShowSeam::ShowLoaded, &gGuiNavigator, &GuiNavigator::OnShowLoaded,
                     Qt::UniqueConnection);
}

void ConnectLiveSceneToPatch()
{
    gPatchStore.SetLiveSceneSource([]() -> LiveSceneLink* { return GetLiveScene(); });
}

void ConnectUndoToPages()
{
    gGuiNavigator.SetUndoStack(&gUndoStack);
}

void ConnectSelectionToSurface()
{
    gSelection.Connect();
}

void ConnectTouchToWindow(MainFrame* frame)
{
    // The surface reports touches from its device thread: queued into the
    // GUI thread, where the window turns them into mouse events.
    QObject::connect(&gHwApi, &HwApi::TouchEvent, frame, &MainFrame::OnTouchEvent,
                     Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    QObject::connect(&gGuiNavigator, &GuiNavigator::NewPageDisplayed, frame, &MainFrame::OnPageChange,
                     Qt::UniqueConnection);
    QObject::connect(&gGuiNavigator, &GuiNavigator::TouchReleaseRequest, frame, &MainFrame::SendTouchRelease,
                     Qt::UniqueConnection);
}

void InstallStreaming()
{
    Network* network = Network::GetInstance();
    static ConsoleStreamingHost sHost(network->Params().Address);
    Streaming::InstallHost(&sHost);
    // Built in the GUI thread, it moves into the running engine thread, so
    // that its sockets (and the console's own Art-Net broadcasts, which come
    // back to them) never wake the GUI thread. When the engine thread ends
    // it hands Streaming back to the application's thread, where it is
    // destroyed at exit. Its timers stop first, in the thread that runs
    // them: a timer still running when its object moves is registered again
    // by an event queued to the new thread, and the application's thread,
    // ending, never takes it (Qt's copy of the timers is then lost).
    Streaming* streaming = Streaming::GetInstance();
    if (RtThread::GetInstance()->Thread()) {
        QObject::connect(
            RtThread::GetInstance(), &RtThread::Finishing, streaming,
            [streaming]() {
                for (QTimer* timer : streaming->findChildren<QTimer*>())
                    timer->stop();
                streaming->moveToThread(QCoreApplication::instance()->thread());
            },
            Qt::DirectConnection);
    }

    // The address first, in the GUI thread, then the restart that opens the
    // lines on it.
    QObject::connect(
        network, &Network::IpAddressChange, network, [](const T_NetParams& params) { sHost.SetAddress(params.Address); },
        Qt::UniqueConnection);
    QObject::connect(network, &Network::IpAddressChange, streaming, &Streaming::Restart, Qt::UniqueConnection);
    QObject::connect(Triggers::GetInstance(), &Triggers::SetPanicMode, streaming, &Streaming::OnSetPanicMode,
                     Qt::UniqueConnection);
    // The DMX-input override switch of the loaded show and of the streaming
    // page decides how far the final frame reaches (the connected boards
    // only). The final output keeps it in an atomic flag, so it is handed
    // over at once from whichever thread switches it.
    FinalOutput* output = FinalOutput::GetInstance();
    static QMetaObject::Connection sDmxOverride;
    QObject::disconnect(sDmxOverride);
    sDmxOverride = QObject::connect(
        streaming, &Streaming::DmxInOverrideEnable, output, [output](bool on) { output->OnDmxOverrideEnable(on); },
        Qt::DirectConnection);
    output->OnDmxOverrideEnable(streaming->DmxOverride());
    // First in every tick, before the merge: the network carries the
    // previous tick's final frame, at the tick's deadline.
    QObject::connect(RtThread::GetInstance(), &RtThread::RtTick, streaming, &Streaming::OnRtTick,
                     Qt::ConnectionType(Qt::UniqueConnection | Qt::DirectConnection));
    RtThread::GetInstance()->SetOutputQuery([] {
        const Streaming* output = Streaming::GetInstance();
        return output->IsArtNetOutActive() || output->IsSacnOutActive();
    });
}
