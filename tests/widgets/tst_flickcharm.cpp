#include "FlickCharm.h"
#include "OrvEncoder.h"
#include "OrvListWidget.h"
#include "TestMain.h"
#include "TouchRig.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>

#include <new>

// Carried by the list's itemClicked signal.
Q_DECLARE_METATYPE(QListWidgetItem*)

namespace
{
// A list that counts what reaches its own mouse handlers.
class ProbeList : public OrvListWidget
{
public:
    using OrvListWidget::OrvListWidget;
    int Moves = 0;
    int Releases = 0;
    int DoubleClicks = 0;

protected:
    void mouseMoveEvent(QMouseEvent*) override { ++Moves; }
    void mouseReleaseEvent(QMouseEvent*) override { ++Releases; }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++DoubleClicks; }
};

// A strip that logs the mouse events reaching it and its signals.
class ProbeStrip : public OrvEncoder
{
public:
    explicit ProbeStrip(QWidget* parent)
        : OrvEncoder(parent)
    {
        connect(this, &OrvEncoder::encoderStart, [this] { Signals << "s"; });
        connect(this, &OrvEncoder::encoderMove, [this](int d) { Signals << QString("m%1").arg(d); });
        connect(this, &OrvEncoder::encoderStop, [this](int d) { Signals << QString("e%1").arg(d); });
    }
    QStringList Events;
    QStringList Signals;
    int DoubleClicks = 0;

    QStringList Moves() const { return Signals.filter(QRegularExpression("^m")); }
    QStringList Stops() const { return Signals.filter(QRegularExpression("^e")); }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        Events << "press";
        OrvEncoder::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        Events << "move";
        OrvEncoder::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        Events << "release";
        OrvEncoder::mouseReleaseEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++DoubleClicks; }
};

// Room for one widget after another at the same address, as the heap gives
// a freed widget's memory to the next one made: the second is a stranger.
template <typename W>
class SameAddress
{
public:
    ~SameAddress() { Destroy(); }
    template <typename... Args>
    W* Make(Args&&... args)
    {
        Destroy();
        mWidget = new (mStorage) W(std::forward<Args>(args)...);
        return mWidget;
    }
    void Destroy()
    {
        if (mWidget)
            mWidget->~W();
        mWidget = nullptr;
    }

private:
    alignas(W) unsigned char mStorage[sizeof(W)];
    W* mWidget = nullptr;
};
} // namespace

// The kinetic scroller on a 200-row list and on encoder strips, its time
// and ticker in the test's hands.
class FlickCharmTest : public QObject
{
    Q_OBJECT

    TouchRig* mRig = nullptr;
    CharmClock* mClock = nullptr;
    ProbeList* mList = nullptr;
    ProbeStrip* mStrip = nullptr;

    QScrollBar* Bar() const { return mList->verticalScrollBar(); }
    int State() const { return gFlickCharm.State(mList); }
    // A point of the list's viewport in the window.
    QPoint V(int y) const { return mRig->At(mList->viewport(), QPoint(100, y)); }
    QPoint S(int x) const { return mRig->At(mStrip, QPoint(x, 30)); }

    // A finger drag on the list: press at y, then moves of dy each gapMs apart.
    void Drag(int y, const QList<int>& steps, int gapMs)
    {
        mRig->Press(V(y));
        for (int dy : steps) {
            mClock->Pass(gapMs);
            y += dy;
            mRig->Move(V(y));
        }
    }

    // A list of 200 rows over the test's list, on top of it.
    static QListWidget* PlacedList(QListWidget* list)
    {
        list->setGeometry(50, 40, 300, 400);
        for (int row = 0; row < 200; ++row)
            list->addItem(QString("Row %1").arg(row));
        list->show();
        return list;
    }

    // A strip below the test's strip.
    static ProbeStrip* PlacedStrip(ProbeStrip* strip)
    {
        strip->setGeometry(380, 300, 400, 60);
        strip->show();
        return strip;
    }

    // Settles a list gesture: a coast left running plays to its end.
    void Settle()
    {
        mClock->TickToRest();
        QCOMPARE(State(), int(eFlickIdle));
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QListWidgetItem*>();
        mRig = new TouchRig;
        mClock = new CharmClock;
        mList = new ProbeList(&mRig->Window);
        mList->setGeometry(50, 40, 300, 400);
        for (int row = 0; row < 200; ++row)
            mList->addItem(QString("Row %1").arg(row));
        mList->show();
        mStrip = new ProbeStrip(&mRig->Window);
        mStrip->setGeometry(380, 200, 400, 60);
        mStrip->show();
        gFlickCharm.Attach(mStrip);
        QVERIFY(Bar()->maximum() > 2000);
    }

    void cleanupTestCase()
    {
        delete mRig;
        delete mClock;
    }

    void init()
    {
        Bar()->setValue(1000);
        mList->clearSelection();
        mStrip->Events.clear();
        mStrip->Signals.clear();
        mStrip->Reset();
    }

    void cleanup()
    {
        mClock->TickToRest();
        QCoreApplication::sendPostedEvents();
    }

    // The content follows the finger from the first pixel; the release far
    // from the press selects nothing.
    void dragScrollsAndSelectsNothing()
    {
        QSignalSpy clicked(mList, &QListWidget::itemClicked);
        Drag(300, {-4}, 10);
        QCOMPARE(Bar()->value(), 1004);
        QCOMPARE(State(), int(eFlickIdle)); // not yet past 8 px
        mClock->Pass(10);
        mRig->Move(V(250));
        QCOMPARE(Bar()->value(), 1050);
        QCOMPARE(State(), int(eFlickDragging));
        mRig->Release(V(250));
        QCOMPARE(State(), int(eFlickCoasting));
        QVERIFY(mClock->Ticking());
        Settle();
        QCOMPARE(clicked.count(), 0);
        QVERIFY(mList->selectedItems().isEmpty());
    }

    void velocitySamples_data()
    {
        QTest::addColumn<QList<int>>("steps"); // pairs: ms since the last move, pixels
        QTest::addColumn<int>("velocity");
        QTest::newRow("the first move samples nothing") << QList<int>{20, -20} << 0;
        QTest::newRow("20 px in 20 ms") << QList<int>{20, -20, 20, -20} << -1000;
        QTest::newRow("first sample unclamped") << QList<int>{1, -20, 1, -5} << -5000;
        QTest::newRow("later samples clamped") << QList<int>{1, -20, 1, -5, 1, -5} << -2500;
        QTest::newRow("blend of a quarter and three quarters") << QList<int>{10, -20, 10, -10, 10, -20} << -1750;
        QTest::newRow("8 px/s is nothing") << QList<int>{20, -20, 1000, -8} << 0;
        QTest::newRow("9 px/s counts") << QList<int>{20, -20, 1000, -9} << -9;
        QTest::newRow("after more than a second, nothing") << QList<int>{20, -20, 1001, -50} << 0;
        QTest::newRow("a sample in the same millisecond is dropped") << QList<int>{20, -20, 0, -20} << 0;
    }

    // Velocities in px/s from the finger's moves.
    void velocitySamples()
    {
        QFETCH(QList<int>, steps);
        QFETCH(int, velocity);
        mRig->Press(V(300));
        int y = 300;
        for (int i = 0; i < steps.size(); i += 2) {
            mClock->Pass(steps[i]);
            y += steps[i + 1];
            mRig->Move(V(y));
        }
        QCOMPARE(gFlickCharm.Velocity(mList), QPoint(0, velocity));
        mRig->Release(V(y));
    }

    // After the release the content coasts on, each 15 ms tick by the
    // velocity's share of the time, slowing by 22 px/s per tick.
    void coastDecelerates()
    {
        Drag(300, {-20, -20}, 20); // -1000 px/s
        mRig->Release(V(260));
        QCOMPARE(Bar()->value(), 1040);
        QVERIFY(mClock->Tick());
        QCOMPARE(Bar()->value(), 1055);
        QCOMPARE(gFlickCharm.Velocity(mList), QPoint(0, -978));
        QVERIFY(mClock->Tick());
        QCOMPARE(Bar()->value(), 1070); // -14.67 rounds to -15
        QCOMPARE(gFlickCharm.Velocity(mList), QPoint(0, -956));
        // About 1000²/(2 × 1500) px in all, about 0.67 s of ticks.
        const int ticks = mClock->TickToRest();
        QVERIFY2(ticks > 35 && ticks < 50, qPrintable(QString::number(ticks)));
        QVERIFY2(qAbs(Bar()->value() - 1040 - 333) < 20, qPrintable(QString::number(Bar()->value())));
        QCOMPARE(State(), int(eFlickIdle));
        QVERIFY(!mClock->Ticking());
    }

    // A coast stops at once at the list's end, velocity left or not.
    void coastStopsAtTheEnd()
    {
        Bar()->setValue(Bar()->maximum() - 40);
        Drag(300, {-10, -10}, 10); // -1000 px/s
        mRig->Release(V(280));
        QVERIFY(mClock->Tick());
        QVERIFY(mClock->Tick());
        QCOMPARE(Bar()->value(), Bar()->maximum());
        QCOMPARE(State(), int(eFlickCoasting));
        QVERIFY(mClock->Tick());
        QCOMPARE(State(), int(eFlickIdle));
        QVERIFY(!mClock->Ticking());
        QVERIFY(gFlickCharm.Velocity(mList).y() < -900);
    }

    // 30 px/s moves less than half a pixel in a tick: the coast ends there.
    void coastStopsWhenAStepRoundsToZero()
    {
        Drag(300, {-20, -3}, 100); // the second move: 3 px in 100 ms
        QCOMPARE(gFlickCharm.Velocity(mList), QPoint(0, -30));
        mRig->Release(V(277));
        const int before = Bar()->value();
        QVERIFY(mClock->Tick());
        QCOMPARE(Bar()->value(), before);
        QCOMPARE(State(), int(eFlickIdle));
        QVERIFY(!mClock->Ticking());
    }

    // A release without speed starts the ticker; the first tick ends it.
    void releaseAtRestStopsAtTheFirstTick()
    {
        Drag(300, {-20}, 20);
        mRig->Release(V(280));
        QCOMPARE(State(), int(eFlickCoasting));
        QVERIFY(mClock->Ticking());
        QVERIFY(mClock->Tick());
        QCOMPARE(State(), int(eFlickIdle));
        QVERIFY(!mClock->Ticking());
    }

    void catchOnTheCoast_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("state");
        QTest::newRow("released within 40 ms: the coast goes on") << 30 << int(eFlickCoasting);
        QTest::newRow("held 45 ms: the coast stops, a drag begins") << 45 << int(eFlickDragging);
    }

    // A finger on coasting content: a short touch lets it run on, a held
    // one stops it and turns into a drag.
    void catchOnTheCoast()
    {
        QFETCH(int, holdMs);
        QFETCH(int, state);
        Drag(300, {-20, -20}, 20);
        mRig->Release(V(260));
        mClock->Tick();
        mRig->Press(V(200));
        QCOMPARE(State(), int(eFlickCaught));
        for (int held = 0; held < holdMs; held += 15)
            mClock->Tick(qMin(15, holdMs - held));
        if (state == eFlickCoasting) {
            mRig->Release(V(200));
            QCOMPARE(State(), int(eFlickCoasting));
            const int before = Bar()->value();
            QVERIFY(mClock->Tick());
            QVERIFY(Bar()->value() > before);
        } else {
            QCOMPARE(State(), int(eFlickDragging));
            QCOMPARE(gFlickCharm.Velocity(mList), QPoint());
            const int before = Bar()->value();
            mClock->Tick();
            QCOMPARE(Bar()->value(), before); // the coast stopped
            mRig->Release(V(200));
        }
    }

    void swipeOnTheCoast_data()
    {
        QTest::addColumn<QList<int>>("moves"); // px per 10 ms
        QTest::addColumn<int>("velocity");
        QTest::addColumn<int>("state");
        QTest::newRow("along: a quarter of the sample more") << QList<int>{-20} << -1500 << int(eFlickCaught);
        QTest::newRow("along again and again: up to 4000")
            << QList<int>{-20, -40, -40, -40, -40, -40, -40} << -4000 << int(eFlickCaught);
        QTest::newRow("against: stopped, a drag") << QList<int>{20} << 0 << int(eFlickDragging);
    }

    // A second swipe along a coast speeds it up; one against it stops it.
    void swipeOnTheCoast()
    {
        QFETCH(QList<int>, moves);
        QFETCH(int, velocity);
        QFETCH(int, state);
        Drag(300, {-20, -20}, 20); // -1000 px/s
        mRig->Release(V(260));
        int y = 300;
        mRig->Press(V(y)); // caught; the first sample measures nothing
        for (int dy : moves) {
            mClock->Pass(10);
            y += dy;
            mRig->Move(V(y));
        }
        QCOMPARE(gFlickCharm.Velocity(mList), QPoint(0, velocity));
        QCOMPARE(State(), state);
        mRig->Release(V(y));
    }

    // Double clicks never reach the list, its viewport or a strip.
    void doubleClicksSwallowed()
    {
        for (QWidget* target : {static_cast<QWidget*>(mList), mList->viewport(), static_cast<QWidget*>(mStrip)}) {
            QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &twice);
        }
        QCOMPARE(mList->DoubleClicks, 0);
        QCOMPARE(mStrip->DoubleClicks, 0);
    }

    void movesTheCharmLeaves_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift held") << int(Qt::LeftButton) << int(Qt::ShiftModifier);
        QTest::newRow("Control held") << int(Qt::LeftButton) << int(Qt::ControlModifier);
        QTest::newRow("right button") << int(Qt::RightButton) << int(Qt::NoModifier);
        QTest::newRow("left and right") << int(Qt::LeftButton | Qt::RightButton) << int(Qt::NoModifier);
    }

    // Moves with a modifier or another button are not the finger's: they
    // reach the list and scroll nothing.
    void movesTheCharmLeaves()
    {
        QFETCH(int, buttons);
        QFETCH(int, modifiers);
        mRig->Press(V(300));
        const int moves = mList->Moves;
        QMouseEvent move(QEvent::MouseMove, QPointF(100, 200), Qt::NoButton, Qt::MouseButtons(buttons),
                         Qt::KeyboardModifiers(modifiers));
        mClock->Pass(10);
        QApplication::sendEvent(mList->viewport(), &move);
        QCOMPARE(mList->Moves, moves + 1);
        QCOMPARE(Bar()->value(), 1000);
        QCOMPARE(State(), int(eFlickIdle));
        mRig->Release(V(300));
    }

    // A tap on a strip: the real press, a synthetic press, the real release,
    // then a synthetic press and release: three starts, two stops of 0.
    void tapOnAStrip()
    {
        mRig->Press(S(100));
        QCOMPARE(mStrip->Events, QStringList({"press"}));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(mStrip->Events, QStringList({"press", "press"}));
        mRig->Release(S(102));
        QCOMPARE(mStrip->Events, QStringList({"press", "press", "release"}));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(mStrip->Events, QStringList({"press", "press", "release", "press", "release"}));
        QCOMPARE(mStrip->Signals, QStringList({"s", "s", "e0", "s", "e0"}));
        QVERIFY(!mClock->Ticking());
    }

    // A flicked strip turns on: the coast's moves are measured from the
    // gesture's press point, the real release stops nothing, and one stop
    // with the last delta ends the gesture.
    void flickedStripCoastsInOneGesture()
    {
        mRig->Press(S(100));
        QCoreApplication::sendPostedEvents();
        for (int x : {120, 140}) {
            mClock->Pass(10);
            mRig->Move(S(x));
            QCoreApplication::sendPostedEvents();
        }
        QCOMPARE(mStrip->Moves(), QStringList({"m20", "m40"}));
        mRig->Release(S(140)); // 2000 px/s
        QCoreApplication::sendPostedEvents();
        QVERIFY(mStrip->Stops().isEmpty());
        QVERIFY(mClock->Tick());
        QCOMPARE(mStrip->Moves().last(), QString("m70")); // 30 px on from x 140
        mClock->TickToRest();
        QCOMPARE(gFlickCharm.State(mStrip), int(eFlickIdle));
        QCOMPARE(mStrip->Stops(), QStringList({"e" + mStrip->Moves().last().mid(1)}));
        int last = 0;
        for (const QString& move : mStrip->Moves()) {
            QVERIFY2(move.mid(1).toInt() >= last, qPrintable(mStrip->Moves().join(' ')));
            last = move.mid(1).toInt();
        }
        QVERIFY(last > 1000);
        QCOMPARE(mStrip->PressPosition(), -1);
    }

    // A strip blocked in the gesture's direction gets no synthetic moves;
    // its coast ends at the next tick with one release, and one stop.
    void blockedStripGetsNoMoves()
    {
        mRig->Press(S(100));
        QCoreApplication::sendPostedEvents();
        mStrip->SetLimit(true, true);
        mStrip->Events.clear();
        for (int x : {120, 140}) {
            mClock->Pass(10);
            mRig->Move(S(x));
            QCoreApplication::sendPostedEvents();
        }
        QVERIFY(mStrip->Events.isEmpty());
        mRig->Release(S(140));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(mStrip->Events, QStringList({"release"}));
        QVERIFY(mClock->Tick());
        QCOMPARE(mStrip->Events, QStringList({"release", "release"}));
        QCOMPARE(gFlickCharm.State(mStrip), int(eFlickIdle));
        QVERIFY(!mClock->Ticking());
        QCOMPARE(mStrip->Signals, QStringList({"s", "s", "e0"}));
        // Against the block the strip still turns.
        mRig->Press(S(100));
        QCoreApplication::sendPostedEvents();
        mStrip->SetLimit(true, true);
        mClock->Pass(10);
        mRig->Move(S(80));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(mStrip->Moves(), QStringList({"m-20"}));
        mRig->Release(S(80));
    }

    // A list destroyed while it coasts takes its record with it: the list
    // made next at its address is a stranger to the charm, and the ticks
    // left of the coast scroll nothing. (A plain list: a touch list would
    // detach itself.)
    void destroyedListIsForgotten()
    {
        const int attached = gFlickCharm.AttachedCount();
        SameAddress<QListWidget> room;
        QListWidget* list = PlacedList(room.Make(&mRig->Window));
        gFlickCharm.Attach(list);
        QCOMPARE(gFlickCharm.AttachedCount(), attached + 1);
        mRig->Press(list->viewport(), QPoint(100, 300));
        for (int y : {280, 260}) {
            mClock->Pass(20);
            mRig->Move(list->viewport(), QPoint(100, y));
        }
        mRig->Release(list->viewport(), QPoint(100, 260));
        QCOMPARE(gFlickCharm.State(list), int(eFlickCoasting));

        room.Destroy();
        QCOMPARE(gFlickCharm.AttachedCount(), attached);
        QListWidget* stranger = PlacedList(room.Make(&mRig->Window));
        QCOMPARE(static_cast<void*>(stranger), static_cast<void*>(list));
        QVERIFY(!gFlickCharm.IsAttached(stranger));
        QVERIFY(mClock->Tick());
        QCOMPARE(stranger->verticalScrollBar()->value(), 0);
        QVERIFY(!mClock->Ticking());
    }

    // The same for an encoder strip, keyed by itself: the strip made next
    // at its address is not attached and gets none of the coast's events.
    void destroyedStripIsForgotten()
    {
        const int attached = gFlickCharm.AttachedCount();
        SameAddress<ProbeStrip> room;
        ProbeStrip* strip = PlacedStrip(room.Make(&mRig->Window));
        gFlickCharm.Attach(strip);
        mRig->Press(strip, QPoint(100, 30));
        QCoreApplication::sendPostedEvents();
        for (int x : {120, 140}) {
            mClock->Pass(10);
            mRig->Move(strip, QPoint(x, 30));
            QCoreApplication::sendPostedEvents();
        }
        mRig->Release(strip, QPoint(140, 30));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(gFlickCharm.State(strip), int(eFlickCoasting));

        room.Destroy();
        QCOMPARE(gFlickCharm.AttachedCount(), attached);
        ProbeStrip* stranger = PlacedStrip(room.Make(&mRig->Window));
        QCOMPARE(static_cast<void*>(stranger), static_cast<void*>(strip));
        QVERIFY(!gFlickCharm.IsAttached(stranger));
        QVERIFY(mClock->Tick());
        QCOMPARE(stranger->Events, QStringList());
        QVERIFY(!mClock->Ticking());
    }

    // Detaching leaves a widget's events alone; detaching one never
    // attached only takes the filter away.
    void detach()
    {
        OrvEncoder loose(&mRig->Window);
        gFlickCharm.Detach(&loose);
        gFlickCharm.Attach(&loose);
        QCOMPARE(gFlickCharm.State(&loose), int(eFlickIdle));
        gFlickCharm.Detach(&loose);
        QCOMPARE(gFlickCharm.State(&loose), int(eFlickIdle));
        QSignalSpy starts(&loose, &OrvEncoder::encoderStart);
        loose.setGeometry(380, 300, 400, 60);
        loose.show();
        mRig->Press(mRig->At(&loose, QPoint(50, 30)));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(starts.count(), 1); // no synthetic press
        mRig->Release(mRig->At(&loose, QPoint(50, 30)));
    }
};

TESSRA_TEST_MAIN(FlickCharmTest)
#include "tst_flickcharm.moc"
