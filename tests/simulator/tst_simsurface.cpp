#include "FakeBoard.h"
#include "HwApi.h"
#include "OrvDevice.h"
#include "SimDlg.h"
#include "SimTestUtil.h"
#include "TestMain.h"

#include <QSlider>

// The surface simulator beside a real surface (a fake board on a
// pseudo-terminal): its faders are greyed, send nothing and follow the
// board's faders; its keys keep working; when the board goes away the
// faders are free again.
class SimSurfaceTest : public QObject
{
    Q_OBJECT

private slots:
    void faderFollowTheConnectedSurface()
    {
        FakeBoard board;
        QVERIFY(board.IsValid());
        gHwApi.Init();
        SimDlg::Show(eSurface);
        SimDlg* sim = SimDlg::Instance();
        auto* fader = sim->findChild<QSlider*>("fdrLive01");
        auto* master = sim->findChild<QSlider*>("fdrLiveMaster");
        QVERIFY(fader->isEnabled());

        board.Plug();
        QTRY_COMPARE(gKz4.Status(), int(OrvDevice::eStatusConnected));
        QTRY_VERIFY(!fader->isEnabled());
        QVERIFY(!master->isEnabled());

        // The window's own move is dropped while the board owns the faders.
        QTRY_COMPARE(gHwApi.GetFaderPos(2), 0);
        fader->setValue(3000);
        QVERIFY(sim->IsRefreshing());
        sim->Refresh(); // the refresh reports every fader again
        QCOMPARE(gHwApi.GetFaderPos(2), 0);

        // The board's move reaches HwApi and the window's fader follows it.
        board.MoveFader(2, 2048);
        QTRY_COMPARE(gHwApi.GetFaderPos(2), 2048 * 65535 / 4095);
        QTRY_COMPARE(fader->value(), 2048);

        KeyLog log;
        ClickKey(sim, "btnUndo");
        QCOMPARE(log.lines, (QStringList{"Down 4", "Up 4"}));

        board.Unplug();
        QTRY_VERIFY(fader->isEnabled());
        fader->setValue(1000);
        QTRY_COMPARE(gHwApi.GetFaderPos(2), 1000 * 65535 / 4095);
        gHwApi.Close();
        delete sim;
    }
};

TESSRA_TEST_MAIN(SimSurfaceTest)
#include "tst_simsurface.moc"
