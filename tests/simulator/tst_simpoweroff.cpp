#include "HostJournal.h"
#include "HwApi.h"
#include "MainFrame.h"
#include "ManualTimer.h"
#include "OrvDevice.h"
#include "Paths.h"
#include "Show.h"
#include "SimDlg.h"
#include "SimShared.h"
#include "SimWingDlg.h"
#include "TestMain.h"
#include "UndoStack.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>

// The console window's simulator key, then Power Off in the simulator: a
// power failure as the supply would report it (the show's power-fail save
// included), then the console window goes and the simulator is disabled. Nothing on the
// host is touched: host actions are only recorded, and the program runs on.
class SimPowerOffTest : public QObject
{
    Q_OBJECT

    MainFrame* mConsole = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(ShowsPath()));
        mConsole = new MainFrame;
        mConsole->show();
    }

    void cleanupTestCase()
    {
        delete mConsole;
        // The console's end stops every device thread, searching ones too.
        QVERIFY(!gKz4.isRunning());
        QVERIFY(!gWingA.isRunning());
        QVERIFY(!gWingB.isRunning());
    }

    void consoleKeyOpensTheSimulator()
    {
        QAction* simulator = nullptr;
        const QList<QAction*> actions = mConsole->actions();
        for (QAction* action : actions) {
            if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_S))
                simulator = action;
        }
        QVERIFY(simulator);
        QVERIFY(!SimDlg::Instance());
        simulator->trigger();
        QVERIFY(SimDlg::Instance());
        QVERIFY(SimDlg::Instance()->isVisible());
        SimDlg* first = SimDlg::Instance();
        simulator->trigger();
        QCOMPARE(SimDlg::Instance(), first); // one window for the program
    }

    void powerOff()
    {
        QWidget& console = *mConsole;
        SimDlg* sim = SimDlg::Instance();
        SimDlg::Show(eWing1);
        sim->findChild<QSlider*>("fdrPlay04")->setValue(2222);
        HostJournal::Instance().Clear();

        // An unsaved edit of the (unnamed) show the console started with.
        QVERIFY(mConsole->CurrentShow());
        auto* edit = new QUndoCommand;
        edit->setText(QStringLiteral("Edit"));
        gUndoStack.push(edit);

        auto* reboot = new ManualTimer(1000);
        sim->SetRebootTimer(reboot);
        QSignalSpy powerFail(&gHwApi, &HwApi::PowerFail);
        auto* button = sim->findChild<QPushButton*>("btnPowerOff");
        QCOMPARE(button->shortcut(), QKeySequence(Qt::Key_P));
        button->click();
        QCOMPARE(powerFail.count(), 1);
        QVERIFY(!console.isVisible());
        QVERIFY(sim->isVisible());
        QVERIFY(!sim->isEnabled());
        QVERIFY(!gSimWing1->isVisible());
        QVERIFY(sim->findChild<QLabel*>("lblPowerOff")->isVisible());
        QVERIFY(sim->windowTitle().contains(QStringLiteral("powered off")));
        QSettings ini(SimShared::IniPath(), QSettings::IniFormat);
        QCOMPARE(ini.value("Simulator/PlayFader3").toInt(), 2222);
        QCOMPARE(ini.value("SimWing1/pos").toPoint(), gSimWing1->pos());
        // The show's power-fail save, as on the board: the copy whole, the
        // card's unmount only recorded.
        const QString copy = Show::UnNamedShowPath();
        QVERIFY(QFile::exists(copy));
        QVERIFY(!Show::IsSuspectFile(copy, QFileInfo(copy).size()));
        const QList<T_HostRequest> mounts = HostJournal::Instance().Entries(E_HostAction::Mount);
        QCOMPARE(mounts.size(), 1);
        QCOMPARE(mounts.first().Describe(), QStringLiteral("mount run umount /dev/mmcblk0p1"));
        QVERIFY(!gHwApi.mAllLedsOff);

        // The reboot follows a second later, only recorded here.
        QCOMPARE(reboot->Interval(), 1000);
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::Reboot).size(), 0);
        QVERIFY(reboot->Expire());
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::Reboot).size(), 1);
        // A second request does nothing more: no power failure, no reboot.
        sim->OnPowerOff();
        QCOMPARE(powerFail.count(), 1);
        QCOMPARE(reboot->Starts(), 1);
        QVERIFY(!reboot->IsActive());
        delete sim;
    }
};

TESSRA_TEST_MAIN(SimPowerOffTest)
#include "tst_simpoweroff.moc"
