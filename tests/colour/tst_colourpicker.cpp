#include "ColourPicker.h"
#include "ColourRig.h"
#include "EngineRig.h"
#include "ManualTimer.h"
#include "Scene.h"
#include "Selection.h"
#include "TestMain.h"
#include "TouchRig.h"

#include <QImage>
#include <QSignalSpy>

using ColourRig::ColourAt;
using ColourRig::InWidget;

// The hue/saturation field under the console's touches: what a press, a drag
// and a release pick, fine mode, and the rings of the selected channels.
class ColourPickerTest : public QObject
{
    Q_OBJECT

    QScopedPointer<EngineRig> mRig;
    TouchRig* mTouch = nullptr;
    ColourPicker* mField = nullptr;

    int W() const { return mField->contentsRect().width(); }
    int H() const { return mField->contentsRect().height(); }

    void Press(const QPoint& p) { mTouch->Press(mField, InWidget(mField, p)); }
    void Move(const QPoint& p) { mTouch->Move(mField, InWidget(mField, p)); }
    void Release(const QPoint& p) { mTouch->Release(mField, InWidget(mField, p)); }

    static QColor Sent(const QSignalSpy& spy, int i) { return spy.at(i).at(0).value<QColor>(); }
    static int Op(const QSignalSpy& spy, int i) { return spy.at(i).at(1).value<int>(); }

    // Black pixels of the field's picture around a centre in field points.
    int RingPixels(const QImage& image, const QPoint& centre, int radius = 6) const
    {
        int count = 0;
        const QPoint c = InWidget(mField, centre);
        for (int y = c.y() - radius; y <= c.y() + radius; ++y)
            for (int x = c.x() - radius; x <= c.x() + radius; ++x)
                if (mField->contentsRect().contains(x, y) && image.pixelColor(x, y) == QColor(Qt::black))
                    ++count;
        return count;
    }

    // A channel of the live scene takes colour, as an edit from a page gives it.
    static void Colour(int ch, const QColor& colour)
    {
        gSelection.SetSelection(QByteArray(1, char(ch)));
        GetLiveScene()->NewColour(colour, eModifyPress, eFanOff);
        GetLiveScene()->NewColour(colour, eModifyRelease, eFanOff);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(EngineRig::Start());
        mRig.reset(new EngineRig);
        RegisterSharedMetaTypes();
        mTouch = new TouchRig;
        QVERIFY(mTouch->Exposed);
        mField = new ColourPicker(&mTouch->Window);
        mField->setObjectName(QStringLiteral("colourPicker"));
        mField->setFrameShape(QFrame::StyledPanel);
        mField->setFrameShadow(QFrame::Raised);
        mField->setGeometry(10, 40, 710, 370);
        mField->show();
    }

    void cleanupTestCase()
    {
        delete mTouch;
        mRig.reset();
        EngineRig::Stop();
    }

    void init()
    {
        mRig->Reset();
        gSelection.Clear();
        mField->SetFine(false);
    }

    // The field's edges give the limits; beyond them a drag stays there.
    void edges_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("hue");
        QTest::addColumn<int>("saturation");
        QTest::newRow("left edge") << "left" << 359 << -1;
        QTest::newRow("right edge") << "right" << 0 << -1;
        QTest::newRow("top edge") << "top" << -1 << 255;
        QTest::newRow("bottom edge") << "bottom" << -1 << 0;
    }

    void edges()
    {
        QFETCH(QString, where);
        QFETCH(int, hue);
        QFETCH(int, saturation);
        const QMap<QString, QPoint> points = {{"left", {0, H() / 2}},
                                              {"right", {W() - 1, H() / 2}},
                                              {"top", {W() / 2, 0}},
                                              {"bottom", {W() / 2, H() - 1}}};
        QSignalSpy spy(mField, &ColourPicker::NewColour);
        Press(points.value(where));
        Release(points.value(where));
        QCOMPARE(spy.count(), 2);
        for (int i = 0; i < 2; ++i) {
            if (hue >= 0)
                QCOMPARE(Sent(spy, i).hsvHue(), hue);
            if (saturation >= 0)
                QCOMPARE(Sent(spy, i).hsvSaturation(), saturation);
        }
    }

    void dragBeyondTheFieldSendsTheLimits()
    {
        QSignalSpy spy(mField, &ColourPicker::NewColour);
        Press({W() / 2, H() / 2});
        // Still inside the window: the surface reports no negative pixels.
        Move({-5, -30});
        Move({W() + 40, H() + 40});
        Release({W() + 40, -30});
        QCOMPARE(spy.count(), 4);
        QCOMPARE(Op(spy, 1), int(eModifyDrag));
        QCOMPARE(Sent(spy, 1), QColor::fromHsv(359, 255, 255));
        QCOMPARE(Sent(spy, 2), QColor::fromHsv(0, 0, 255));
        QCOMPARE(Op(spy, 3), int(eModifyRelease));
        QCOMPARE(Sent(spy, 3), QColor::fromHsv(0, 255, 255));
        // Between gestures there is no current colour.
        QCOMPARE(mField->Hue(), -1);
        QCOMPARE(mField->Saturation(), -1);
    }

    // Every colour goes out at full value; the field draws them at 200.
    void coloursGoOutAtFullValue()
    {
        QSignalSpy spy(mField, &ColourPicker::NewColour);
        const QList<QPoint> points = {{5, 5}, {W() / 3, H() / 4}, {W() - 20, H() - 30}};
        Press(points.at(0));
        Move(points.at(1));
        Release(points.at(2));
        QCOMPARE(spy.count(), 3);
        const QImage picture = mField->grab().toImage();
        for (int i = 0; i < spy.count(); ++i) {
            QCOMPARE(Op(spy, i), i);
            QCOMPARE(Sent(spy, i), ColourAt(mField, points.at(i)));
            QCOMPARE(Sent(spy, i).value(), 255);
            QCOMPARE(Sent(spy, i).alpha(), 255);
            QCOMPARE(picture.pixelColor(InWidget(mField, points.at(i))).value(), 200);
        }
    }

    // Fine mode goes on from where the last gesture ended, a fifth of the
    // finger's travel at a time.
    void fineGesture()
    {
        const QPoint last(300, 150);
        Press(last);
        Release(last);
        mField->SetFine(true);
        QSignalSpy spy(mField, &ColourPicker::NewColour);
        const QPoint press(100, 300);
        Press(press);
        Move(press + QPoint(50, 0));
        Move(press + QPoint(-50, 25));
        Release(press);
        QCOMPARE(spy.count(), 4);
        // The press starts the gesture from the last point, not the finger's.
        QCOMPARE(Op(spy, 0), int(eModifyPress));
        QCOMPARE(Sent(spy, 0), ColourAt(mField, last));
        QCOMPARE(Sent(spy, 1), ColourAt(mField, last + QPoint(10, 0)));
        QCOMPARE(Sent(spy, 2), ColourAt(mField, last + QPoint(-10, 5)));
        // Released at the press point: the last point's colour, which stays.
        QCOMPARE(Op(spy, 3), int(eModifyRelease));
        QCOMPARE(Sent(spy, 3), ColourAt(mField, last));

        spy.clear();
        Press(press);
        Release(press + QPoint(0, 50));
        QCOMPARE(Sent(spy, 1), ColourAt(mField, last + QPoint(0, 10)));
        // The next fine gesture goes on from there.
        spy.clear();
        Press(press);
        Release(press + QPoint(50, 0));
        QCOMPARE(Sent(spy, 0), ColourAt(mField, last + QPoint(0, 10)));
        QCOMPARE(Sent(spy, 1), ColourAt(mField, last + QPoint(10, 10)));
    }

    // One ring per selected channel on its live colour, none with nothing
    // selected; white sits on the bottom edge right of the field.
    void markers()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eRgbPar, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eRgbPar, 4));
        QVERIFY(mRig->Patch(2, EngineRig::eSpot, 8));
        const QColor red = QColor::fromHsv(0, 255, 255);
        const QColor pale = QColor::fromHsv(200, 100, 255);
        Colour(0, red);
        Colour(1, pale);
        Colour(2, Qt::white);
        gSelection.Clear();

        const QPoint redAt = mField->PointOf(0, 255);
        const QPoint paleAt = mField->PointOf(200, 100);
        const QPoint whiteAt(361 * (W() - 1) / 360, H() - 1);
        QCOMPARE(mField->PointOf(-1, 0), whiteAt);

        QImage picture = mField->grab().toImage();
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x)
                QVERIFY2(picture.pixelColor(InWidget(mField, {x, y})) != QColor(Qt::black),
                         qPrintable(QStringLiteral("a ring at %1,%2 with nothing selected").arg(x).arg(y)));

        gSelection.SetSelection(QByteArray("\x01\x02", 2));
        picture = mField->grab().toImage();
        QVERIFY(RingPixels(picture, paleAt) > 0);
        QVERIFY(RingPixels(picture, whiteAt) > 0);
        QCOMPARE(RingPixels(picture, redAt), 0);
        // A ring, not a dot: the colour itself shows through.
        QVERIFY(picture.pixelColor(InWidget(mField, paleAt)) != QColor(Qt::black));

        // The rings follow the live colours.
        gSelection.SetSelection(QByteArray("\x00", 1));
        picture = mField->grab().toImage();
        QVERIFY(RingPixels(picture, redAt) > 0);
        QCOMPARE(RingPixels(picture, paleAt), 0);
    }

    // The 40 ms repaint runs while the field is on screen only.
    void repaintRunsWhileShown()
    {
        auto* timer = new ManualRepeatingTimer(ColourPicker::cRepaintMs);
        mField->SetRepaintTimer(timer);
        QVERIFY(timer->IsActive());
        mField->hide();
        QVERIFY(!timer->IsActive());
        mField->show();
        QVERIFY(timer->IsActive());
    }
};

TESSRA_TEST_MAIN(ColourPickerTest)
#include "tst_colourpicker.moc"
