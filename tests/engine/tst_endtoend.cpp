#include "ArtNetPlugin.h"
#include "DmxViewWidget.h"
#include "FakeBoard.h"
#include "FinalOutput.h"
#include "FixtureFiles.h"
#include "FixtureLibrary.h"
#include "FreshIni.h"
#include "GuiNavigator.h"
#include "HwApi.h"
#include "MainFrame.h"
#include "OrvDevice.h"
#include "PatchRig.h"
#include "PatchStore.h"
#include "Paths.h"
#include "RtThread.h"
#include "ServiceWiring.h"
#include "SimDlg.h"
#include "Streaming.h"
#include "TestMain.h"
#include "Types.h"
#include "UndoStack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>

using namespace LinkProtocol;

// The console as it starts, end to end: its own start-up (the top-level
// window, offscreen) loads a show that patches a dimmer on channel 1 and an
// RGB par on channel 2, a surface board on a pseudo-terminal moves the live
// master and live fader 1, and the level comes back in the DMX the board
// receives and in the simulator's DMX cell of channel 1. The engine thread
// runs on its own clock here, so the checks wait (QTRY) a few ticks for it.
class EndToEndTest : public QObject
{
    Q_OBJECT

    FakeBoard* mBoard = nullptr;
    MainFrame* mConsole = nullptr;

    // Slot 1 of universe 1 in the last DMX message the board received.
    int BoardSlot1() const
    {
        const QByteArray payload = mBoard->Last(cCmdDmx).payload;
        return payload.size() > 2 ? int(quint8(payload.at(2))) : -1;
    }

    // The value the simulator's cell of channel 1 shows for the dimmer's
    // intensity (the last field of the hover text's first attribute line).
    static int CellIntensity()
    {
        SimDlg* sim = SimDlg::Instance();
        auto* cell = sim ? sim->findChild<DmxViewWidget*>(QStringLiteral("dmx01")) : nullptr;
        if (!cell)
            return -1;
        const QStringList lines = cell->HoverText().split(QLatin1Char('\n'));
        return lines.size() > 1 ? lines.at(1).split(QLatin1Char('\t')).last().trimmed().toInt() : -1;
    }

    static bool WriteShow(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write("[Patch]\n"
                   "Item0_Make=Acme\nItem0_Model=Dimmer\nItem0_Channel=0\nItem0_StartDmx=0\nItem0_EndDmx=0\n"
                   "Item0_Multi=\"0,\"\n"
                   "Item1_Make=Acme\nItem1_Model=Par\nItem1_Channel=1\nItem1_StartDmx=1\nItem1_EndDmx=4\n"
                   "Item1_Multi=\"1,\"\n"
                   "NumPatchItems=2\n");
        return file.flush();
    }

private slots:
    void initTestCase()
    {
        // The fixture library beside the program, as the build puts it.
        const QString library = PatchRig::MainLibraryPath();
        QVERIFY(QDir().mkpath(QFileInfo(library).path()));
        QVERIFY(FixtureFiles::MakeLibrary(
            library, QStringLiteral("INSERT INTO version VALUES('test');\n"
                                    "INSERT INTO fixtures VALUES(2,'Acme','Par'),(3,'Acme','Dimmer');\n"
                                    "INSERT INTO attributes (parent_id,name,channel,fine_chan,home,minval,maxval,"
                                    "virt_i) VALUES"
                                    "(2,'Intensity',1,-1,0,0,255,0),(2,'Red',2,-1,0,0,255,0),"
                                    "(2,'Green',3,-1,0,0,255,0),(2,'Blue',4,-1,0,0,255,0),"
                                    "(3,'Intensity',1,-1,0,0,255,0);\n")));
        FixtureLibrary::SetProgramFolder(QFileInfo(library).path());

        // The show the console loads at start-up.
        QVERIFY(QDir().mkpath(ShowsPath()));
        const QString show = ShowsPath() + QStringLiteral("twofixtures.kvt");
        QVERIFY(WriteShow(show));
        FreshSettings ini(IniFilePath());
        ini.setValue(QStringLiteral("Show/last_show"), show);
        ini.sync();
        gGuiNavigator.SetMessageResponder([](int, const QString&, const QString&) { return 2; });

        // As the program's main() does before it builds its window.
        RegisterSharedMetaTypes();
        WireProgram();
        mBoard = new FakeBoard;
        QVERIFY(mBoard->IsValid());
        mBoard->Plug();
        mConsole = new MainFrame;
        mConsole->show();
    }

    void cleanupTestCase()
    {
        delete mConsole;
        delete mBoard;
    }

    void liveFaderReachesTheBoardAndTheSimulator()
    {
        QTRY_COMPARE(gKz4.Status(), int(OrvDevice::eStatusConnected));
        QVERIFY(gPatchStore.IsPatched(0));
        QVERIFY(gPatchStore.IsPatched(1));
        SimDlg::Show(eSurface);
        QTRY_VERIFY(mBoard->Count(cCmdDmx) > 0);
        QCOMPARE(BoardSlot1(), 0);

        // HwApi fader ids: 1 the live master, 2 live fader 1.
        mBoard->MoveFader(1, 4095);
        mBoard->MoveFader(2, 4095);
        QTRY_COMPARE(BoardSlot1(), 255);
        QTRY_COMPARE(CellIntensity(), 255);

        mBoard->MoveFader(2, 0);
        QTRY_COMPARE(BoardSlot1(), 0);
        QTRY_COMPARE(CellIntensity(), 0);
    }

    // The streaming page's DMX-input override switch reaches the final
    // output as the console wires it: on, the frame holds only the surface's
    // universe (no wings here); off, all three again.
    void dmxInputOverrideSwitchCutsTheFinalFrame()
    {
        FinalOutput* output = FinalOutput::GetInstance();
        Streaming* streaming = Streaming::GetInstance();
        QTRY_COMPARE(output->GetDmx().size(), FinalOutput::cFrameSlots);
        streaming->SetDmxOverride(true);
        QTRY_COMPARE(output->GetDmx().size(), FinalOutput::cUniverseSlots);
        gUndoStack.undo();
        QTRY_COMPARE(output->GetDmx().size(), FinalOutput::cFrameSlots);
        gUndoStack.clear();
    }

    // Last: the network output lives in the engine thread that sends its
    // packets (its sockets wake that thread, not the GUI's), and goes back
    // to the application's thread, plugins and all, when the engine ends.
    void networkOutputFollowsTheEngineThread()
    {
        RtThread* engine = RtThread::GetInstance();
        QVERIFY(engine->IsRunning());
        Streaming* streaming = Streaming::GetInstance();
        QCOMPARE(streaming->thread(), engine->Thread());
        engine->Stop();
        QThread* application = QCoreApplication::instance()->thread();
        QCOMPARE(streaming->thread(), application);
        QVERIFY(streaming->ArtNet());
        QCOMPARE(streaming->ArtNet()->thread(), application);
    }
};

TESSRA_TEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
