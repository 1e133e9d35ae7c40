/*
 * Steps Shape objects by hand and compares the pan/tilt points and signals they produce with
 * values worked out beforehand. All tests but the last use a local cue: SpotCue() patches the
 * spots and places them, the shape takes that place as its base when it starts, and Tick() or
 * TimerEvent() then moves it on while positions are read back from the cue. The last test adds a
 * shape to the live scene and lets the rig tick it. One tick stands for 40 ms, and the periods and
 * loop counts in the tests follow from that.
 */
#include "EffectsRig.h"
#include "EngineRig.h"
#include "FixtureCtrl.h"
#include "Scene.h"
#include "Shape.h"
#include "TestMain.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryFile>

#include <cstdlib>

using namespace EffectsRig;

// Pan/tilt shapes: the figures' geometry, the ticks of a cycle at every live
// speed, counted cycles, the random glide, and the shape inside the engine
// tick of the live scene.
class ShapeTest : public EngineRigTest
{
    Q_OBJECT

    // A cue on n patched spots, every one at base.
    void SpotCue(Scene& cue, int n, const QPointF& base = QPointF(50, 50))
    {
        // On a failed patch QVERIFY leaves this helper before a fixture that was not patched is
        // used.
        QVERIFY(PatchRow(*mRig, Repeat(n, EngineRig::eSpot)));
        UseChannels(cue, Channels(n));
        for (int ch = 0; ch < n; ++ch)
            cue.GetFixture(BYTE(ch))->SetPosition(0, base.x(), base.y());
    }

    // The extents reach from the base to the edge, so 10 makes a figure 20 wide. The default
    // period of 4000 ms is 100 ticks.
    static T_ShapeParams Params(int type, int n, DWORD period = 4000)
    {
        T_ShapeParams params;
        params.Type = type;
        params.Speed = period;
        params.ExtX = 10;
        params.ExtY = 10;
        params.channels = Channels(n);
        return params;
    }

private slots:
    void init() { mRig->Reset(); }

    // --- Geometry ----------------------------------------------------------

    void geometry_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("extX");
        QTest::addColumn<int>("extY");
        QTest::addColumn<int>("rotate");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("spread");
        QTest::addColumn<QPointF>("base");
        QTest::addColumn<int>("ticks"); // of a 120-tick cycle
        QTest::addColumn<QList<QPointF>>("points");
        // With 120 ticks to the cycle, 30 are a quarter, 40 a third, 60 a half and 90 three
        // quarters.
        const QPointF centre(50, 50);
        const int ellipse = T_ShapeParams::eEllipse;
        const int rectangle = T_ShapeParams::eRectangle;
        const int triangle = T_ShapeParams::eTriangle;
        // The top is the base plus the vertical extent: 50 + 20 = 70.
        QTest::newRow("ellipse starts at the top") << ellipse << 10 << 20 << 0 << 0 << 0 << centre << 0
                                                   << QList<QPointF>{{50, 70}};
        // The default direction is clockwise: a quarter on, the point is at the right edge, 50 +
        // 10 = 60. The mirrored row reaches 40 instead.
        QTest::newRow("ellipse, a quarter") << ellipse << 10 << 20 << 0 << 0 << 0 << centre << 30
                                            << QList<QPointF>{{60, 50}};
        QTest::newRow("ellipse mirrored, a quarter") << ellipse << 10 << 20 << 0 << 1 << 0 << centre << 30
                                                     << QList<QPointF>{{40, 50}};
        // Turning by 90 degrees moves the top point, 20 above the base, to 20 right of it.
        QTest::newRow("ellipse rotated 90") << ellipse << 10 << 20 << 90 << 0 << 0 << centre << 0
                                            << QList<QPointF>{{70, 50}};
        // 95 + 10 would be 105; the position is held at the end of the range.
        QTest::newRow("held at 100") << ellipse << 10 << 0 << 0 << 0 << 0 << QPointF(95, 50) << 30
                                     << QList<QPointF>{{100, 50}};
        QTest::newRow("rectangle starts at a corner") << rectangle << 10 << 5 << 0 << 0 << 0 << centre << 0
                                                      << QList<QPointF>{{40, 55}};
        // Time is shared out by edge length. The outline is 20 + 10 + 20 + 10 = 60 long, so a
        // third is 20, the whole top edge.
        QTest::newRow("rectangle, a third") << rectangle << 10 << 5 << 0 << 0 << 0 << centre << 40
                                            << QList<QPointF>{{60, 55}};
        // Half the outline is 30: the top edge of 20 and the right edge of 10, which ends at the
        // lower right corner.
        QTest::newRow("rectangle, half") << rectangle << 10 << 5 << 0 << 0 << 0 << centre << 60
                                         << QList<QPointF>{{60, 45}};
        QTest::newRow("triangle starts at the top") << triangle << 10 << 5 << 0 << 0 << 0 << centre << 0
                                                    << QList<QPointF>{{50, 55}};
        // Half the way round is one slanted side plus half of the bottom edge, so the point sits
        // in the middle of the bottom.
        QTest::newRow("triangle, half") << triangle << 10 << 5 << 0 << 0 << 0 << centre << 60
                                        << QList<QPointF>{{50, 45}};
        // Full spread divides the cycle evenly over the channels. With four of them, each is a
        // quarter cycle ahead of the one before.
        QTest::newRow("spread 100 over four") << ellipse << 10 << 10 << 0 << 0 << 100 << centre << 0
                                              << QList<QPointF>{{50, 60}, {60, 50}, {50, 40}, {40, 50}};
        QTest::newRow("spread 0 moves together") << ellipse << 10 << 10 << 0 << 0 << 0 << centre << 0
                                                 << QList<QPointF>{{50, 60}, {50, 60}, {50, 60}};
        // 250 fits into the byte but is above 100 percent, and the points are the same as for 100.
        QTest::newRow("spread above 100 is 100") << ellipse << 10 << 10 << 0 << 0 << 250 << centre << 0
                                                 << QList<QPointF>{{50, 60}, {60, 50}, {50, 40}, {40, 50}};
        // The first channel has gone 45 of 60: top, right and 15 along the bottom, to x = 60 - 15.
        // The second is half a cycle ahead, which wraps round to a quarter: 15 along the top, to x
        // = 40 + 15.
        QTest::newRow("rectangle spread, three quarters")
            << rectangle << 10 << 5 << 0 << 0 << 100 << centre << 90 << QList<QPointF>{{45, 45}, {55, 55}};
    }

    void geometry()
    {
        QFETCH(int, type);
        QFETCH(int, extX);
        QFETCH(int, extY);
        QFETCH(int, rotate);
        QFETCH(int, direction);
        QFETCH(int, spread);
        QFETCH(QPointF, base);
        QFETCH(int, ticks);
        QFETCH(QList<QPointF>, points);
        // The number of expected points decides how many spots are patched.
        const int n = points.size();
        Scene cue(7);
        SpotCue(cue, n, base);
        // 120 ticks of 40 ms make the period the rows are written for.
        T_ShapeParams params = Params(type, n, 120 * 40);
        params.ExtX = BYTE(extX);
        params.ExtY = BYTE(extY);
        params.Rotate = WORD(rotate);
        params.Direction = direction;
        // Capped before the cast, as a value such as 256 would wrap to 0 in a byte.
        params.Spread = BYTE(qMin(spread, 255));
        Shape shape(7, &cue, params);
        shape.Start(false);
        // Without a tick, the figure is calculated directly. This gives the point at phase 0,
        // which a call to Tick() would already have moved past.
        if (ticks == 0 && type == T_ShapeParams::eEllipse)
            shape.CalcEllipse();
        if (ticks == 0 && type == T_ShapeParams::eRectangle)
            shape.CalcRectangle();
        if (ticks == 0 && type == T_ShapeParams::eTriangle)
            shape.CalcTriangle();
        for (int i = 0; i < ticks; ++i)
            shape.Tick();
        for (int ch = 0; ch < n; ++ch) {
            const QPointF at = cue.GetPosition(BYTE(ch));
            QVERIFY2(Near(at, points.at(ch)), qPrintable(QStringLiteral("channel %1 at %2, expected %3")
                                                             .arg(ch)
                                                             .arg(PointText(at), PointText(points.at(ch)))));
        }
    }

    void triangleWithoutSizeSetsNothing()
    {
        Scene cue(7);
        SpotCue(cue, 1, QPointF(30, 40));
        T_ShapeParams params = Params(T_ShapeParams::eTriangle, 1);
        params.ExtX = params.ExtY = 0;
        Shape shape(7, &cue, params);
        shape.Start(false);
        // Moved off the base after the start, so that any write by the calculation would show,
        // even one that only sets the base again.
        cue.GetFixture(0)->SetPosition(0, 1, 2);
        shape.CalcTriangle();
        QCOMPARE(cue.GetPosition(0), QPointF(1, 2));
    }

    // --- Time --------------------------------------------------------------

    void ticksPerCycle_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("livePercent");
        QTest::addColumn<bool>("hold");
        QTest::addColumn<int>("ticks");
        QTest::newRow("3000 ms") << 3000 << 100 << false << 75;
        // 3000 ms at double speed are 1500 ms, or 37.5 ticks, cut down to 37.
        QTest::newRow("3000 ms at 200 %") << 3000 << 200 << false << 37;
        QTest::newRow("4000 ms") << 4000 << 100 << false << 100;
        QTest::newRow("80 ms") << 80 << 100 << false << 2;
        // A cycle never gets shorter than one tick while the shape moves: 10 ms is a quarter of a
        // tick and counts as 1. Zero is kept for a held shape.
        QTest::newRow("under a tick") << 10 << 100 << false << 1;
        QTest::newRow("3000 ms at 10000 %") << 3000 << 10000 << false << 1;
        QTest::newRow("held") << 3000 << 100 << true << 0;
    }

    void ticksPerCycle()
    {
        QFETCH(int, period);
        QFETCH(int, livePercent);
        QFETCH(bool, hold);
        QFETCH(int, ticks);
        Scene cue(7);
        SpotCue(cue, 1);
        T_ShapeParams params = Params(T_ShapeParams::eEllipse, 1, DWORD(period));
        // A count far above the three cycles run here, so the shape does not stop by itself but
        // still reports what is left.
        params.Count = 1000;
        Shape shape(7, &cue, params);
        // The speed is given as a difference from 100 percent, so 200 percent is passed as 100.
        shape.AdjustSpeed(livePercent - 100, true);
        shape.SetHold(hold);
        QCOMPARE(int(shape.TicksPerCycle()), ticks);
        shape.Start(false);
        // Set up after the start, because starting reports the count once as well and would put
        // the cycle counts below off by one.
        QSignalSpy cycles(&shape, &Shape::ShapeCyclesLeft);
        // Held shapes have no cycle to count. Timer events must leave both position and phase
        // where they are.
        if (ticks == 0) {
            const QPointF before = cue.GetPosition(0);
            for (int i = 0; i < 10; ++i)
                shape.TimerEvent();
            QCOMPARE(cue.GetPosition(0), before);
            QCOMPARE(shape.Phase(), 0.0f);
            return;
        }
        // Three whole cycles, each counted on its last tick.
        for (int cycle = 1; cycle <= 3; ++cycle) {
            for (int i = 1; i < ticks; ++i)
                shape.TimerEvent();
            // All but the last tick of the cycle have run, and the report must not come early.
            QCOMPARE(cycles.count(), cycle - 1);
            shape.TimerEvent();
            QCOMPARE(cycles.count(), cycle);
        }
        // Three of 1000 cycles are used up; the second signal argument is the number left.
        QCOMPARE(cycles.last().at(1).toInt(), 997);
    }

    void countStopsAndReturnsToTheBase()
    {
        Scene cue(7);
        SpotCue(cue, 1, QPointF(40, 30));
        // 400 ms are ten ticks, so three cycles end on the 30th event. The loop below stops one
        // short of that to see the shape still running.
        T_ShapeParams params = Params(T_ShapeParams::eEllipse, 1, 400);
        params.Count = 3;
        Shape shape(7, &cue, params);
        // Connected before the start, so the first report, the full count of 3, is in the list
        // too.
        QSignalSpy left(&shape, &Shape::ShapeCyclesLeft);
        shape.Start(false);
        for (int i = 0; i < 3 * 10 - 1; ++i)
            shape.TimerEvent();
        QVERIFY(shape.IsRunning());
        shape.TimerEvent();
        QList<int> reports;
        for (const QList<QVariant>& report : left)
            reports << report.at(1).toInt();
        QCOMPARE(reports, (QList<int>{3, 2, 1, 0}));
        QVERIFY(!shape.IsRunning());
        // A shape that ran out of cycles is no longer active, unlike one that was suspended.
        QVERIFY(!shape.IsActive());
        // The way back takes 500 ms: 500 / 40 is 12 in whole ticks, and the first is taken at
        // once, which leaves 11.
        QCOMPARE(cue.GetFixture(0)->mPosTicks, 500 / 40 - 1);
        // The glide back ends on the base point.
        for (int i = 0; i < 12; ++i)
            cue.GetFixture(0)->Tick();
        QVERIFY(Near(cue.GetPosition(0), QPointF(40, 30), 0.01));
    }

    void randomGlidesToWholeOffsets()
    {
        Scene cue(7);
        SpotCue(cue, 2, QPointF(50, 50));
        // A period of one tick: a new target is chosen and reached on each event, so the positions
        // read are the targets themselves.
        T_ShapeParams params = Params(T_ShapeParams::eRandom, 2, 40);
        params.ExtY = 4;
        // Both runs seed the generator and put the spots back on the base, so that the same seed
        // must give the same points.
        auto run = [&](unsigned seed) {
            srandom(seed);
            for (int ch = 0; ch < 2; ++ch)
                cue.GetFixture(BYTE(ch))->SetPosition(0, 50, 50);
            Shape shape(7, &cue, params);
            shape.Start(false);
            QList<QPointF> points;
            for (int i = 0; i < 40; ++i) {
                shape.TimerEvent();
                for (int ch = 0; ch < 2; ++ch)
                    points << cue.GetPosition(BYTE(ch));
            }
            return points;
        };
        const QList<QPointF> points = run(5);
        for (const QPointF& point : points) {
            const double dx = point.x() - 50;
            const double dy = point.y() - 50;
            QCOMPARE(dx, double(qRound(dx)));
            QCOMPARE(dy, double(qRound(dy)));
            // The lower end is included and the upper one is not: an extent of 10 gives the 20
            // whole offsets from -10 to 9, and 4 gives -4 to 3.
            QVERIFY(dx >= -10 && dx <= 9);
            QVERIFY(dy >= -4 && dy <= 3);
        }
        // Repeats the run with the same seed. srandom() makes the sequence repeatable, so the
        // points must match exactly.
        QCOMPARE(run(5), points);
    }

    void randomGlidesOverAWholePeriod()
    {
        Scene cue(7);
        SpotCue(cue, 1);
        Shape shape(7, &cue, Params(T_ShapeParams::eRandom, 1, 400));
        shape.Start(false);
        // Nine of the ten ticks in a cycle pass without a glide; the tenth one starts it.
        for (int i = 0; i < 9; ++i)
            shape.TimerEvent();
        QCOMPARE(cue.GetFixture(0)->mPosTicks, 0);
        shape.TimerEvent();
        // 400 ms: ten ticks of glide, the first at once.
        QCOMPARE(cue.GetFixture(0)->mPosTicks, 9);
    }

    void mirroringARunningEllipseKeepsItsPoint()
    {
        Scene cue(7);
        SpotCue(cue, 1);
        T_ShapeParams params = Params(T_ShapeParams::eEllipse, 1);
        Shape shape(7, &cue, params);
        shape.Start(false);
        for (int i = 0; i < 10; ++i)
            shape.TimerEvent();
        const QPointF before = cue.GetPosition(0);
        params.Direction = 1;
        // This copy dates from before the start, so it is marked active by hand before it goes to
        // the running shape.
        params.Active = true;
        shape.Modify(params);
        // Recalculates without moving on. A tenth of a cycle clockwise is the same point as nine
        // tenths the other way, so the spot must not jump when the direction changes.
        shape.CalcEllipse();
        QVERIFY(Near(cue.GetPosition(0), before));
        shape.TimerEvent();
        QVERIFY(cue.GetPosition(0).x() < before.x()); // clockwise went right, now left
    }

    void suspendedShapeStaysActive()
    {
        Scene cue(7);
        SpotCue(cue, 1);
        Shape shape(7, &cue, Params(T_ShapeParams::eEllipse, 1));
        shape.Start(false);
        // Suspending only pauses: the shape stops running but stays active, which marks it for a
        // later Resume().
        shape.Suspend();
        QVERIFY(shape.IsActive());
        QVERIFY(!shape.IsRunning());
        // A stop while suspended does not clear the active state, so the Resume() below still sets
        // the shape running.
        shape.Stop(500);
        QVERIFY(shape.IsActive());
        shape.Resume();
        QVERIFY(shape.IsRunning());
    }

    void nameAndShowFile()
    {
        Scene cue(7);
        SpotCue(cue, 4, QPointF(20, 30));
        T_ShapeParams params = Params(T_ShapeParams::eEllipse, 4);
        params.Count = 2;
        params.Rotate = 45;
        params.Spread = 50;
        Shape shape(7, &cue, params);
        QCOMPARE(shape.Name(), QStringLiteral("Ellipse on 1-4"));
        shape.Start(false);

        // Opened only to get a real file name, then closed so that QSettings can write to that
        // path.
        QTemporaryFile file;
        QVERIFY(file.open());
        file.close();
        {
            // The inner block ends the writer's life before the file is read again; QSettings
            // writes its pending changes when it is destroyed.
            QSettings show(file.fileName(), QSettings::IniFormat);
            SettingsShowWriter showWriter(show);
            shape.Save(showWriter, 1);
            // Adds a fifth channel with index 60, which the cue does not have. Loading must drop
            // it together with its base point and keep the four good ones.
            show.setValue(QStringLiteral("Shape1_NumCh"), 5);
            show.setValue(QStringLiteral("Shape1_Channel4"), 60);
            show.setValue(QStringLiteral("Shape1_Channel4_value"), QPointF(1, 1));
        }
        QSettings show(file.fileName(), QSettings::IniFormat);
        Shape loaded(7, &cue);
        // Listens before the load, since loading a shape that was saved while running starts it
        // again and reports its count once.
        QSignalSpy left(&loaded, &Shape::ShapeCyclesLeft);
        loaded.Load(show, QString(), 1);
        const T_ShapeParams back = loaded.Params();
        QCOMPARE(back.channels, Channels(4));
        QCOMPARE(int(back.Rotate), 45);
        QCOMPARE(int(back.Spread), 50);
        QCOMPARE(back.Speed, DWORD(4000));
        QCOMPARE(loaded.BasePoints(), (QList<QPointF>{{20, 30}, {20, 30}, {20, 30}, {20, 30}}));
        QVERIFY(loaded.IsRunning());
        QCOMPARE(left.count(), 1);
    }

    // --- In the engine tick ------------------------------------------------

    void liveShapeMovesWithTheEngineTick()
    {
        QVERIFY(PatchRow(*mRig, {EngineRig::eSpot}));
        Scene* live = GetLiveScene();
        // The master goes up before the shape is added, so that the shape can run from the start.
        live->StartFade(65535, 0);
        T_ShapeParams params = Params(T_ShapeParams::eEllipse, 1);
        params.ExtY = 20;
        live->AddShape(params);
        QCOMPARE(live->ShapeCount(), 1);
        // A quarter of the 100-tick cycle. The taller extent of 20 has no effect there, as the
        // point is level with the base.
        mRig->Tick(25);
        QVERIFY2(Near(live->GetPosition(0), QPointF(60, 50)), qPrintable(PointText(live->GetPosition(0))));

        // With the master at 0 the shape waits, and it goes back to its base.
        live->StartFade(0, 0);
        // Level 0 suspends the shape: still active, not running. Raising the master again is
        // enough to resume it, without another start call.
        QVERIFY(live->ShapeAt(0)->IsActive());
        QVERIFY(!live->ShapeAt(0)->IsRunning());
        // 520 ms, a little more than the 500 ms glide back to the base.
        mRig->Tick(13);
        QVERIFY(Near(live->GetPosition(0), QPointF(50, 50), 0.01));
        live->StartFade(65535, 0);
        QVERIFY(live->ShapeAt(0)->IsRunning());
    }
};

TESSRA_TEST_MAIN(ShapeTest)
#include "tst_shape.moc"
