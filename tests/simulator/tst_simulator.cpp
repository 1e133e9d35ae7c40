/*
 * Drives the surface and wing simulator windows with synthetic clicks, slider moves and emitted
 * HwApi signals, then checks the key events, fader positions, LED states, log lines and stored
 * settings that result. initTestCase writes settings before SimDlg::Show builds the windows, since
 * restoring happens during construction. The later slots share mSim, the two global wing windows
 * and gHwApi, and Qt Test runs them in declaration order, so several put faders, LEDs and window
 * visibility back for the next one. Slots with a _data twin run once per row of its table. The
 * last few build their own widgets and need none of the shared windows.
 */
#include "DmxViewWidget.h"
#include "HwApi.h"
#include "LiveWidget.h"
#include "LogWatch.h"
#include "ManualTimer.h"
#include "OneShotTimer.h"
#include "Paths.h"
#include "SimDlg.h"
#include "SimLedBtn.h"
#include "SimShared.h"
#include "SimTestUtil.h"
#include "SimWingDlg.h"
#include "TestMain.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>

// The surface and wing simulator windows against the real HwApi, without a
// board: key ids, the Shift hold, fader reports, mirror, clear and full,
// wing numbering and the settings file.
class SimulatorTest : public QObject
{
    Q_OBJECT

    SimDlg* mSim = nullptr;

    // findChild gives null when root has no slider of that name. mirror() relies on this to show
    // that wing 1 has no fdrLive40, so the helper must not assert.
    QSlider* Fader(QWidget* root, const QString& name)
    {
        auto* fader = root->findChild<QSlider*>(name);
        return fader;
    }

private slots:
    void initTestCase()
    {
        // Registers the compiled-in resources before a window is built. Qt needs this explicit
        // call when resources are linked in from a static library.
        Q_INIT_RESOURCE(tessra);
        // A stored surface fader and wing fader are restored and reported
        // while the windows are built, before either is shown.
        QDir().mkpath(DataPath());
        {
            // The block ends this QSettings before the windows are built, and its destructor
            // writes pending values out to the file.
            QSettings ini(SimShared::IniPath(), QSettings::IniFormat);
            // Stored fader numbers count from 0, so LiveFader3 is the fourth live fader, which has
            // HwApi id 2 + 3 = 5.
            ini.setValue(QStringLiteral("Simulator/LiveFader3"), 4095);
            // Wing faders are numbered from 0 across both wings. With 12 live faders per wing, 13
            // is the second one of wing 2, and its channel is 24 + 13 = 37 counted from 0.
            ini.setValue(QStringLiteral("SimWing2/LiveFader13"), 2048);
            ini.setValue(QStringLiteral("SimWing2/pos"), QPoint(30, 40));
        }
        // The spy has to exist before Show(), because the stored positions are reported while the
        // windows are being built.
        QSignalSpy liveMoves(&gHwApi, &HwApi::LiveFaderMove);
        SimDlg::Show(eSurface);
        mSim = SimDlg::Instance();
        QVERIFY(mSim);
        QVERIFY(mSim->isVisible());
        QCOMPARE(mSim->pos(), QPoint(400, 0));
        QCOMPARE(mSim->size(), QSize(815, 608));
        QCOMPARE(gHwApi.GetFaderPos(5), 65535); // surface live fader 4
        QVERIFY(gSimWing1 && gSimWing2);
        QVERIFY(!gSimWing1->isVisible());
        // Restoring may report other faders as well, so the recorded moves are searched for this
        // one rather than compared by position. The level expected is 2048 * 65535 / 4095 = 32775
        // in integer division.
        bool wingReported = false;
        for (const QList<QVariant>& move : liveMoves)
            wingReported |= move.at(0).toInt() == 37 && move.at(1).toInt() == 2048 * 65535 / 4095;
        QVERIFY(wingReported); // wing 2's live fader 2 (console channel 38)
        QCOMPARE(gSimWing2->pos(), QPoint(30, 40));
        // Without stored values both masters end at 0.
        QCOMPARE(Fader(mSim, "fdrLiveMaster")->value(), 0);
        QCOMPARE(gHwApi.GetFaderPos(1), 0);
    }

    // Live key n has id 19 + n and playback key n has id 99 + n. The ids of the function keys are
    // not contiguous: soft left is 6 and soft right is 8.
    void surfaceKeyIds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::newRow("NAV") << "btnNavigate" << 0;
        QTest::newRow("HELP") << "btnHelp" << 1;
        QTest::newRow("RECORD") << "btnRecord" << 2;
        QTest::newRow("PAGE") << "btnPage" << 3;
        QTest::newRow("UNDO") << "btnUndo" << 4;
        QTest::newRow("SELECT") << "btnSelect" << 5;
        QTest::newRow("soft left") << "btnSoftLeft" << 6;
        QTest::newRow("soft right") << "btnSoftRight" << 8;
        QTest::newRow("live 1") << "btnLive01" << 20;
        QTest::newRow("live 24") << "btnLive24" << 43;
        QTest::newRow("play 1") << "btnPlay01" << 100;
        QTest::newRow("play 10") << "btnPlay10" << 109;
    }

    void navKeyShowsTheHomeIcon()
    {
        auto* nav = mSim->findChild<QPushButton*>("btnNavigate");
        QVERIFY(nav);
        // A QIcon whose image cannot be loaded still exists but yields a null pixmap, so asking
        // for a pixmap proves that the image was found.
        QVERIFY(!nav->icon().pixmap(16, 16).isNull());
    }

    void surfaceKeyIds()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        // The log is made anew for each row, so the exact comparison sees just the two events of
        // this click.
        KeyLog log;
        ClickKey(mSim, name);
        QCOMPARE(log.lines, (QStringList{QStringLiteral("Down %1").arg(id), QStringLiteral("Up %1").arg(id)}));
    }

    // The masters take ids 0 and 1, live fader n has id n + 1 and playback fader n has id 49 + n.
    // Ids 26 to 49 are left to the live faders of the wings, as wingNumbering_data() shows.
    void surfaceFaderIds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::newRow("play master") << "fdrPlayMaster" << 0;
        QTest::newRow("live master") << "fdrLiveMaster" << 1;
        QTest::newRow("live 1") << "fdrLive01" << 2;
        QTest::newRow("live 24") << "fdrLive24" << 25;
        QTest::newRow("play 1") << "fdrPlay01" << 50;
        QTest::newRow("play 10") << "fdrPlay10" << 59;
    }

    // A fader reaches HwApi as a 12-bit position, scaled there to 16 bits.
    void surfaceFaderIds()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QSlider* fader = Fader(mSim, name);
        QVERIFY(fader);
        QCOMPARE(fader->maximum(), 4095);
        // 1000 * 65535 / 4095 truncates to 16003. QSlider emits valueChanged only on a real
        // change, so each step sets a value different from the one before. The last step leaves
        // the fader at 0 for the tests that follow.
        fader->setValue(1000);
        QCOMPARE(gHwApi.GetFaderPos(id), 1000 * 65535 / 4095);
        fader->setValue(4095);
        QCOMPARE(gHwApi.GetFaderPos(id), 65535);
        fader->setValue(0);
        QCOMPARE(gHwApi.GetFaderPos(id), 0);
    }

    // PAGE held with Shift, then a playback key: the way PAGE and a playback
    // key are pressed together on the surface.
    void shiftHoldsAKey()
    {
        KeyLog log;
        ClickKey(mSim, "btnPage", Qt::ShiftModifier);
        QCOMPARE(log.lines, QStringList{"Down 3"});
        ClickKey(mSim, "btnPage", Qt::ShiftModifier); // the held key itself: pressed again, stays down
        QCOMPARE(log.lines, (QStringList{"Down 3", "Down 3"}));
        ClickKey(mSim, "btnPlay03");
        // The Up of the held key comes last, after both events of the other key, so the two
        // presses overlap as a key combination would.
        QCOMPARE(log.lines, (QStringList{"Down 3", "Down 3", "Down 102", "Up 102", "Up 3"}));
        // Nothing may stay held at the end: a held key would add its Up to the log of the next
        // test that clicks.
        QCOMPARE(SimShared::HeldKey(), int(cNoKey));
    }

    void shiftWithOtherModifiersHoldsNothing_data()
    {
        // The column is a plain int, which Qt Test stores without a registered metatype. The test
        // converts it back to Qt::KeyboardModifiers.
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift+Ctrl") << int(Qt::ShiftModifier | Qt::ControlModifier);
        QTest::newRow("Shift+Alt") << int(Qt::ShiftModifier | Qt::AltModifier);
    }

    void shiftWithOtherModifiersHoldsNothing()
    {
        QFETCH(int, modifiers);
        KeyLog log;
        ClickKey(mSim, "btnSelect", Qt::KeyboardModifiers(modifiers));
        QCOMPARE(log.lines, (QStringList{"Down 5", "Up 5"}));
        QCOMPARE(SimShared::HeldKey(), int(cNoKey));
    }

    // The held key is one for all windows: held in wing 1, released by the
    // next click in wing 2; a Shift-click while a key is held does not hold.
    void heldKeyIsSharedByTheWings()
    {
        KeyLog log;
        ClickKey(gSimWing1, "btnPageW", Qt::ShiftModifier);
        ClickKey(gSimWing2, "btnLive40", Qt::ShiftModifier);
        // 201 is the PAGE key of wing 1 and 59 is live key 40 (19 + 40). Although clicked with
        // Shift, 59 gets its own Up at once, and the held 201 is released after it.
        QCOMPARE(log.lines, (QStringList{"Down 201", "Down 59", "Up 59", "Up 201"}));
        QCOMPARE(SimShared::HeldKey(), int(cNoKey));
    }

    void viewKeyFollowsTheMouse()
    {
        KeyLog log;
        auto* view = gSimWing2->findChild<QPushButton*>("btnViewW");
        // Press and release are sent separately to show that Down is reported at the press itself,
        // not when the click is complete.
        QTest::mousePress(view, Qt::LeftButton);
        QCOMPARE(log.lines, QStringList{"Down 202"});
        QTest::mouseRelease(view, Qt::LeftButton);
        QCOMPARE(log.lines, (QStringList{"Down 202", "Up 202"}));
    }

    // Widget names in the wings carry console-wide numbers, and the ids continue the surface's
    // rules. Live key 48 is 19 + 48 = 67, playback key 21 is 99 + 21 = 120, live fader 48 is 48 +
    // 1 = 49 and playback fader 21 is 49 + 21 = 70. VIEW and PAGE have a separate pair of ids per
    // wing.
    void wingNumbering_data()
    {
        QTest::addColumn<int>("wing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::newRow("w1 live key 1") << 1 << "btnLive25" << 44;
        QTest::newRow("w1 live key 12") << 1 << "btnLive36" << 55;
        QTest::newRow("w1 play key 1") << 1 << "btnPlay11" << 110;
        QTest::newRow("w1 play key 10") << 1 << "btnPlay20" << 119;
        QTest::newRow("w1 live fader 1") << 1 << "fdrLive25" << 26;
        QTest::newRow("w1 play fader 10") << 1 << "fdrPlay20" << 69;
        QTest::newRow("w1 view") << 1 << "btnViewW" << 200;
        QTest::newRow("w1 page") << 1 << "btnPageW" << 201;
        QTest::newRow("w2 live key 1") << 2 << "btnLive37" << 56;
        QTest::newRow("w2 live key 12") << 2 << "btnLive48" << 67;
        QTest::newRow("w2 play key 1") << 2 << "btnPlay21" << 120;
        QTest::newRow("w2 play key 10") << 2 << "btnPlay30" << 129;
        QTest::newRow("w2 live fader 12") << 2 << "fdrLive48" << 49;
        QTest::newRow("w2 play fader 1") << 2 << "fdrPlay21" << 70;
        QTest::newRow("w2 view") << 2 << "btnViewW" << 202;
        QTest::newRow("w2 page") << 2 << "btnPageW" << 203;
    }

    void wingNumbering()
    {
        QFETCH(int, wing);
        QFETCH(QString, name);
        QFETCH(int, id);
        SimWingDlg* window = wing == 1 ? gSimWing1 : gSimWing2;
        // The rows mix keys and faders, so the lookup uses their common base QObject and reads the
        // id as a property.
        QObject* widget = window->findChild<QObject*>(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->property("id").toInt(), id);
    }

    void wingWindows()
    {
        QCOMPARE(gSimWing1->windowTitle(), QStringLiteral("Tessra Wing 1 Simulator"));
        QCOMPARE(gSimWing2->windowTitle(), QStringLiteral("Tessra Wing 2 Simulator"));
        QCOMPARE(gSimWing1->size(), QSize(420, 608));
        // Label names count within one wing while their text shows the console number: the first
        // live label of wing 2 reads 24 + 12 + 1 = 37.
        QCOMPARE(gSimWing2->findChild<QLabel*>("lblLive01")->text(), QStringLiteral("37"));
        QCOMPARE(gSimWing2->findChild<QLabel*>("lblLive12")->text(), QStringLiteral("48"));
        QCOMPARE(gSimWing2->findChild<QLabel*>("lblPlay01")->text(), QStringLiteral("21"));
        QCOMPARE(gSimWing1->findChild<QLabel*>("lblPlay10")->text(), QStringLiteral("20"));
        // Channels count from 0, so the cell named dmx25 holds channel 24.
        QCOMPARE(gSimWing1->findChild<DmxViewWidget*>("dmx25")->Channel(), BYTE(24));
        QCOMPARE(gSimWing2->findChild<DmxViewWidget*>("dmx36")->Channel(), BYTE(47));

        SimWingDlg* first = gSimWing1;
        mSim->hide();
        SimDlg::Show(eSurface);
        QCOMPARE(gSimWing1, first); // made once, not again at every show

        // Wing 2's button while wing 1 is away toggles the wing-1 window.
        auto* wing2Button = mSim->findChild<QPushButton*>("btnWing2");
        QTest::mouseClick(wing2Button, Qt::LeftButton);
        QVERIFY(gSimWing1->isVisible());
        QVERIFY(!gSimWing2->isVisible());
        // The object name follows the visibility of the window: Wing1Sim while shown,
        // DisconnectedWingSim once hidden again below.
        QCOMPARE(gSimWing1->objectName(), QStringLiteral("Wing1Sim"));
        auto* tile = gSimWing1->findChild<LiveWidget*>("live01");
        QCOMPARE(tile->Index(), BYTE(24));
        QCOMPARE(tile->geometry(), QRect(12, 4, 32, 32));
        QTest::mouseClick(mSim->findChild<QPushButton*>("btnWing1"), Qt::LeftButton);
        QVERIFY(!gSimWing1->isVisible());
        QCOMPARE(gSimWing1->objectName(), QStringLiteral("DisconnectedWingSim"));
        SimDlg::Show(eWing2);
        QVERIFY(gSimWing2->isVisible());
        gSimWing2->hide();
    }

    // A level HwApi reports moves the fader with that id; a channel outside
    // the window moves nothing.
    void mirror()
    {
        // OnFaderMove takes a fader id and a 12-bit position. The move signals emitted below carry
        // a channel or playback index counted from 0 and a 16-bit level instead, so live fader 5
        // is id 6 here and index 4 there.
        gHwApi.OnFaderMove(6, 3000); // surface live fader 5
        QCOMPARE(Fader(mSim, "fdrLive05")->value(), 3000);
        emit gHwApi.LiveFaderMove(4, 65535);
        QCOMPARE(Fader(mSim, "fdrLive05")->value(), 4095);
        emit gHwApi.PlayFaderMove(2, 0);
        QCOMPARE(Fader(mSim, "fdrPlay03")->value(), 0);
        // Scaled back to 12 bits, 32768 * 4095 / 65535 is about 2047.53. The expected 2048 means
        // that this direction must not simply truncate.
        emit gHwApi.LiveFaderMove(39, 32768); // channel 40: wing 2 only
        QCOMPARE(Fader(gSimWing1, "fdrLive40"), nullptr);
        QCOMPARE(Fader(gSimWing2, "fdrLive40")->value(), 2048);
        // Channel 40 is the fourth live fader of wing 2, and fdrLive28 is the fourth of wing 1. It
        // must stay at 0, which shows that the channel is not taken as a position within whichever
        // wing receives it.
        QCOMPARE(Fader(gSimWing1, "fdrLive28")->value(), 0);
        emit gHwApi.LiveFaderMove(39, 0);
    }

    void clearAndFullButtons()
    {
        auto click = [this](const char* name) {
            QTest::mouseClick(mSim->findChild<QPushButton*>(name), Qt::LeftButton);
        };
        // These values differ from both 0 and full, so a button that moves a fader outside its own
        // group shows up in the checks below.
        Fader(mSim, "fdrLiveMaster")->setValue(2000);
        Fader(mSim, "fdrPlay02")->setValue(500);
        Fader(gSimWing2, "fdrPlay25")->setValue(600);
        click("btnSetLiveToFull");
        // Ids 2 to 25 are the 24 live faders of the surface. The wing faders are checked through
        // their sliders instead.
        for (int id = 2; id <= 25; ++id)
            QCOMPARE(gHwApi.GetFaderPos(id), 65535);
        const QList<QSlider*> wingFaders = gSimWing1->findChild<QWidget*>("frmLive")->findChildren<QSlider*>() +
                                           gSimWing2->findChild<QWidget*>("frmLive")->findChildren<QSlider*>();
        for (QSlider* fader : wingFaders)
            QCOMPARE(fader->value(), 4095);
        QCOMPARE(Fader(mSim, "fdrPlay02")->value(), 500);

        click("btnResetLive");
        for (int id = 2; id <= 25; ++id)
            QCOMPARE(gHwApi.GetFaderPos(id), 0);
        for (QSlider* fader : wingFaders)
            QCOMPARE(fader->value(), 0);
        QCOMPARE(Fader(mSim, "fdrPlay02")->value(), 500);

        click("btnResetPlay");
        // Id 51 is playback fader 2 (49 + 2), which had stayed at 500 through both live buttons.
        QCOMPARE(gHwApi.GetFaderPos(51), 0);
        QCOMPARE(Fader(gSimWing2, "fdrPlay25")->value(), 0);
        QCOMPARE(Fader(mSim, "fdrLiveMaster")->value(), 2000); // the masters stay
    }

    // LED numbers are separate from key ids. Live key n has LED n - 1 and playback key n has LED
    // 47 + n, so live 24 is 23 and playback 10 is 57. LED 24 already belongs to the first live key
    // of wing 1.
    void ledButtons_data()
    {
        QTest::addColumn<int>("led");
        QTest::addColumn<QString>("surfaceKey");
        QTest::newRow("live 1") << 0 << "btnLive01";
        QTest::newRow("live 24") << 23 << "btnLive24";
        QTest::newRow("play 10") << 57 << "btnPlay10";
        QTest::newRow("select") << 78 << "btnSelect";
        QTest::newRow("record") << 79 << "btnRecord";
        QTest::newRow("page") << 80 << "";
        QTest::newRow("nav") << 81 << "";
        QTest::newRow("undo") << 82 << "btnUndo";
        QTest::newRow("help") << 83 << "btnHelp";
        QTest::newRow("wing live") << 24 << "";
    }

    void ledButtons()
    {
        QFETCH(int, led);
        QFETCH(QString, surfaceKey);
        SimLedBtn* button = mSim->LedButton(led);
        // A null button is compared as an empty QString, so a LED without a button in this window
        // goes through the same check.
        QCOMPARE(button ? button->objectName() : QString(), surfaceKey);
    }

    // The surface's LED rules carry on into the wings: live key 48 is LED 47 and playback key 21
    // is LED 47 + 21 = 68. The PAGE and VIEW LEDs have numbers of their own in each wing.
    void wingLedButtons_data()
    {
        QTest::addColumn<int>("wing");
        QTest::addColumn<int>("led");
        QTest::addColumn<QString>("key");
        QTest::newRow("w1 live 1") << 1 << 24 << "btnLive25";
        QTest::newRow("w1 play 10") << 1 << 67 << "btnPlay20";
        QTest::newRow("w1 page") << 1 << 84 << "btnPageW";
        QTest::newRow("w1 view") << 1 << 85 << "btnViewW";
        QTest::newRow("w2 live 12") << 2 << 47 << "btnLive48";
        QTest::newRow("w2 play 1") << 2 << 68 << "btnPlay21";
        QTest::newRow("w2 view") << 2 << 90 << "btnViewW";
        QTest::newRow("surface led") << 1 << 3 << "";
    }

    void wingLedButtons()
    {
        QFETCH(int, wing);
        QFETCH(int, led);
        QFETCH(QString, key);
        SimLedBtn* button = (wing == 1 ? gSimWing1 : gSimWing2)->LedButton(led);
        QCOMPARE(button ? button->objectName() : QString(), key);
    }

    // Settings are written only while a window is visible, and only by a
    // power failure (the surface) or the close button (a wing).
    void settingsFile()
    {
        Fader(mSim, "fdrLive02")->setValue(1234);
        mSim->hide();
        // SaveIni() is called directly on the hidden window to show that it then leaves the file
        // alone. fdrLive02 is stored as LiveFader1 because the keys count from 0.
        mSim->SaveIni();
        QSettings before(SimShared::IniPath(), QSettings::IniFormat);
        QVERIFY(before.value("Simulator/LiveFader1").toInt() != 1234);
        SimDlg::Show(eSurface);
        QCOMPARE(Fader(mSim, "fdrLive02")->value(), 1234); // kept while hidden
        emit gHwApi.PowerFail();
        QSettings after(SimShared::IniPath(), QSettings::IniFormat);
        QCOMPARE(after.value("Simulator/LiveFader1").toInt(), 1234);
        QCOMPARE(after.value("Simulator/pos").toPoint(), mSim->pos());

        SimDlg::Show(eWing2);
        Fader(gSimWing2, "fdrPlay22")->setValue(777);
        gSimWing2->close();
        QVERIFY(!gSimWing2->isVisible());
        QSettings wing(SimShared::IniPath(), QSettings::IniFormat);
        // Playback fader 22 is the twelfth on the wings, after the ten of the surface, hence 22 -
        // 10 - 1 = 11.
        QCOMPARE(wing.value("SimWing2/PlayFader11").toInt(), 777);
        // Both faders go back to 0 so that later tests do not start from these values.
        Fader(mSim, "fdrLive02")->setValue(0);
        Fader(gSimWing2, "fdrPlay22")->setValue(0);
    }

    // The contact buttons reach the triggers: pressed in is closed.
    void contactButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("contact");
        QTest::newRow("contact 1") << "btnContact1" << 1;
        QTest::newRow("contact 2") << "btnContact2" << 2;
        QTest::newRow("contact 3") << "btnContact3" << 3;
    }

    void contactButtons()
    {
        QFETCH(QString, name);
        QFETCH(int, contact);
        LogWatch log;
        auto* button = mSim->findChild<QPushButton*>(name);
        // The button toggles: the first click presses it in and the second lets it out, which also
        // leaves the contact open for the next row.
        button->click();
        button->click();
        const QStringList lines = log.Matching("[Triggers] GPI contact");
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith(QStringLiteral("[Triggers] GPI contact %1 - Closed").arg(contact)));
        QVERIFY(lines[1].endsWith(QStringLiteral("[Triggers] GPI contact %1 - Opened").arg(contact)));
    }

    // The key LEDs follow HwApi's LEDs at the next refresh; PAGE and NAV
    // have no LED here.
    void ledsFollowHwApi()
    {
        // Wing 2 has to be visible here, since a window refreshes while it is shown.
        SimDlg::Show(eWing2);
        gHwApi.SetLed(eLedRecord, true);
        gHwApi.SetLed(E_Leds(2), true); // live key 3
        gHwApi.SetLed(eLedPage, true);
        gHwApi.SetLed(E_Leds(69), true); // wing 2 playback key 2
        gHwApi.SetLed(eLedWing2View, true);
        auto* record = mSim->findChild<SimLedBtn*>("btnRecord");
        // SetLed alone does not change the window. The button takes the new state at the next
        // Refresh().
        QVERIFY(!record->getLedState());
        // Both windows refresh while shown; one turn of each.
        QVERIFY(mSim->IsRefreshing());
        QVERIFY(gSimWing2->IsRefreshing());
        // Refresh() is called by hand so that the test need not wait for the windows' own refresh.
        mSim->Refresh();
        gSimWing2->Refresh();
        QVERIFY(record->getLedState());
        QVERIFY(mSim->findChild<SimLedBtn*>("btnLive03")->getLedState());
        QVERIFY(!mSim->findChild<SimLedBtn*>("btnPage")->getLedState());
        QVERIFY(gSimWing2->findChild<SimLedBtn*>("btnPlay22")->getLedState());
        QVERIFY(gSimWing2->findChild<SimLedBtn*>("btnViewW")->getLedState());
        gHwApi.SetLed(eLedRecord, false);
        mSim->Refresh();
        QVERIFY(!record->getLedState());
        // gHwApi outlives this test, so the remaining LEDs are switched off again. RECORD was
        // already cleared above.
        for (int led : {2, 69, int(eLedPage), int(eLedWing2View)})
            gHwApi.SetLed(E_Leds(led), false);
        gSimWing2->hide();
    }

    void ledButtonState()
    {
        SimLedBtn button;
        QVERIFY(!button.getLedState());
        button.setLedState(true);
        QVERIFY(button.getLedState());
        button.resize(40, 30);
        const QImage image = button.grab().toImage();
        // The same pixel is read lit and unlit: it must be pure red in the first case and must not
        // be in the second.
        QCOMPARE(image.pixelColor(7, 8), QColor(Qt::red));
        button.setLedState(false);
        QVERIFY(button.grab().toImage().pixelColor(7, 8) != QColor(Qt::red));
    }

    // A cell wider than 255 px draws one pixel per step instead of dividing
    // by zero; a 32-px cell draws one pixel per 7 steps.
    void dmxBarScale()
    {
        // The step is 255 / cell width in integer division, and at least 1. For 32 px it is 7, so
        // 255 gives 36 and 7 gives 1. For 300 px the division gives 0, the step becomes 1 and 200
        // stays 200.
        QCOMPARE(DmxViewWidget::BarHeight(255, 32), 36);
        QCOMPARE(DmxViewWidget::BarHeight(7, 32), 1);
        QCOMPARE(DmxViewWidget::BarHeight(200, 300), 200);
        DmxViewWidget cell;
        cell.SetChannel(3);
        QVERIFY(DmxViewWidget::HoverLabel());
        QVERIFY(!DmxViewWidget::HoverLabel()->isVisible());
        QCOMPARE(cell.HoverText(), QString()); // unpatched
        // A cell without a channel draws nothing over its background.
        DmxViewWidget none;
        QCOMPARE(none.Channel(), BYTE(255));
        none.resize(32, 34);
        const QImage image = none.grab().toImage();
        // The corner pixel serves as the reference for the background, and the loops then require
        // the whole image to match it.
        const QColor background = image.pixelColor(0, 0);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixelColor(x, y), background);
        }
    }

    void rigTile()
    {
        // The level is rounded to whole percent, and 100 is written as FL: 0.994 gives 99, while
        // 0.995 rounds up to 100 and shows FL.
        QCOMPARE(LiveWidget::LevelText(3, 0.0), QStringLiteral("3@0"));
        QCOMPARE(LiveWidget::LevelText(3, 0.994), QStringLiteral("3@99"));
        QCOMPARE(LiveWidget::LevelText(3, 0.995), QStringLiteral("3@FL"));
        // A dark colour is brightened until its strongest component reaches 255, so green 64
        // becomes 255. A colour that already has a component at 255 is left unchanged.
        QCOMPARE(LiveWidget::OutlineColour(QColor(0, 64, 0)), QColor(0, 255, 0));
        QCOMPARE(LiveWidget::OutlineColour(QColor(255, 0, 10)), QColor(255, 0, 10));

        // The frame is declared before the tile, so the tile is destroyed first. In the other
        // order the frame would delete its child, which lives on the stack.
        QWidget frame;
        frame.resize(800, 258);
        LiveWidget tile(&frame);
        tile.SetIndex(25);
        // Index 25 counts from 0 in rows of 12: 25 = 2 * 12 + 1 puts the tile in row 2, column 1,
        // at x = 75 and y = 135.
        QCOMPARE(tile.geometry(), QRect(1 * 67 + 8, 2 * 65 + 5, 44, 58));
        QCOMPARE(tile.LongPressTimer()->Interval(), LiveWidget::cLongPressMs);
        auto* longPress = new ManualTimer(LiveWidget::cLongPressMs);
        // The manual timer replaces the tile's own, so the test decides when the long press runs
        // out instead of waiting for it.
        tile.SetLongPressTimer(longPress);
        QSignalSpy edit(&tile, &LiveWidget::startEditMode);
        QTest::mousePress(&tile, Qt::LeftButton);
        QVERIFY(longPress->IsActive());
        QTest::mouseRelease(&tile, Qt::LeftButton);
        QVERIFY(!longPress->Expire()); // released early: the time never runs out
        QCOMPARE(edit.count(), 0);
        QTest::mousePress(&tile, Qt::LeftButton);
        QVERIFY(longPress->Expire());
        QCOMPARE(edit.count(), 1);
        QTest::mouseRelease(&tile, Qt::LeftButton);

        tile.SetEditMode(true);
        QTest::mousePress(&tile, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseMove(&tile, QPoint(-500, -500));
        // This event is built by hand so that it states the left button as held and reaches the
        // tile directly, wherever the real cursor is.
        QMouseEvent move(QEvent::MouseMove, QPointF(-500, -500), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&tile, &move);
        // A drag far past the corner stops at (2, 2), so the tile stays inside its frame.
        QCOMPARE(tile.pos(), QPoint(2, 2));
        QMouseEvent far(QEvent::MouseMove, QPointF(2000, 2000), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&tile, &far);
        // Right and bottom keep a margin of 4 beyond the tile's own 44 by 58 size: 800 - 4 - 44 =
        // 752 and 258 - 4 - 58 = 196.
        QCOMPARE(tile.pos(), QPoint(800 - 4 - 44, 258 - 4 - 58));
    }
};

// The class has Q_OBJECT but is defined in a .cpp file, so the moc output has to be included
// below, after the class definition.
TESSRA_TEST_MAIN(SimulatorTest)
#include "tst_simulator.moc"
