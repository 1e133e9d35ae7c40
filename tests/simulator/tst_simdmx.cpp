#include "DmxViewWidget.h"
#include "FixtureCtrl.h"
#include "FixtureRig.h"
#include "LiveWidget.h"
#include "Merger.h"
#include "PatchStore.h"
#include "Scene.h"
#include "TestMain.h"

#include <QLabel>

using namespace FixtureRig;

// The DMX cells and rig tiles over a real patch and the merged output scene.
class SimDmxTest : public QObject
{
    Q_OBJECT

    Scene* mOutput = nullptr;

    // A 300x200 window, shown, with a cell of channel at place that the
    // mouse has just entered.
    static DmxViewWidget* HoveredCell(QWidget* window, const QPoint& place, BYTE channel)
    {
        window->resize(300, 200);
        auto* cell = new DmxViewWidget(window);
        cell->setGeometry(QRect(place, QSize(32, 34)));
        cell->SetChannel(channel);
        window->show();
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(cell, &enter);
        return cell;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Start());
        Clear();
        QVERIFY(PatchAll());
        mOutput = gMerger.OutputScene();
        QVERIFY(mOutput->GetFixture(eHead));
        mOutput->GetFixture(eHead)->SetLevel(65535, 0);
        mOutput->GetFixture(eDimmer)->SetLevel(32768, 0);
    }

    void cleanupTestCase() { Stop(); }

    // Every attribute with its present value; a fine channel gets a line
    // of its own.
    void hoverText()
    {
        DmxViewWidget cell;
        cell.SetChannel(eHead);
        T_FixtureDmx dmx;
        mOutput->GetDmx(eHead, dmx);
        QVERIFY(dmx.count > 0);
        const QStringList lines = cell.HoverText().split('\n');
        QCOMPARE(lines.first(), QStringLiteral("4: %1 :: %2 (%3)")
                                    .arg(gPatchStore.GetMake(eHead), gPatchStore.GetModel(eHead))
                                    .arg(gPatchStore.GetStartDmx(eHead)));
        const QList<T_Attribute> attributes = gPatchStore.GetAttributes(eHead);
        int fines = 0;
        for (const T_Attribute& attribute : attributes)
            fines += attribute.fine_chan != -1 ? 1 : 0;
        QVERIFY(fines > 0);
        QCOMPARE(lines.size(), 1 + attributes.size() + fines);
        const T_Attribute& first = attributes.first();
        QCOMPARE(lines.at(1), QStringLiteral("    %1: %2\t%3")
                                  .arg(first.channel, 2)
                                  .arg(first.name, -32)
                                  .arg(int(BYTE(dmx.data.at(first.channel - 1))), -3));
        QVERIFY(cell.HoverText().contains(QStringLiteral(" fine")));
    }

    void unpatchedChannel()
    {
        DmxViewWidget cell;
        cell.SetChannel(20);
        cell.resize(32, 34);
        QCOMPARE(cell.HoverText(), QString());
        const QImage image = cell.grab().toImage();
        QCOMPARE(image.pixelColor(10, 32), QColor(Qt::darkGray));
        QVERIFY(image.pixelColor(1, 20) != QColor(Qt::green));
    }

    // Bars for the bytes of a patched channel: the dimmer at half level
    // gives one bar of 128 / 7 = 18 pixels above y 30.
    void bars()
    {
        DmxViewWidget cell;
        cell.SetChannel(eDimmer);
        cell.resize(32, 34);
        const QImage image = cell.grab().toImage();
        QCOMPARE(image.pixelColor(10, 32), QColor(Qt::white));
        QCOMPARE(image.pixelColor(1, 30), QColor(Qt::green));
        QCOMPARE(image.pixelColor(1, 30 - 18), QColor(Qt::green));
        QVERIFY(image.pixelColor(1, 30 - 20) != QColor(Qt::green));
        QVERIFY(image.pixelColor(3, 25) != QColor(Qt::green));
    }

    // Near the window's right edge the label ends 20 px inside it.
    void hoverLabelPlace()
    {
        QWidget window;
        DmxViewWidget* cell = HoveredCell(&window, QPoint(260, 50), eHead);
        QLabel* label = DmxViewWidget::HoverLabel();
        QVERIFY(label->isVisible());
        QCOMPARE(label->parentWidget(), &window);
        QCOMPARE(label->x() + label->width(), 300 - 20);
        QCOMPARE(label->y(), 50 + 34 + 10);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(cell, &leave);
        QVERIFY(!label->isVisible());
    }

    // The label goes with the window it was last shown in; the next hover,
    // in another window, shows a label again.
    void hoverLabelOutlivesItsWindow()
    {
        auto* first = new QWidget;
        HoveredCell(first, QPoint(10, 10), eHead);
        QCOMPARE(DmxViewWidget::HoverLabel()->parentWidget(), first);
        delete first;
        QCOMPARE(DmxViewWidget::HoverLabel(), nullptr);

        QWidget second;
        HoveredCell(&second, QPoint(10, 10), eDimmer);
        QLabel* label = DmxViewWidget::HoverLabel();
        QVERIFY(label);
        QVERIFY(label->isVisible());
        QCOMPARE(label->parentWidget(), &second);
        QVERIFY(label->text().startsWith(QStringLiteral("%1: ").arg(eDimmer + 1)));
    }

    void rigTileLevel()
    {
        LiveWidget tile;
        tile.SetIndex(eDimmer);
        const QImage image = tile.grab().toImage();
        // Half level of white over the dark base.
        const QColor fill = image.pixelColor(22, 22);
        QVERIFY2(fill.red() > 130 && fill.red() < 150, qPrintable(fill.name()));
        // An unpatched channel: the plain grey of a tile without a fixture.
        LiveWidget unpatched;
        unpatched.SetIndex(30);
        QCOMPARE(unpatched.grab().toImage().pixelColor(22, 22), QColor(128, 128, 128));
    }
};

TESSRA_TEST_MAIN(SimDmxTest)
#include "tst_simdmx.moc"
