/*
 * Drives the global gHwApi by calling its input methods directly and checks what comes out as Qt
 * signals, return values and flags. Fake wings stand in for the hardware, and a test connects them
 * to slot 0 or 1 when the result depends on a wing being there. Because gHwApi lives on from test
 * to test, init() disconnects the wings and puts the faders back to their unknown state before
 * each data row. Table-driven tests take their rows from the matching _data slot.
 */
#include "FakeWings.h"
#include "HwApi.h"
#include "MessageLog.h"
#include "OrvDevice.h"
#include "Platform.h"
#include "TestMain.h"

#include <QFile>
#include <QSignalSpy>

// The input side of HwApi: key ids to signals, fader scaling and reporting
// rules, the fader position queries.
class HwApiTest : public QObject
{
    Q_OBJECT

private:
    // The power counts as good again after 25 checks of the 40 ms timer: a
    // second on a quiet machine, several on a busy one whose timers come
    // late; only a timer that stopped takes this long.
    static constexpr int cGoodAgainMs = 30000;

    // Names of the signals a spy list caught, in emission order.
    struct Recorder
    {
        // Attaches one spy to each signal that the source's own class declares, so a test can also
        // prove that nothing else was emitted. The source must outlive the scope in which
        // emissions are to be caught.
        explicit Recorder(QObject* source)
        {
            const QMetaObject* meta = source->metaObject();
            // Starting at methodOffset() leaves out the signals inherited from QObject, such as
            // destroyed().
            for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
                const QMetaMethod method = meta->method(i);
                if (method.methodType() != QMetaMethod::Signal)
                    continue;
                // The leading "2" is the code that Qt's SIGNAL() macro puts before a signature;
                // QSignalSpy rejects a bare signature. The spy has no parent, so the list owns it
                // and the destructor deletes it. A copied Recorder would therefore delete the same
                // spies twice.
                auto* spy = new QSignalSpy(source, QByteArray("2") + method.methodSignature());
                spies.append(qMakePair(QString::fromLatin1(method.name()), spy));
            }
        }
        ~Recorder() { qDeleteAll(Spies()); }
        static QString Text(const QVariant& arg)
        {
            if (arg.userType() == QMetaType::Bool)
                return arg.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            // The enum is known to the meta type system only by its name, so its value is read
            // straight from the variant's storage as an int rather than through a conversion.
            if (arg.userType() == QMetaType::type("E_DeviceType"))
                return QString::number(*static_cast<const int*>(arg.constData()));
            return QString::number(arg.toInt());
        }
        QList<QSignalSpy*> Spies() const
        {
            QList<QSignalSpy*> all;
            for (const auto& pair : spies)
                all << pair.second;
            return all;
        }
        // "Name(arg,arg)" for every emission, grouped by signal.
        QStringList Emitted() const
        {
            QStringList out;
            for (const auto& pair : spies) {
                for (const QList<QVariant>& args : *pair.second) {
                    QStringList values;
                    for (const QVariant& arg : args)
                        values << Text(arg);
                    out << pair.first + QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
                }
            }
            // Sorting makes the result independent of the order in which the signals are declared
            // or emitted. Expected lists must therefore be written in sorted order, for instance
            // "BtnDown(0)" before "NavBtnDown()". The order of emission needs a test of its own,
            // keySignalComesBeforeBtnDown().
            out.sort();
            return out;
        }
        QList<QPair<QString, QSignalSpy*>> spies;
    };

private slots:
    // ResetFaders() also clears the held state of the NAV key, so a key left down by one test does
    // not leak into the next.
    void init()
    {
        WingCtrlTest::Reset();
        gHwApi.ResetFaders();
    }
    void cleanup() { WingCtrlTest::Reset(); }

    void keysBecomeSignals_data()
    {
        QTest::addColumn<int>("wings");  // wing slots connected: 0 none, 1 slot 0, 2 both
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("down");
        QTest::addColumn<QStringList>("up");
        QTest::newRow("NAV") << 0 << 0 << QStringList{"BtnDown(0)", "NavBtnDown()"}
                             << QStringList{"BtnUp(0)", "NavBtnUp()"};
        QTest::newRow("HELP") << 0 << 1 << QStringList{"BtnDown(1)"} << QStringList{"BtnUp(1)"};
        QTest::newRow("RECORD") << 0 << 2 << QStringList{"BtnDown(2)", "RecordBtnDown()"}
                                << QStringList{"BtnUp(2)", "RecordBtnUp()"};
        QTest::newRow("PAGE") << 0 << 3 << QStringList{"BtnDown(3)", "PageBtnDown(0)"}
                              << QStringList{"BtnUp(3)", "PageBtnUp(0)"};
        QTest::newRow("UNDO") << 0 << 4 << QStringList{"BtnDown(4)", "UndoBtnDown()"}
                              << QStringList{"BtnUp(4)", "UndoBtnUp()"};
        QTest::newRow("SELECT") << 0 << 5 << QStringList{"BtnDown(5)", "SelectBtnDown()"}
                                << QStringList{"BtnUp(5)", "SelectBtnUp()"};
        QTest::newRow("soft left") << 0 << 6 << QStringList{"BtnDown(6)", "SoftBtnDown(0)"}
                                   << QStringList{"BtnUp(6)", "SoftBtnUp(0)"};
        QTest::newRow("soft middle") << 0 << 7 << QStringList{"BtnDown(7)", "SoftBtnDown(1)"}
                                     << QStringList{"BtnUp(7)", "SoftBtnUp(1)"};
        QTest::newRow("soft right") << 0 << 8 << QStringList{"BtnDown(8)", "SoftBtnDown(2)"}
                                    << QStringList{"BtnUp(8)", "SoftBtnUp(2)"};
        // Live keys start at id 20 and the signal carries the id less 20: 43 gives 23, and 67
        // further down gives 47. Playback keys work the same way from 100, so 129 gives 29.
        QTest::newRow("live 0") << 0 << 20 << QStringList{"BtnDown(20)", "LiveBtnDown(0)"}
                                << QStringList{"BtnUp(20)", "LiveBtnUp(0)"};
        QTest::newRow("live 23") << 0 << 43 << QStringList{"BtnDown(43)", "LiveBtnDown(23)"}
                                 << QStringList{"BtnUp(43)", "LiveBtnUp(23)"};
        // A press on a wing key without its wing yields only the plain BtnDown, but the release
        // still yields both signals. A key held while its wing goes away thus still gets its
        // release.
        QTest::newRow("wing-1 live key without wing")
            << 0 << 44 << QStringList{"BtnDown(44)"} << QStringList{"BtnUp(44)", "LiveBtnUp(24)"};
        QTest::newRow("wing-1 live key with wing 1")
            << 1 << 44 << QStringList{"BtnDown(44)", "LiveBtnDown(24)"} << QStringList{"BtnUp(44)", "LiveBtnUp(24)"};
        QTest::newRow("wing-2 live key with wing 1 only")
            << 1 << 67 << QStringList{"BtnDown(67)"} << QStringList{"BtnUp(67)", "LiveBtnUp(47)"};
        QTest::newRow("wing-2 live key with both")
            << 2 << 67 << QStringList{"BtnDown(67)", "LiveBtnDown(47)"} << QStringList{"BtnUp(67)", "LiveBtnUp(47)"};
        QTest::newRow("playback 0") << 0 << 100 << QStringList{"BtnDown(100)", "PlayBtnDown(0)"}
                                    << QStringList{"BtnUp(100)", "PlayBtnUp(0)"};
        QTest::newRow("wing playback without wing")
            << 0 << 110 << QStringList{"BtnDown(110)"} << QStringList{"BtnUp(110)", "PlayBtnUp(10)"};
        QTest::newRow("wing playback 29 with both")
            << 2 << 129 << QStringList{"BtnDown(129)", "PlayBtnDown(29)"} << QStringList{"BtnUp(129)", "PlayBtnUp(29)"};
        // The VIEW and PAGE keys of the wings are not tied to a connected wing: these rows run
        // with none and still expect the specific signal on the press.
        QTest::newRow("wing-1 VIEW") << 0 << 200 << QStringList{"BtnDown(200)", "WingViewButton(1,true)"}
                                     << QStringList{"BtnUp(200)", "WingViewButton(1,false)"};
        QTest::newRow("wing-1 PAGE") << 0 << 201 << QStringList{"BtnDown(201)", "PageBtnDown(1)"}
                                     << QStringList{"BtnUp(201)", "PageBtnUp(1)"};
        QTest::newRow("wing-2 VIEW") << 0 << 202 << QStringList{"BtnDown(202)", "WingViewButton(2,true)"}
                                     << QStringList{"BtnUp(202)", "WingViewButton(2,false)"};
        QTest::newRow("wing-2 PAGE") << 0 << 203 << QStringList{"BtnDown(203)", "PageBtnDown(2)"}
                                     << QStringList{"BtnUp(203)", "PageBtnUp(2)"};
        QTest::newRow("unused id") << 0 << 150 << QStringList{"BtnDown(150)"} << QStringList{"BtnUp(150)"};
    }

    void keysBecomeSignals()
    {
        QFETCH(int, wings);
        QFETCH(int, id);
        QFETCH(QStringList, down);
        QFETCH(QStringList, up);
        // Fills the slots from 0 upwards, so a count of 1 leaves slot 1 empty and 2 connects both.
        for (int slot = 0; slot < wings; ++slot)
            WingCtrlTest::SetConnected(slot, true);
        {
            // Each half has its own recorder in its own block, so the signals of the press are
            // gone before those of the release are compared.
            Recorder recorder(&gHwApi);
            gHwApi.OnButtonDown(id);
            QCOMPARE(recorder.Emitted(), down);
        }
        {
            Recorder recorder(&gHwApi);
            gHwApi.OnButtonUp(id);
            QCOMPARE(recorder.Emitted(), up);
        }
    }

    void keySignalComesBeforeBtnDown()
    {
        QStringList order;
        connect(&gHwApi, &HwApi::LiveBtnDown, this, [&](BYTE) { order << "LiveBtnDown"; });
        connect(&gHwApi, &HwApi::BtnDown, this, [&](int) { order << "BtnDown"; });
        gHwApi.OnButtonDown(20);
        // The lambdas hold a reference to the local list, while their context object lives on
        // through the later tests. They must be cut off before the comparison, since a failing
        // QCOMPARE returns from the function at once.
        disconnect(&gHwApi, nullptr, this, nullptr);
        QCOMPARE(order, (QStringList{"LiveBtnDown", "BtnDown"}));
    }

    void navHeldFollowsTheKeyAndTheReset()
    {
        gHwApi.OnButtonDown(0);
        QVERIFY(gHwApi.mNavHeld);
        gHwApi.OnButtonUp(0);
        QVERIFY(!gHwApi.mNavHeld);
        gHwApi.OnButtonDown(0);
        gHwApi.ResetFaders();
        QVERIFY(!gHwApi.mNavHeld);
    }

    void rawValuesScaleTo16Bits_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("level");
        // The level is raw * 65535 / 4095 with the fraction dropped: 1 gives 16, and 2048 gives
        // 32775 from 32775.5. In the last row 0x1000 | 2048 is 6144, of which only the low 12 bits
        // count, so it scales like 2048.
        QTest::newRow("full") << 4095 << 65535;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("one") << 1 << 16;
        QTest::newRow("half") << 2048 << 32775;
        QTest::newRow("bits above 12 ignored") << (0x1000 | 2048) << 32775;
    }

    void rawValuesScaleTo16Bits()
    {
        QFETCH(int, raw);
        QFETCH(int, level);
        QSignalSpy moves(&gHwApi, &HwApi::LiveFaderMove);
        gHwApi.OnFaderMove(2, raw);
        // Exactly one report is expected even for raw 0, because the first move after a reset is
        // reported wherever the fader stands. Fader id 2 is live fader 0.
        QCOMPARE(moves.count(), 1);
        QCOMPARE(moves.at(0).at(0).toInt(), 0);
        QCOMPARE(moves.at(0).at(1).toInt(), level);
        QCOMPARE(gHwApi.GetFaderPos(2), level);
    }

    void moveReportsNeedFiftyOrAnEnd_data()
    {
        QTest::addColumn<int>("fromRaw");
        QTest::addColumn<int>("toRaw");
        QTest::addColumn<bool>("reported");
        // Raw steps are 16 levels apart: 3 raw steps are 48, 4 are 64.
        QTest::newRow("48 up") << 1000 << 1003 << false;
        QTest::newRow("64 up") << 1000 << 1004 << true;
        QTest::newRow("48 down") << 1000 << 997 << false;
        // A move that arrives at 0 or 65535 is reported however small it is, here 16 and in the
        // next row 65535 - 65518 = 17 levels. Otherwise a fader pushed to its stop could stay
        // reported slightly short of it. Resting at an end reports nothing new.
        QTest::newRow("to zero from 16") << 1 << 0 << true;
        QTest::newRow("to full from one step below") << 4094 << 4095 << true;
        QTest::newRow("zero stays zero") << 0 << 0 << false;
        QTest::newRow("full stays full") << 4095 << 4095 << false;
    }

    void moveReportsNeedFiftyOrAnEnd()
    {
        QFETCH(int, fromRaw);
        QFETCH(int, toRaw);
        QFETCH(bool, reported);
        // One live fader and one playback fader, so that both report paths follow the same rule;
        // id 55 is playback fader 5.
        for (const int id : {2, 55}) {
            gHwApi.OnFaderMove(id, fromRaw);
            // The spies are created after the starting move, because that move is a first report
            // after the reset and would be counted too.
            QSignalSpy live(&gHwApi, &HwApi::LiveFaderMove);
            QSignalSpy play(&gHwApi, &HwApi::PlayFaderMove);
            gHwApi.OnFaderMove(id, toRaw);
            QCOMPARE(live.count() + play.count(), reported ? 1 : 0);
            if (id == 55 && reported)
                QCOMPARE(play.at(0).at(0).toInt(), 5);
        }
    }

    // Fader 1 is the live master and fader 0 the playback master. Each signal carries the new
    // level and its signed difference from the previous one, so lowering the live master from
    // 32775 to 16387 gives -16388.
    void mastersCarryTheirDifference()
    {
        QSignalSpy live(&gHwApi, &HwApi::LiveMasterMove);
        QSignalSpy play(&gHwApi, &HwApi::PlayMasterMove);
        // After a reset the first report's difference is from the unknown
        // mark, so a master that stands up at a reconnect never reads as one
        // that has just left 0.
        gHwApi.OnFaderMove(1, 2048);
        QCOMPARE(live.count(), 1);
        QCOMPARE(live.at(0).at(0).toInt(), 32775);
        // This comes to 6442. Were the unknown position taken as 0, the difference would equal the
        // level, which is what a master raised from 0 looks like.
        QCOMPARE(live.at(0).at(1).toInt(), 32775 - 26333);
        gHwApi.OnFaderMove(1, 1024);
        QCOMPARE(live.count(), 2);
        QCOMPARE(live.at(1).at(1).toInt(), 16387 - 32775);
        gHwApi.OnFaderMove(0, 4095);
        QCOMPARE(play.count(), 1);
        QCOMPARE(play.at(0).at(0).toInt(), 65535);
        QCOMPARE(play.at(0).at(1).toInt(), 65535 - 26333);
        // Once known, a master raised from 0 carries level = difference.
        gHwApi.OnFaderMove(0, 0);
        gHwApi.OnFaderMove(0, 4095);
        // The three reports are the first one at full, the drop to 0 and the rise back to full;
        // the last has index 2.
        QCOMPARE(play.count(), 3);
        QCOMPARE(play.at(2).at(1).toInt(), 65535);
        QCOMPARE(gHwApi.GetFaderPos(0), 65535);
        QCOMPARE(gHwApi.GetFaderPos(1), 16387);
    }

    // The unknown mark after a reset is never a level: nothing reads it as
    // about 40 %, and the first report of every fader goes out, wherever it
    // stands (also right at the mark's value).
    void unknownPositionIsNeverALevel()
    {
        QCOMPARE(gHwApi.GetFaderPos(2), 0);
        QCOMPARE(gHwApi.GetFaderPos(0), 0);
        QCOMPARE(gHwApi.GetFaderPos(50), 0);
        QSignalSpy moves(&gHwApi, &HwApi::LiveFaderMove);
        // The level is only 9 away from the mark of 26333. Measured against the mark like an
        // ordinary previous level, the move would be too small to report.
        gHwApi.OnFaderMove(3, 1646);  // level 26342, within 49 of the mark
        QCOMPARE(moves.count(), 1);
        QCOMPARE(moves.at(0).at(1).toInt(), 26342);
        QCOMPARE(gHwApi.GetFaderPos(3), 26342);
        // Level 0 is what the query already returned for this fader while it was unknown, yet the
        // report must still go out.
        gHwApi.OnFaderMove(4, 0);
        QCOMPARE(moves.count(), 2);
        QCOMPARE(gHwApi.GetFaderPos(4), 0);
    }

    void coarseReportAfterAReset_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<bool>("reported");
        // 26333 is the unknown reference: 3277 away is 23056 or 29610.
        QTest::newRow("23056 and below") << 1440 << true;     // level 23045
        QTest::newRow("just inside below") << 1442 << false;  // level 23077
        QTest::newRow("just inside above") << 1849 << false;  // level 29590
        QTest::newRow("29610 and above") << 1851 << true;     // level 29622
        QTest::newRow("zero") << 0 << true;
    }

    // FaderChange is the coarse report and, unlike LiveFaderMove, gets no exception for the first
    // move after a reset: it goes out only when the level is at least 3277 from the reference. Raw
    // 1442 is 3256 below it and stays silent, while raw 1440 is 3288 below and is reported.
    void coarseReportAfterAReset()
    {
        QFETCH(int, raw);
        QFETCH(bool, reported);
        QSignalSpy changes(&gHwApi, &HwApi::FaderChange);
        gHwApi.OnFaderMove(10, raw);
        QCOMPARE(changes.count(), reported ? 1 : 0);
    }

    void snapMakesTheCurrentLevelsTheReference()
    {
        gHwApi.OnFaderMove(5, 2000);  // level 32007
        gHwApi.SnapFaderLevels();
        QSignalSpy changes(&gHwApi, &HwApi::FaderChange);
        // 3276 and 3277 levels away need raw values that scale exactly there;
        // the reference itself is what counts.
        gHwApi.OnFaderMove(5, 2204);  // 3265 levels up
        QCOMPARE(changes.count(), 0);
        // The silent move before this one must not have shifted the reference. From 35272 this
        // step would be only 16 levels and would never be reported.
        gHwApi.OnFaderMove(5, 2205);  // 3281 levels up
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toInt(), 5);
        QCOMPARE(changes.at(0).at(1).toInt(), 2205 * 65535 / 4095);
    }

    void wingFadersReadZeroWhileTheirWingIsAway()
    {
        // Faders 30 and 62 belong to the wing in slot 0, fader 40 to the one in slot 1.
        WingCtrlTest::SetConnected(0, true);
        gHwApi.OnFaderMove(30, 4095);
        gHwApi.OnFaderMove(62, 4095);
        QCOMPARE(gHwApi.GetFaderPos(30), 65535);
        QCOMPARE(gHwApi.GetFaderPos(62), 65535);
        WingCtrlTest::SetConnected(0, false);
        QCOMPARE(gHwApi.GetFaderPos(30), 0);
        QCOMPARE(gHwApi.GetFaderPos(62), 0);
        // The position is stored although no wing is connected, and only the query hides it. As
        // soon as slot 1 is connected, the stored 65535 shows without a new move.
        gHwApi.OnFaderMove(40, 4095);
        QCOMPARE(gHwApi.GetFaderPos(40), 0);
        WingCtrlTest::SetConnected(1, true);
        QCOMPARE(gHwApi.GetFaderPos(40), 65535);
        // Ids outside the fader range, above or below, read as 0.
        QCOMPARE(gHwApi.GetFaderPos(80), 0);
        QCOMPARE(gHwApi.GetFaderPos(-1), 0);
    }

    void unknownFaderIdsAreIgnored()
    {
        // A recorder watches all of the class's own signals, so the check covers both the fine and
        // the coarse reports.
        Recorder recorder(&gHwApi);
        gHwApi.OnFaderMove(80, 4095);
        gHwApi.OnFaderMove(-1, 4095);
        QVERIFY(recorder.Emitted().isEmpty());
    }

    void suspendResumeAndCloseReachTheConnectedWings()
    {
        // Only slot 1 is filled, with slot 0 left empty, to show that the calls do not stop at the
        // first empty slot.
        WingCtrlTest::SetConnected(1, true);
        OrvDevice* wing2 = WingCtrlTest::FakeDevice(1);
        OrvDevice* wing1 = WingCtrlTest::FakeDevice(0);
        gHwApi.Suspend();
        QVERIFY(gKz4.mSuspended);
        QVERIFY(wing2->mSuspended);
        QVERIFY(!wing1->mSuspended);  // slot 0 is empty
        gHwApi.Resume();
        QVERIFY(!gKz4.mSuspended);
        QVERIFY(!wing2->mSuspended);
        gHwApi.Close();
        QVERIFY(wing2->mStop);
        QVERIFY(gKz4.mStop);
        QVERIFY(gWingA.mStop && gWingB.mStop);  // also while they hold no slot
        // A timer id of -1 means that no timer is running.
        QCOMPARE(gHwApi.mTimerId, -1);
    }

    // Without a board, GPIO or simulator window the 40 ms timer rests, yet a
    // power-fail marker is seen at once, and the recovery is counted in ticks.
    void timerRestsWithNothingToServe()
    {
        QSignalSpy fails(&gHwApi, &HwApi::PowerFail);
        QSignalSpy goods(&gHwApi, &HwApi::PowerGood);
        // Watching and unwatching the marker's folder happen only on a
        // change: Qt warns of every empty list it is given.
        MessageLog messages;
        gHwApi.Init();
        QCOMPARE(gHwApi.mTimerId, -1);
        // A viewer is something to serve, so adding one starts the timer and removing the last one
        // stops it again.
        gHwApi.AddLedViewer();
        QVERIFY(gHwApi.mTimerId != -1);
        // A running timer has nothing to unwatch: its ticks say nothing.
        const int before = messages.Lines().size();
        for (int tick = 0; tick < 25; ++tick) {
            // Sends the ticks directly instead of waiting for them. The event must carry the id of
            // the running timer to pass for one of its ticks.
            QTimerEvent event(gHwApi.mTimerId);
            QCoreApplication::sendEvent(&gHwApi, &event);
        }
        QCOMPARE(messages.Lines().mid(before), QStringList());
        gHwApi.RemoveLedViewer();
        QCOMPARE(gHwApi.mTimerId, -1);

        QFile marker(Platform::Get().PowerFailMarkerPath());
        // Opening the file for writing creates it; its mere presence is the signal, so it stays
        // empty.
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        QTRY_COMPARE(fails.count(), 1);
        // The power failure has started the timer although there is no viewer, because the
        // recovery is counted in its ticks. Once the power counts as good, the timer must rest
        // again.
        QVERIFY(gHwApi.mTimerId != -1);
        QTRY_COMPARE_WITH_TIMEOUT(goods.count(), 1, cGoodAgainMs);
        QTRY_COMPARE(gHwApi.mTimerId, -1);
        // One failure gives one signal, however many checks passed until the recovery.
        QCOMPARE(fails.count(), 1);
        gHwApi.Close();
        QCOMPARE(messages.Count("QFileSystemWatcher"), 0);
    }

    void touchIsPassedOn()
    {
        QSignalSpy touches(&gHwApi, &HwApi::TouchEvent);
        T_TouchEvent tev;
        tev.type = 1;
        tev.x = 12;
        tev.y = 34;
        gHwApi.OnTouch(tev);
        QCOMPARE(touches.count(), 1);
        // The spy keeps arguments as QVariant, so the struct must be known to Qt's meta type
        // system to be read back here.
        const auto got = touches.at(0).at(0).value<T_TouchEvent>();
        QCOMPARE(int(got.type), 1);
        QCOMPARE(int(got.x), 12);
        QCOMPARE(int(got.y), 34);
    }
};

TESSRA_TEST_MAIN(HwApiTest)
#include "tst_hwapi.moc"
