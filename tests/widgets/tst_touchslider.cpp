/*
 * Touches a slider and an encoder strip through the shared TouchRig and checks values, signals and
 * painted pixels. Each test makes its own widget, so no state passes between tests except through
 * the rig. Slider tests count signals with spies and add hand-made mouse releases where the button
 * state matters. Encoder tests turn the signals into short words through Watch and compare them as
 * one string, which checks order, number and deltas together. Gestures are written as small
 * scripts in the data tables and played step by step.
 */
#include "MessageLog.h"
#include "OrvEncoder.h"
#include "OrvSlider.h"
#include "TestMain.h"
#include "TouchRig.h"

#include <QSignalSpy>
#include <QWheelEvent>

// The touch slider and the encoder strip under the console's touches.
class TouchSliderTest : public QObject
{
    Q_OBJECT

    TouchRig* mRig = nullptr;

    // Records an encoder's signals as "s", "m<delta>", "e<delta>".
    static QStringList* Watch(OrvEncoder* strip)
    {
        // The words come in the order of the signals, so a missing, additional or misplaced one
        // shows in the joined text.
        auto* log = new QStringList;
        connect(strip, &OrvEncoder::encoderStart, strip, [log] { log->append("s"); });
        connect(strip, &OrvEncoder::encoderMove, strip, [log](int d) { log->append(QString("m%1").arg(d)); });
        connect(strip, &OrvEncoder::encoderStop, strip, [log](int d) { log->append(QString("e%1").arg(d)); });
        // The strip's end deletes the log, so callers must neither delete it nor read it after the
        // strip is gone.
        connect(strip, &QObject::destroyed, [log] { delete log; });
        return log;
    }

    // Counts the pixels of one colour in a picture of the widget.
    static int Pixels(QWidget* widget, const QColor& colour)
    {
        // Only exact matches count; pixels blended with a neighbouring colour are left out. grab()
        // renders the widget anew, so the count fits its present state.
        const QImage image = widget->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
        return count;
    }

private slots:
    void initTestCase() { mRig = new TouchRig; }
    void cleanupTestCase() { delete mRig; }

    // --- OrvSlider -----------------------------------------------------

    void sliderValueFromTouch_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("value");
        // 300 px wide, 0..100: 15 px dead zones hold the ends.
        QTest::newRow("left edge") << 0 << 0;
        QTest::newRow("end of the left dead zone") << 15 << 0;
        // Between the dead zones 270 px carry 100 steps, 2.7 px each: (18 - 15) * 100 / 270 is
        // 1.1, which gives 1. The middle is 135 * 100 / 270 = 50.
        QTest::newRow("first pixel past it") << 18 << 1;
        QTest::newRow("middle") << 150 << 50;
        QTest::newRow("start of the right dead zone") << 285 << 100;
        QTest::newRow("right edge") << 299 << 100;
    }

    // Presses at x, then moves to the mirrored point, so each data row checks two places on the
    // slider.
    void sliderValueFromTouch()
    {
        QFETCH(int, x);
        QFETCH(int, value);
        OrvSlider slider(&mRig->Window);
        slider.setGeometry(100, 100, 300, 40);
        slider.setRange(0, 100);
        // The slider starts on another value than the expected one, so the press has to set it:
        // from 0 for the middle, from 50 for the rest.
        slider.setValue(value == 50 ? 0 : 50);
        slider.show();
        QSignalSpy pressed(&slider, &QAbstractSlider::sliderPressed);
        mRig->Press(&slider, QPoint(x, 20));
        QCOMPARE(slider.value(), value);
        QCOMPARE(pressed.count(), 1);
        QVERIFY(slider.isSliderDown());
        // A move follows the finger the same way.
        mRig->Move(&slider, QPoint(300 - x, 20));
        // Mirrored touches need rounding to the nearest value. For x 18 the finger goes to 282,
        // and 267 * 100 / 270 is 98.9, which must give 99; cutting off the fraction would give 98.
        QCOMPARE(slider.value(), 100 - value);
        mRig->Release(&slider, QPoint(300 - x, 20));
    }

    // A touch on the point of the current value sets nothing.
    void sliderTouchOnTheCurrentValueSetsNothing()
    {
        OrvSlider slider(&mRig->Window);
        slider.setGeometry(100, 100, 300, 40);
        slider.setRange(0, 100);
        slider.setValue(50);
        slider.show();
        // The spies come after setValue(50), so that change is not counted.
        QSignalSpy changed(&slider, &QAbstractSlider::valueChanged);
        QSignalSpy moved(&slider, &QAbstractSlider::sliderMoved);
        mRig->Press(&slider, QPoint(150, 20));
        // (151 - 15) * 100 / 270 is 50.4, which rounds to the value already set, so neither signal
        // may come.
        mRig->Move(&slider, QPoint(151, 20)); // still 50
        mRig->Release(&slider, QPoint(151, 20));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(moved.count(), 0);
        QCOMPARE(slider.value(), 50);
    }

    void sliderOneReleasePerTouch_data()
    {
        // The test matches the start and end of these words. "touch twice" begins with "touch" and
        // so sends two releases; "held, plain" sends both mouse events; "plain" sends only the
        // second.
        QTest::addColumn<QString>("ending");
        QTest::newRow("touch release") << "touch";
        QTest::newRow("two touch releases") << "touch twice";
        QTest::newRow("release with the left button held, then a plain one") << "held, plain";
        QTest::newRow("plain mouse release") << "plain";
        QTest::newRow("the page goes away under the finger") << "hidden";
    }

    // The pages start, follow and commit an edit on pressed, moved and
    // released: each touch gives exactly one of each end.
    void sliderOneReleasePerTouch()
    {
        QFETCH(QString, ending);
        // The slider sits on a page of its own, which can be hidden without hiding the rig's
        // window.
        QWidget page(&mRig->Window);
        page.setGeometry(0, 0, 800, 480);
        auto* slider = new OrvSlider(&page);
        slider->setGeometry(100, 100, 300, 40);
        slider->setRange(0, 100);
        page.show();
        QSignalSpy pressed(slider, &QAbstractSlider::sliderPressed);
        QSignalSpy released(slider, &QAbstractSlider::sliderReleased);
        // The second round shows that the first left nothing behind. The spies are not cleared, so
        // each count must equal the number of touches so far.
        for (int touch = 1; touch <= 2; ++touch) {
            mRig->Press(slider, QPoint(60, 20));
            mRig->Move(slider, QPoint(200, 20));
            const QPointF at(200, 20);
            // Both events are releases of the left button. The first still reports it as held, the
            // way touches arrive; the second reports no button, like an ordinary mouse.
            QMouseEvent held(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent plain(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            if (ending.startsWith("touch"))
                mRig->Release(slider, QPoint(200, 20));
            if (ending == "touch twice")
                mRig->Release(slider, QPoint(200, 20));
            if (ending.startsWith("held"))
                QApplication::sendEvent(slider, &held);
            if (ending.endsWith("plain"))
                QApplication::sendEvent(slider, &plain);
            if (ending == "hidden") {
                // Hiding the page and the late release after it must together give one
                // sliderReleased. The page is shown again for the next round.
                page.hide();
                mRig->Release(slider, QPoint(200, 20));
                page.show();
            }
            QCOMPARE(pressed.count(), touch);
            QCOMPARE(released.count(), touch);
            QVERIFY(!slider->isSliderDown());
        }
    }

    // --- OrvEncoder ----------------------------------------------------

    void encoderGesture_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("inverted");
        // p press, m move, r release at a point along the strip's axis;
        // U blocks deltas above zero, D deltas of zero and below.
        QTest::addColumn<QString>("script");
        // The expected words are those of Watch: s for the start, m and e with the delta of a move
        // and of the stop.
        QTest::addColumn<QString>("expected");

        // The second move gives 120 - 100 = 20 from the press point, not -10 from the move before.
        QTest::newRow("delta from the press point") << false << false << "p100 m130 m120 r120"
                                                    << "s m30 m20 e20";
        // Returning to the press point is reported as 0 and not swallowed, so a follower can go
        // back to where it began.
        QTest::newRow("back on the press point") << false << false << "p100 m130 m100 r100"
                                                 << "s m30 m0 e0";
        // D drops the deltas 0 and -10, so the stop still carries the 30 reported before the
        // block.
        QTest::newRow("back on the press point, blockDown") << false << false << "p100 m130 D m100 m90 r90"
                                                            << "s m30 e30";
        // The move to 110 is +10 and is dropped; the one to 90 is -10 and passes.
        QTest::newRow("blockUp holds the positive side only") << false << false << "p100 U m110 m90 r90"
                                                              << "s m-10 e-10";
        // In the first touch nothing was reported, so the stop gives 0. The second press lifts the
        // block and the same move gives 10.
        QTest::newRow("a new press clears the block") << false << false << "p100 U m110 r110 p100 m110 r110"
                                                      << "s e0 s m10 e10";
        // The finger ends at +50, but the stop must agree with the last m, which was 30.
        QTest::newRow("release reports the last reported delta") << false << false << "p100 m130 U m150 r150"
                                                                 << "s m30 e30";
        QTest::newRow("inverted controls") << false << true << "p100 m110 m80 r80"
                                           << "s m-10 m20 e20";
        // The blocks act on the inverted delta: 110 becomes -10 and is held by D, 90 becomes +10
        // and passes.
        QTest::newRow("inverted, blockDown stops moves to the right") << false << true << "p100 D m110 m90 r90"
                                                                      << "s m10 e10";
        // Along y the delta is positive downwards: 120 - 150 = -30, then 170 - 150 = 20.
        QTest::newRow("vertical strip") << true << false << "p150 m120 m170 r170"
                                        << "s m-30 m20 e20";
        QTest::newRow("vertical, inverted") << true << true << "p150 m120 r120"
                                            << "s m30 e30";
    }

    // Plays the script on one strip. The strip is 400 px long in either direction, so the script's
    // positions lie on it.
    void encoderGesture()
    {
        QFETCH(bool, vertical);
        QFETCH(bool, inverted);
        QFETCH(QString, script);
        QFETCH(QString, expected);
        OrvEncoder strip(&mRig->Window);
        strip.setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
        strip.setGeometry(vertical ? QRect(600, 60, 60, 400) : QRect(100, 100, 400, 60));
        strip.setInvertedControls(inverted);
        strip.show();
        QStringList* log = Watch(&strip);
        // The script gives only the place along the axis; 30 is the middle of the 60 px across.
        const auto point = [vertical](int along) { return vertical ? QPoint(30, along) : QPoint(along, 30); };
        // Any letter but p, m and r goes to SetLimit: U sets the upper block, and everything else,
        // such as D, the lower one.
        for (const QString& step : script.split(' ')) {
            const int along = step.mid(1).toInt();
            if (step[0] == 'p')
                mRig->Press(&strip, point(along));
            else if (step[0] == 'm')
                mRig->Move(&strip, point(along));
            else if (step[0] == 'r')
                mRig->Release(&strip, point(along));
            else
                strip.SetLimit(step == "U", true);
        }
        QCOMPARE(log->join(' '), expected);
        // A release forgets the press point.
        QCOMPARE(strip.PressPosition(), -1);
    }

    // IsBlocked answers for the finger's raw displacement: inverted
    // controls swap the two blocks.
    void encoderIsBlocked_data()
    {
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<bool>("blockUp");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("blockUp, up") << false << true << true << true;
        QTest::newRow("blockUp, down") << false << true << false << false;
        QTest::newRow("blockDown, down") << false << false << false << true;
        // With inverted controls a positive displacement makes a negative delta, which is what
        // blockDown holds.
        QTest::newRow("inverted, blockDown, up") << true << false << true << true;
        QTest::newRow("inverted, blockDown, down") << true << false << false << false;
        QTest::newRow("inverted, blockUp, down") << true << true << false << true;
    }

    // Needs no touch, window or parent: the answer depends only on the two settings. Reset() then
    // has to lift the block for both directions.
    void encoderIsBlocked()
    {
        QFETCH(bool, inverted);
        QFETCH(bool, blockUp);
        QFETCH(bool, up);
        QFETCH(bool, blocked);
        OrvEncoder strip;
        strip.setInvertedControls(inverted);
        strip.SetLimit(blockUp, true);
        QCOMPARE(strip.IsBlocked(up), blocked);
        strip.Reset();
        QVERIFY(!strip.IsBlocked(true));
        QVERIFY(!strip.IsBlocked(false));
    }

    void encoderWheel_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("angle");
        QTest::addColumn<bool>("blockUp");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("accepted");
        // A third of the angle with its sign turned: 120 gives -40 and -120 gives 40.
        QTest::newRow("vertical, a notch down") << true << 120 << false << "s m-40" << true;
        QTest::newRow("vertical, a notch up") << true << -120 << false << "s m40" << true;
        // 100 / 3 is 33.3, and the fraction is cut off.
        QTest::newRow("vertical, half a step truncates") << true << 100 << false << "s m-33" << true;
        // A blocked turn gives no signal, not even the start, yet the strip still accepts the
        // event so that it does not go on to the parent.
        QTest::newRow("vertical, blocked") << true << -120 << true << "" << true;
        QTest::newRow("horizontal ignores the wheel") << false << 120 << false << "" << false;
    }

    // The wheel turns a vertical strip without a stop; a horizontal strip
    // leaves it to its parent.
    void encoderWheel()
    {
        QFETCH(bool, vertical);
        QFETCH(int, angle);
        QFETCH(bool, blockUp);
        QFETCH(QString, expected);
        QFETCH(bool, accepted);
        OrvEncoder strip(&mRig->Window);
        strip.setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
        strip.setGeometry(100, 60, vertical ? 60 : 400, vertical ? 400 : 60);
        strip.show();
        // The second argument switches the upper block on or off, so rows without blockUp run
        // unblocked.
        strip.SetLimit(true, blockUp);
        QStringList* log = Watch(&strip);
        QWheelEvent wheel(QPointF(30, 30), strip.mapToGlobal(QPoint(30, 30)), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // A new event counts as accepted. Cleared first, an accepted event below means that a
        // widget took it.
        wheel.ignore();
        QApplication::sendEvent(&strip, &wheel);
        QCOMPARE(log->join(' '), expected);
        QCOMPARE(wheel.isAccepted(), accepted);
    }

    void encoderRibs_data()
    {
        // Each row also names a colour that must not appear: grey on an enabled strip, the strip's
        // own colour on a disabled one.
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("ribs");
        QTest::addColumn<QColor>("absent");
        QTest::newRow("horizontal: red") << false << true << OrvEncoder::cHorizontalRibs << OrvEncoder::cDisabledRibs;
        QTest::newRow("vertical: yellow") << true << true << OrvEncoder::cVerticalRibs << OrvEncoder::cDisabledRibs;
        QTest::newRow("disabled horizontal: grey")
            << false << false << OrvEncoder::cDisabledRibs << OrvEncoder::cHorizontalRibs;
        QTest::newRow("disabled vertical: grey")
            << true << false << OrvEncoder::cDisabledRibs << OrvEncoder::cVerticalRibs;
    }

    // The ribbed wheel in the strip's colour, grey while disabled; the ribs
    // turn with the finger's delta.
    void encoderRibs()
    {
        QFETCH(bool, vertical);
        QFETCH(bool, enabled);
        QFETCH(QColor, ribs);
        QFETCH(QColor, absent);
        OrvEncoder strip(&mRig->Window);
        strip.setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
        strip.setGeometry(QRect(QPoint(100, 30), vertical ? QSize(60, 400) : QSize(400, 60)));
        strip.setEnabled(enabled);
        strip.show();
        // The picture at rest, kept as the reference for the turned wheel below.
        const QImage still = strip.grab().toImage();
        QVERIFY2(Pixels(&strip, ribs) > 2000, "the ribs fill most of the face");
        QCOMPARE(Pixels(&strip, absent), 0);
        // Nothing is drawn outside the wheel's face.
        const QRect face = vertical ? QRect(QPoint(16, 14), QPoint(75, 385)) : QRect(QPoint(14, 16), QPoint(385, 43));
        for (int y = 0; y < still.height(); ++y)
            for (int x = 0; x < still.width(); ++x)
                if (!face.contains(x, y))
                    QVERIFY(still.pixelColor(x, y).rgb() != ribs.rgb());
        // Qt gives no mouse events to a disabled widget, so the turning part is for enabled
        // strips.
        if (!enabled)
            return;
        const QPoint press = vertical ? QPoint(30, 200) : QPoint(200, 30);
        mRig->Press(&strip, press);
        // 25 px is not a whole rib, so the picture has to change.
        mRig->Move(&strip, press + (vertical ? QPoint(0, 25) : QPoint(25, 0)));
        QVERIFY(strip.grab().toImage() != still);
        // The delta counts from the press point, so the wheel stands at 60 px and not at 25 + 60.
        // An equal picture also means that a held strip looks the same as one at rest.
        mRig->Move(&strip, press + (vertical ? QPoint(0, 60) : QPoint(60, 0)));
        QCOMPARE(strip.grab().toImage(), still); // a whole rib further on
        mRig->Release(&strip, press);
    }

    // A strip paints without asking the file system for a picture: its
    // handle has none, and a paint must not write a warning to the log.
    void encoderPaintsWithoutFileLookups()
    {
        OrvEncoder strip(&mRig->Window);
        strip.setGeometry(QRect(100, 30, 400, 60));
        strip.show();
        // Made after show(), so it collects the messages from here on. grab() paints at once,
        // which brings any warning into the log before the check.
        const MessageLog log;
        strip.grab();
        // The disabled look is painted as well, since it uses other colours.
        strip.setEnabled(false);
        strip.grab();
        QVERIFY2(log.Lines().isEmpty(), qPrintable(log.Lines().join(QLatin1Char('\n'))));
    }
};

TESSRA_TEST_MAIN(TouchSliderTest)
#include "tst_touchslider.moc"
