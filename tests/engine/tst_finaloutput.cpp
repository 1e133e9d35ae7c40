#include "FinalOutput.h"
#include "TestMain.h"

#include <QTimer>

// The final output on the test's thread: each tick is one OnRtTick call with
// a merger frame made up here, and the override timers belong to the test's
// thread, so their time-out is driven by hand.
class FinalOutputTest : public QObject
{
    Q_OBJECT

    FinalOutput* mOut = FinalOutput::GetInstance();
    bool mWing[2] = {false, false};

    // A merger frame: every slot of universe u holds base + u.
    static QByteArray Merged(int base = 100)
    {
        QByteArray frame(FinalOutput::cFrameSlots, char(0));
        for (int i = 0; i < frame.size(); ++i)
            frame[i] = char(base + i / FinalOutput::cUniverseSlots);
        return frame;
    }

    quint8 Slot(int slot) const { return quint8(mOut->GetDmx().at(slot)); }

    // Ticks n times and gives slot's value after each tick.
    QList<int> Run(int n, int slot, const QByteArray& merged = Merged())
    {
        QList<int> values;
        for (int i = 0; i < n; ++i) {
            mOut->OnRtTick(merged);
            values.append(Slot(slot));
        }
        return values;
    }

    // Expected values of a fade between below and over, share by share.
    static QList<int> Fade(int over, int below, const QList<double>& shares)
    {
        QList<int> values;
        for (double a : shares)
            values.append(int(over * a + below * (1.0 - a)));
        return values;
    }

    static QList<double> FadeInShares()
    {
        QList<double> shares;
        for (int c = FinalOutput::cFadeTicks; c >= 1; --c)
            shares.append(1.0 - c / 25.0);
        return shares;
    }

    static QList<double> FadeOutShares()
    {
        QList<double> shares;
        for (int d = FinalOutput::cFadeTicks; d >= 1; --d)
            shares.append(d / 25.0);
        return shares;
    }

private slots:
    void initTestCase()
    {
        mOut->SetWingQuery([this](int wing) { return mWing[wing]; });
    }

    void init()
    {
        mOut->StopTimers();
        mOut->Reset();
        mOut->StartTimers();
        mWing[0] = mWing[1] = false;
    }

    void cleanupTestCase() { mOut->StopTimers(); }

    // Fade-in 0.00 .. 0.96, steady data, the 5000 ms time-out, fade-out 1.00
    // .. 0.04, then the merger's values and an empty status again.
    void artNetOverrideRunsItsWholeLife()
    {
        QVERIFY(mOut->SetArtNetData(0, QByteArray(512, char(200))));
        QCOMPARE(mOut->GetOverrideSource(0), FinalOutput::eArtNet);
        QTimer* timer = mOut->OverrideTimer(0);
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 5000);
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);

        QCOMPARE(Run(25, 7), Fade(200, 100, FadeInShares()));
        QCOMPARE(Run(3, 7), QList<int>({200, 200, 200}));
        QCOMPARE(Slot(512), quint8(101)); // the other universes keep the merger's values

        mOut->TimeOut(0);
        QCOMPARE(Run(25, 7), Fade(200, 100, FadeOutShares()));
        QCOMPARE(mOut->GetOverrideSource(0), FinalOutput::eNoSource);
        QCOMPARE(mOut->GetOverrideStatus(0), QString());
        QCOMPARE(Run(1, 7), QList<int>({100}));

        // Idle again: the next packet starts a new fade-in.
        QVERIFY(mOut->SetArtNetData(0, QByteArray(512, char(200))));
        QCOMPARE(Run(1, 7), QList<int>({100}));
    }

    // The senders of an sACN override end their streams: the fade-out
    // starts at once, not after the 5 s hold, and the hold's time-out later
    // leaves that fade-out alone. Another source's end changes nothing.
    void sourcesThatLeaveEndTheirOverrideAtOnce()
    {
        QVERIFY(mOut->SetSacnData(0, QByteArray(512, char(200))));
        Run(30, 7);
        mOut->SourceLeft(0, FinalOutput::eArtNet);
        QCOMPARE(Run(2, 7), QList<int>({200, 200}));
        mOut->SourceLeft(0, FinalOutput::eSacn);
        QCOMPARE(Run(10, 7), Fade(200, 100, FadeOutShares().mid(0, 10)));
        mOut->TimeOut(0);
        QCOMPARE(Run(15, 7), Fade(200, 100, FadeOutShares().mid(10)));
        QCOMPARE(mOut->GetOverrideSource(0), FinalOutput::eNoSource);
        QCOMPARE(Run(1, 7), QList<int>({100}));
    }

    void timeOutDuringFadeInLetsTheFadeInFinishFirst()
    {
        QVERIFY(mOut->SetSacnData(1, QByteArray(512, char(0))));
        Run(10, 512);
        mOut->TimeOut(1);
        const QList<int> values = Run(15 + 25, 512);
        QCOMPARE(values.mid(0, 15), Fade(0, 101, FadeInShares().mid(10)));
        QCOMPARE(values.mid(15), Fade(0, 101, FadeOutShares()));
        QCOMPARE(mOut->GetOverrideSource(1), FinalOutput::eNoSource);
    }

    // Data during a fade-out restarts the timer; when it runs out after the
    // universe went idle, the next override must still stay on.
    void staleTimeOutLeavesTheNextOverrideOn_data()
    {
        QTest::addColumn<bool>("sacn");
        QTest::newRow("Art-Net") << false;
        QTest::newRow("sACN") << true;
    }

    void staleTimeOutLeavesTheNextOverrideOn()
    {
        QFETCH(bool, sacn);
        const auto send = [this, sacn](const QByteArray& data) {
            return sacn ? mOut->SetSacnData(0, data) : mOut->SetArtNetData(0, data);
        };
        QVERIFY(send(QByteArray(512, char(200))));
        Run(30, 7);
        mOut->TimeOut(0);
        Run(10, 7);
        QVERIFY(send(QByteArray(512, char(200))));  // during the fade-out
        Run(15, 7);
        QCOMPARE(mOut->GetOverrideSource(0), FinalOutput::eNoSource);
        mOut->TimeOut(0);  // the timer that packet restarted
        QCOMPARE(Run(2, 7), QList<int>({100, 100}));

        QVERIFY(send(QByteArray(512, char(200))));
        QCOMPARE(Run(25, 7), Fade(200, 100, FadeInShares()));
        QCOMPARE(Run(30, 7), QVector<int>(30, 200).toList());
    }

    void sacnAfterArtNetTakesOverWithoutFadingInAgain()
    {
        QVERIFY(mOut->SetArtNetData(0, QByteArray(512, char(200))));
        Run(30, 0);
        QVERIFY(mOut->SetSacnData(0, QByteArray(512, char(50))));
        QCOMPARE(mOut->GetOverrideSource(0), FinalOutput::eSacn);
        QCOMPARE(Run(1, 0), QList<int>({50}));
        QCOMPARE(mOut->GetOverrideStatus(0), QStringLiteral("sACN override active on Universe 1"));
    }

    // The status line names the universe as the operator counts it, from 1,
    // whatever the source.
    void statusCountsUniversesFromOne_data()
    {
        QTest::addColumn<int>("universe");
        QTest::addColumn<bool>("sacn");
        QTest::addColumn<QString>("status");
        QTest::newRow("Art-Net, first") << 0 << false << "ArtNet override active on Universe 1";
        QTest::newRow("Art-Net, second") << 1 << false << "ArtNet override active on Universe 2";
        QTest::newRow("sACN, third") << 2 << true << "sACN override active on Universe 3";
    }

    void statusCountsUniversesFromOne()
    {
        QFETCH(int, universe);
        QFETCH(bool, sacn);
        QFETCH(QString, status);
        const QByteArray data(512, char(200));
        QVERIFY(sacn ? mOut->SetSacnData(universe, data) : mOut->SetArtNetData(universe, data));
        QCOMPARE(mOut->GetOverrideStatus(universe), status);
        QCOMPARE(mOut->GetOverrideStatus(universe == 0 ? 1 : 0), QString());
    }

    void refusals()
    {
        // An index above 2, empty data.
        QVERIFY(!mOut->SetArtNetData(3, QByteArray(512, char(1))));
        QVERIFY(!mOut->SetSacnData(0, QByteArray()));
        // A remote mask of the wrong length.
        mOut->SetRemoteData(QByteArray(512, char(9)), QByteArray(63, char(0)));
        QCOMPARE(mOut->GetOverrideSource(0), FinalOutput::eNoSource);

        // A remote override has priority until it has faded out.
        mOut->SetRemoteData(QByteArray(512, char(9)), QByteArray(64, char(0)));
        QVERIFY(!mOut->SetArtNetData(0, QByteArray(512, char(1))));
        QVERIFY(!mOut->SetSacnData(0, QByteArray(512, char(1))));
        QCOMPARE(mOut->GetOverrideStatus(0), QStringLiteral("Remote override active on Universe 1"));
        mOut->TimeOut(0);
        Run(25 + 25, 0); // the fade-in first, then the fade-out
        QCOMPARE(mOut->GetOverrideSource(0), FinalOutput::eNoSource);
        QVERIFY(mOut->SetArtNetData(0, QByteArray(512, char(1))));

        // Inputs switched off: the running override goes on, new data is
        // refused and no longer restarts the timer.
        mOut->OverrideTimer(0)->stop();
        mOut->SetLiveOverride(false);
        QVERIFY(!mOut->SetArtNetData(0, QByteArray(512, char(2))));
        QVERIFY(!mOut->OverrideTimer(0)->isActive());
        QCOMPARE(mOut->GetOverrideSource(0), FinalOutput::eArtNet);
        mOut->SetRemoteData(QByteArray(512, char(9)), QByteArray(64, char(0)));
        QCOMPARE(mOut->GetOverrideSource(0), FinalOutput::eArtNet);
        QCOMPARE(Run(26, 0).last(), 1);
    }

    // 1024 bytes with a 128-byte mask: both universes at once; masked slots
    // cross-fade, the others take the remote value at once.
    void remoteMaskCoversTwoUniverses()
    {
        QByteArray mask(128, char(0));
        mask[0] = char(0x01);  // universe 1, slot 0
        mask[64] = char(0x02); // universe 2, slot 1
        mOut->SetRemoteData(QByteArray(1024, char(250)), mask);
        QCOMPARE(mOut->GetOverrideSource(0), FinalOutput::eRemote);
        QCOMPARE(mOut->GetOverrideSource(1), FinalOutput::eRemote);
        QCOMPARE(mOut->GetOverrideSource(2), FinalOutput::eNoSource);
        mOut->OnRtTick(Merged(10));
        QCOMPARE(Slot(0), quint8(10));
        QCOMPARE(Slot(1), quint8(250));
        QCOMPARE(Slot(512), quint8(250));
        QCOMPARE(Slot(513), quint8(11));
        QCOMPARE(Slot(1024), quint8(12));
        QCOMPARE(Run(24, 513, Merged(10)).last(), int(250 * 0.96 + 11 * 0.04));
        QCOMPARE(Run(1, 513, Merged(10)), QList<int>({250}));
    }

    // Remote data for universe 1 alone leaves universe 2 free.
    void remoteDataForOneUniverseLeavesTheSecondFree()
    {
        mOut->SetRemoteData(QByteArray(512, char(5)), QByteArray(64, char(0)));
        QCOMPARE(mOut->GetOverrideSource(1), FinalOutput::eNoSource);
        QCOMPARE(mOut->GetOverrideStatus(1), QString());
        QVERIFY(mOut->SetArtNetData(1, QByteArray(512, char(6))));
    }

    // Short data covers the first slots of its universe; long data is cut;
    // no universe moves.
    void dataOfAnyLengthKeepsTheFrameInPlace_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("short") << 100;
        QTest::newRow("long") << 700;
        QTest::newRow("one slot") << 1;
    }

    void dataOfAnyLengthKeepsTheFrameInPlace()
    {
        QFETCH(int, length);
        QVERIFY(mOut->SetArtNetData(1, QByteArray(length, char(77))));
        mOut->OnDmxOverrideEnable(false);
        Run(26, 0);
        const QByteArray frame = mOut->GetDmx();
        QCOMPARE(frame.size(), FinalOutput::cFrameSlots);
        const int covered = qMin(length, 512);
        for (int i = 0; i < 512; ++i)
            QCOMPARE(int(quint8(frame.at(512 + i))), i < covered ? 77 : 101);
        QCOMPARE(quint8(frame.at(511)), quint8(100));
        QCOMPARE(quint8(frame.at(1024)), quint8(102));
    }

    // The DMX input switch cuts the frame to the connected boards.
    void frameLengthFollowsTheBoards_data()
    {
        QTest::addColumn<bool>("dmxOverride");
        QTest::addColumn<bool>("wing1");
        QTest::addColumn<bool>("wing2");
        QTest::addColumn<int>("slotCount");
        QTest::newRow("switch off, no wing") << false << false << false << 1536;
        QTest::newRow("switch on, no wing") << true << false << false << 512;
        QTest::newRow("switch on, wing 1") << true << true << false << 1024;
        QTest::newRow("switch on, both wings") << true << true << true << 1536;
    }

    void frameLengthFollowsTheBoards()
    {
        QFETCH(bool, dmxOverride);
        QFETCH(bool, wing1);
        QFETCH(bool, wing2);
        QFETCH(int, slotCount);
        mWing[0] = wing1;
        mWing[1] = wing2;
        mOut->OnDmxOverrideEnable(dmxOverride);
        mOut->OnRtTick(Merged());
        QCOMPARE(mOut->GetDmx().size(), slotCount);
    }

    // One universe steady, another fading in, in the same tick.
    void twoUniversesAtOnce()
    {
        QVERIFY(mOut->SetArtNetData(0, QByteArray(512, char(200))));
        Run(30, 0);
        QVERIFY(mOut->SetSacnData(2, QByteArray(512, char(0))));
        Run(5, 0);
        QCOMPARE(Slot(0), quint8(200));
        QCOMPARE(int(Slot(1024)), Fade(0, 102, FadeInShares()).at(4));
        QCOMPARE(Slot(512), quint8(101));
        QCOMPARE(mOut->GetOverrideStatus(0), QStringLiteral("ArtNet override active on Universe 1"));
        QCOMPARE(mOut->GetOverrideStatus(3), QString());
    }
};

TESSRA_TEST_MAIN(FinalOutputTest)
#include "tst_finaloutput.moc"
