/*
 * Sends touches to the pad and checks the PanTiltMove signals that come out, and in some tests the
 * live positions and undo steps they lead to. A normal press carries the absolute point in
 * percent, each drag carries the change since the last point used, and the release carries the sum
 * of the drags. The pad is 680 by 380 pixels, so one percent is 6.8 pixels across and 3.8 down,
 * and pixel (340, 190) is 50, 50. init() opens the page afresh for every test, because the pad
 * acts on the live scene only while it is shown.
 */
#include "AttribRig.h"
#include "PositionPad.h"
#include "TestMain.h"

#include <QSignalSpy>

using namespace AttribRig;

// The position pad on the pan/tilt page, under the console's touches: the
// percent a touch reads, the changes a gesture sends in each mode, what it
// leaves out, the markers, and its link to the live scene.
class PositionPadTest : public AttribRigTest
{
    Q_OBJECT

    static constexpr int cSpot1 = 0;
    static constexpr int cSpot2 = 1;

    PanTiltDlg* mPage = nullptr;
    PositionPad* mPad = nullptr;

    // One PanTiltMove signal: a point or a change in percent, the step of the gesture, and the fan
    // mode.
    struct T_Sent
    {
        QPointF point;
        int op;
        int fan;
    };

    // Keeps the signals in the order sent, so in these gestures index 0 is the press and the last
    // entry is the release.
    static QList<T_Sent> Sent(const QSignalSpy& spy)
    {
        QList<T_Sent> sent;
        for (const QList<QVariant>& args : spy)
            sent.append({args.at(0).toPointF(), args.at(1).value<int>(), args.at(2).value<int>()});
        return sent;
    }

    // Compares each axis on its own. The default suits percents worked out directly from pixels;
    // callers pass a wider limit for positions read back from the scene or for rounded figures.
    static bool Near(const QPointF& a, const QPointF& b, double within = 1e-9)
    {
        return std::abs(a.x() - b.x()) <= within && std::abs(a.y() - b.y()) <= within;
    }

    void Press(int x, int y) { mTouch->Press(mPad, QPoint(x, y)); }
    void Move(int x, int y) { mTouch->Move(mPad, QPoint(x, y)); }
    void Release(int x, int y) { mTouch->Release(mPad, QPoint(x, y)); }

private slots:
    void initTestCase()
    {
        StartAttribRig();
        mPage = qobject_cast<PanTiltDlg*>(gGuiNavigator.GetPage(ePanTiltPage));
        QVERIFY(mPage);
        mPad = mPage->Pad();
    }

    void cleanupTestCase() { StopRig(); }

    void init()
    {
        ColourRig::GoHome();
        mRig->Reset();
        gSelection.SetMode(Selection::eModePatched);
        QVERIFY(mRig->Patch(cSpot1, EngineRig::eSpot, 0));
        QVERIFY(mRig->Patch(cSpot2, EngineRig::eSpot, 10));
        Select({cSpot1});
        QVERIFY(ColourRig::Open(ePanTiltPage));
        // Opening the page resets fine, fan and ortho but keeps the flips, so a flip left on by
        // pressPoints() would mirror the touches of later tests.
        mPage->findChild<QPushButton*>(QStringLiteral("btnFlipPan"))->setChecked(false);
        mPage->findChild<QPushButton*>(QStringLiteral("btnFlipTilt"))->setChecked(false);
        gUndoStack.clear();
    }

    void pressPoints_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<bool>("flipPan");
        QTest::addColumn<bool>("flipTilt");
        QTest::addColumn<QPointF>("percent");
        QTest::newRow("centre") << QPoint(340, 190) << false << false << QPointF(50, 50);
        // Pixel rows count downwards while tilt counts upwards, so the top edge is tilt 100.
        QTest::newRow("top left") << QPoint(0, 0) << false << false << QPointF(0, 100);
        // The division is by the full 680 and 380, so the last pixel stops just short of the end:
        // 679 / 6.8 is about 99.85 and 100 - 379 / 3.8 about 0.26.
        QTest::newRow("bottom right") << QPoint(679, 379) << false << false
                                      << QPointF(679 / 6.8, 100 - 379 / 3.8);
        // A flip mirrors its own axis only: pan 0 becomes 100 here and tilt stays at 100.
        QTest::newRow("flip pan") << QPoint(0, 0) << true << false << QPointF(100, 100);
        QTest::newRow("flip tilt") << QPoint(0, 0) << false << true << QPointF(0, 0);
    }

    void pressPoints()
    {
        QFETCH(QPoint, pixel);
        QFETCH(bool, flipPan);
        QFETCH(bool, flipTilt);
        QFETCH(QPointF, percent);
        mPage->findChild<QPushButton*>(QStringLiteral("btnFlipPan"))->setChecked(flipPan);
        mPage->findChild<QPushButton*>(QStringLiteral("btnFlipTilt"))->setChecked(flipTilt);
        QSignalSpy spy(mPad, &PositionPad::PanTiltMove);
        Press(pixel.x(), pixel.y());
        Release(pixel.x(), pixel.y());
        const QList<T_Sent> sent = Sent(spy);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).op, int(eModifyPress));
        QVERIFY2(Near(sent.at(0).point, percent, 1e-6),
                 qPrintable(QStringLiteral("%1, %2").arg(sent.at(0).point.x()).arg(sent.at(0).point.y())));
        // A tap: the release carries no change.
        QCOMPARE(sent.at(1).op, int(eModifyRelease));
        QCOMPARE(sent.at(1).point, QPointF(0, 0));
    }

    // The corner again, with rounded figures in place of the formula. The limit of 0.01 covers the
    // rounding, which is about 0.003 on each axis.
    void bottomRightReadsAsSaid()
    {
        QSignalSpy spy(mPad, &PositionPad::PanTiltMove);
        Press(679, 379);
        Release(679, 379);
        QVERIFY(Near(Sent(spy).at(0).point, QPointF(99.85, 0.26), 0.01));
    }

    // Ortho locks: the press carries the whole point, the drags one axis.
    void orthoLocks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("Pan Only") << int(PositionPad::ePanOnly);
        QTest::newRow("Tilt Only") << int(PositionPad::eTiltOnly);
    }

    void orthoLocks()
    {
        QFETCH(int, mode);
        // Each call steps to the next mode, so Pan Only takes one step from Pan + Tilt and Tilt
        // Only takes two. The loop ends only because the cycle reaches both modes.
        while (mPage->MoveMode() != mode)
            mPage->OnBtnOrtho();
        QSignalSpy spy(mPad, &PositionPad::PanTiltMove);
        Press(100, 100);
        // Both moves go 68 pixels right and 38 down, which is 10 percent on each axis, so a zero
        // on one axis can only come from the lock.
        Move(168, 138);
        Move(236, 176);
        Release(236, 176);
        const QList<T_Sent> sent = Sent(spy);
        QCOMPARE(sent.size(), 4);
        QVERIFY(Near(sent.at(0).point, QPointF(100 / 6.8, 100 - 100 / 3.8)));
        // Entries 1 and 2 are the drags and 3 is the release, which must keep to the lock as well.
        // Tilt is negative because the finger moves down.
        for (int i = 1; i < 4; ++i) {
            if (mode == PositionPad::ePanOnly) {
                QCOMPARE(sent.at(i).point.y(), 0.0);
                QVERIFY(sent.at(i).point.x() > 0);
            } else {
                QCOMPARE(sent.at(i).point.x(), 0.0);
                QVERIFY(sent.at(i).point.y() < 0);
            }
        }
    }

    // Fine mode: a fifth of the travel; the press only marks the start.
    void fineGesture()
    {
        mPage->OnBtnFine();
        QSignalSpy spy(mPad, &PositionPad::PanTiltMove);
        Press(340, 190);
        Move(374, 190);
        Move(408, 190);
        Release(408, 190);
        const QList<T_Sent> sent = Sent(spy);
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent.at(0).op, int(eModifyPress));
        // A fine press sends no point, so the heads do not jump to the finger.
        QCOMPARE(sent.at(0).point, QPointF(0, 0));
        // The finger travels 68 pixels, or 10 percent, and a fifth of that is 2. The release then
        // repeats the whole 2, not just the last part.
        QVERIFY(Near(sent.at(1).point + sent.at(2).point, QPointF(2.0, 0)));
        QCOMPARE(sent.at(3).op, int(eModifyRelease));
        QVERIFY(Near(sent.at(3).point, QPointF(2.0, 0)));
    }

    // A fine gesture is one undo step back to where the heads were.
    void fineGestureUndone()
    {
        mPage->OnBtnFine();
        Select({cSpot1, cSpot2});
        // Read before the press, so a jump caused by the press itself would show up in the
        // comparisons below.
        const QPointF before = Live()->GetPosition(cSpot1);
        Press(340, 190);
        Move(408, 190);
        Release(408, 190);
        QVERIFY(Near(Live()->GetPosition(cSpot1), before + QPointF(2.0, 0), 1e-6));
        QVERIFY(Near(Live()->GetPosition(cSpot2), before + QPointF(2.0, 0), 1e-6));
        QCOMPARE(gUndoStack.count(), 1);
        gUndoStack.undo();
        QVERIFY(Near(Live()->GetPosition(cSpot1), before, 1e-6));
        QVERIFY(Near(Live()->GetPosition(cSpot2), before, 1e-6));
    }

    // Moves outside the pad send nothing; coming back sends the whole way
    // from the last point inside. The same pixel again sends nothing.
    void movesOutsideAndRepeated()
    {
        QSignalSpy spy(mPad, &PositionPad::PanTiltMove);
        Press(600, 190);
        // The same pixel as the press, so no signal. The next move sends 50 pixels' worth, 700 and
        // 720 lie beyond the last column, 679, and send nothing, and 670 sends the 20 pixels from
        // 650. With the press and the release that makes four signals.
        Move(600, 190);
        Move(650, 190);
        Move(700, 190);
        Move(720, 190);
        Move(670, 190);
        Release(670, 190);
        const QList<T_Sent> sent = Sent(spy);
        QCOMPARE(sent.size(), 4);
        QVERIFY(Near(sent.at(1).point, QPointF(50 / 6.8, 0)));
        QVERIFY(Near(sent.at(2).point, QPointF(20 / 6.8, 0)));
        // The total runs from the press at 600 to 670, equal to the two drags together.
        QVERIFY(Near(sent.at(3).point, QPointF(70 / 6.8, 0)));
    }

    // The release is 30 pixels across and 20 down from the press, yet it sends no change: travel
    // is counted from moves, not from where the finger lifts.
    void releaseWithoutMove()
    {
        QSignalSpy spy(mPad, &PositionPad::PanTiltMove);
        Press(200, 100);
        Release(230, 120);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(Sent(spy).at(1).op, int(eModifyRelease));
        QCOMPARE(Sent(spy).at(1).point, QPointF(0, 0));
    }

    void markers()
    {
        // QRect::center() works in whole pixels and would give (339, 189) for this 10 by 10
        // square, so the rectangle is converted to QRectF first.
        QCOMPARE(QRectF(mPad->MarkerRect(QPointF(50, 50))).center(), QPointF(340, 190));
        // 0, 0 percent is pixel (0, 380), the bottom left. The marker is centred there and so
        // reaches outside the pad.
        QCOMPARE(mPad->MarkerRect(QPointF(0, 0)), QRect(-5, 375, 10, 10));
        // Drawn in the output colour at the live position.
        Live()->GetFixture(cSpot1)->SetColour(QColor(Qt::red), 0, true);
        // The colour was set directly on the fixture, so the merger is told of it here.
        gMerger.OnLiveColourChange();
        mRig->MoveFader(EngineRig::LiveMasterFader(), 65535);
        mRig->MoveFader(EngineRig::LiveFader(cSpot1), 65535);
        QVERIFY(mRig->Tick(3));
        // Checked before the picture is taken, so that a wrong pixel below points to the drawing
        // and not to the colour.
        QCOMPARE(Output()->GetColour(cSpot1), QColor(Qt::red));
        const QImage image = mPad->grab().toImage();
        QCOMPARE(image.pixelColor(340, 190), QColor(Qt::red));
        // A point on the left edge, well away from the marker, shows the plain background.
        QCOMPARE(image.pixelColor(0, 100), QColor(Qt::white));
    }

    // However often the page comes and goes, a gesture moves the heads once
    // and leaves one undo step; hidden, the pad reaches nothing.
    void linkedOnceWhileShown()
    {
        // If every visit added another connection, the single drag below would be applied several
        // times and move the head by more than 10 percent.
        for (int i = 0; i < 3; ++i) {
            ColourRig::GoHome();
            QVERIFY(ColourRig::Open(ePanTiltPage));
        }
        Select({cSpot1});
        const QPointF before = Live()->GetPosition(cSpot1);
        Press(340, 190);
        Move(408, 190);
        Release(408, 190);
        QVERIFY(Near(Live()->GetPosition(cSpot1), before + QPointF(10, 0), 1e-6));
        QCOMPARE(gUndoStack.count(), 1);
        // The live scene must be in this channel's position stack once, with no other scene beside
        // it.
        QCOMPARE(gMerger.Stack(cSpot1, Merger::ePosition), QVector<Scene*>{Live()});

        ColourRig::GoHome();
        // Touches cannot be used on a hidden page, so the signals are emitted directly. If the pad
        // were still linked, they would move the head and add an undo step.
        emit mPad->PanTiltMove(QPointF(0, 0), eModifyPress, eFanOff);
        emit mPad->PanTiltMove(QPointF(10, 10), eModifyDrag, eFanOff);
        emit mPad->PanTiltMove(QPointF(10, 10), eModifyRelease, eFanOff);
        QVERIFY(Near(Live()->GetPosition(cSpot1), before + QPointF(10, 0), 1e-6));
        QCOMPARE(gUndoStack.count(), 1);
    }
};

TESSRA_TEST_MAIN(PositionPadTest)
#include "tst_positionpad.moc"
