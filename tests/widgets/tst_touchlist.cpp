/*
 * Sends presses, moves and releases to a touch list, steps a scrolling text label by hand, and
 * paints list rows into images to see what appears. One TouchRig and one CharmClock are made
 * before the first test and shared; a widget under test belongs to a single test and mostly hangs
 * on the rig's window. List tests go through NewList, then read the click signal, the selection
 * and LastRow. Label tests hand the label a ManualTimer, so steps come when the test expires it.
 * Delegate tests compare pixels, with the standard delegate's or with a wanted colour.
 */
#include "HtmlItemDelegate.h"
#include "OrvListWidget.h"
#include "OrvScrollText.h"
#include "TestMain.h"
#include "TouchRig.h"

#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>

// Carried by the list's itemClicked signal.
Q_DECLARE_METATYPE(QListWidgetItem*)

namespace
{
// A list that counts the releases reaching its own handler.
class ProbeList : public OrvListWidget
{
public:
    using OrvListWidget::OrvListWidget;
    // Counts what the list did not use up as a tap: tapDistance expects 0 after a tap and 1 after
    // a drag.
    int Releases = 0;

protected:
    // The base class is not called, so a release counted here causes no click or selection of its
    // own.
    void mouseReleaseEvent(QMouseEvent*) override { ++Releases; }
};

// Whether a pixel of the area is the colour, give or take the last bits of
// the text's smoothing.
bool HasColour(const QImage& image, const QRect& area, QRgb colour)
{
    // QRect's bottom() and right() are the last pixels inside the area, hence the <=. The area
    // must lie within the image, because QImage::pixel() needs a valid position.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Each channel may differ by up to 16 on its own. For white, 239 to 255 passes in all
            // three channels; pure red fails, as its green is 255 away.
            if (qAbs(qRed(pixel) - qRed(colour)) <= 16 && qAbs(qGreen(pixel) - qGreen(colour)) <= 16 &&
                qAbs(qBlue(pixel) - qBlue(colour)) <= 16)
                return true;
        }
    return false;
}
} // namespace

// The touch list, the marquee label and the HTML rows.
class TouchListTest : public QObject
{
    Q_OBJECT

    TouchRig* mRig = nullptr;
    // Moved on only by Tap: 10 before a move, and to rest after the release.
    CharmClock* mClock = nullptr;

    // The list is a child of the shared window, so a test deletes it at its end; otherwise it
    // would still lie there during later tests. Each row's text carries its own index, counted
    // from 0.
    ProbeList* NewList(int rows, QAbstractItemView::SelectionMode mode = QAbstractItemView::SingleSelection)
    {
        auto* list = new ProbeList(&mRig->Window);
        list->setGeometry(50, 40, 300, 400);
        list->setSelectionMode(mode);
        list->setFocusPolicy(Qt::NoFocus); // focus would make row 0 current
        for (int row = 0; row < rows; ++row)
            list->addItem(QString("Row %1").arg(row));
        list->show();
        return list;
    }

    // A tap on the middle of a row.
    void Tap(OrvListWidget* list, int row, const QPoint& off = QPoint())
    {
        // visualItemRect() answers in viewport coordinates, which is why the touches go to the
        // viewport and not to the list. The row must be scrolled into view first, or the point
        // lies outside the viewport.
        const QPoint at = list->visualItemRect(list->item(row)).center();
        mRig->Press(list->viewport(), at);
        // A default off is the null point, which means press and release on the same spot with no
        // move between. With an offset the finger first moves there and is then released at the
        // same place.
        if (!off.isNull()) {
            mClock->Pass(10);
            mRig->Move(list->viewport(), at + off);
        }
        mRig->Release(list->viewport(), at + off);
        // Callers check the state after everything on the clock has settled, and the next Tap of
        // the same test starts from rest.
        mClock->TickToRest();
    }

    // Room for a label of 200 px: "Gala" stands still in it, the long show names do not fit and
    // scroll.
    static QSize Label() { return QSize(200, 20); }

private slots:
    void initTestCase()
    {
        // QSignalSpy stores signal arguments as QVariants, so the pointer type must be registered
        // before the first spy on itemClicked is made.
        qRegisterMetaType<QListWidgetItem*>();
        mRig = new TouchRig;
        mClock = new CharmClock;
    }

    void cleanupTestCase()
    {
        // The rig goes first, and its window with it, while the clock still exists.
        delete mRig;
        delete mClock;
    }

    // --- OrvListWidget -------------------------------------------------

    void tapDistance_data()
    {
        QTest::addColumn<QPoint>("off");
        QTest::addColumn<bool>("taps");
        QTest::newRow("on the spot") << QPoint(0, 0) << true;
        // The limit holds for each axis by itself. This point is about 7 px away in a straight
        // line and still taps, while 6 px along one axis does not.
        QTest::newRow("5 px right and down") << QPoint(5, 5) << true;
        QTest::newRow("5 px left and up") << QPoint(-5, -5) << true;
        QTest::newRow("6 px right") << QPoint(6, 0) << false;
        QTest::newRow("6 px down") << QPoint(0, 6) << false;
        QTest::newRow("6 px up") << QPoint(0, -6) << false;
    }

    // A press and release within 5 px on both axes taps the item; further
    // apart the release goes on to the list.
    void tapDistance()
    {
        QFETCH(QPoint, off);
        QFETCH(bool, taps);
        ProbeList* list = NewList(40);
        // Row 15 well inside the scrolled list.
        list->verticalScrollBar()->setValue(list->visualItemRect(list->item(10)).top());
        QSignalSpy clicked(list, &QListWidget::itemClicked);
        Tap(list, 15, off);
        // The two outcomes exclude each other. A tap gives one click, no release in the handler,
        // and row 15 as last and selected row. A drag gives no click, one release, LastRow -1 and
        // an empty selection, so the press alone must not select anything.
        QCOMPARE(clicked.count(), taps ? 1 : 0);
        QCOMPARE(list->Releases, taps ? 0 : 1);
        QCOMPARE(list->LastRow(), taps ? 15 : -1);
        QCOMPARE(list->selectedItems().size(), taps ? 1 : 0);
        delete list;
    }

    // Empty space below the last item takes no tap.
    void tapBelowTheLastItem()
    {
        // Three rows end above y 300 as long as a row is lower than 100 px, so the touch below
        // meets no item.
        ProbeList* list = NewList(3);
        QSignalSpy clicked(list, &QListWidget::itemClicked);
        mRig->Press(list->viewport(), QPoint(100, 300));
        mRig->Release(list->viewport(), QPoint(100, 300));
        QCOMPARE(clicked.count(), 0);
        QVERIFY(list->selectedItems().isEmpty());
        QCOMPARE(list->currentRow(), -1);
        delete list;
    }

    // Single selection: tapping the selected item clicks it again, another
    // item takes the selection and the current row.
    void singleSelectionTaps()
    {
        ProbeList* list = NewList(10);
        QSignalSpy clicked(list, &QListWidget::itemClicked);
        Tap(list, 2);
        // The second tap on the same row must not toggle: the clicks go up to 2 while item 2 stays
        // selected.
        Tap(list, 2);
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(2)});
        Tap(list, 5);
        QCOMPARE(clicked.count(), 3);
        // The spy's last entry belongs to the third tap, and its first argument is the clicked
        // item.
        QCOMPARE(clicked.last().first().value<QListWidgetItem*>(), list->item(5));
        QCOMPARE(list->currentRow(), 5);
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(5)});
        delete list;
    }

    // Multi-selection: each tap toggles its item.
    void multiSelectionToggles()
    {
        ProbeList* list = NewList(10, QAbstractItemView::MultiSelection);
        QSignalSpy clicked(list, &QListWidget::itemClicked);
        Tap(list, 1);
        Tap(list, 3);
        QCOMPARE(list->selectedItems().size(), 2);
        // Row 1 is tapped for the second time, so the selection goes from rows 1 and 3 to row 3
        // alone. The tap that deselects counts as a click too, which makes three.
        Tap(list, 1);
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(3)});
        QCOMPARE(clicked.count(), 3);
        delete list;
    }

    // Space taps the current row; without one it only forgets the last row.
    void spaceKey()
    {
        ProbeList* list = NewList(10);
        QSignalSpy clicked(list, &QListWidget::itemClicked);
        Tap(list, 4);
        QCOMPARE(list->LastRow(), 4);
        // Leaves Space without a row to tap. The click count must then stay at the 1 from the tap
        // on row 4, and LastRow drops from 4 to -1.
        list->setCurrentItem(nullptr);
        list->clearSelection();
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(list->LastRow(), -1);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(list->selectedItems().isEmpty());
        // NoUpdate makes row 7 current without selecting it, so the selection checked below can
        // only come from the key.
        list->setCurrentRow(7, QItemSelectionModel::NoUpdate);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(list->LastRow(), 7);
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(7)});
        // Clear() has to drop the last row along with the items: LastRow goes from 7 back to -1.
        list->Clear();
        QCOMPARE(list->count(), 0);
        QCOMPARE(list->LastRow(), -1);
        delete list;
    }

    void selectRow_data()
    {
        // The list has rows 0 to 9 and starts with row 2 selected. The rows -1 and 10 are the
        // nearest ones outside, so they must leave 2 in place.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("selected");
        QTest::newRow("negative") << -1 << 2;
        QTest::newRow("one past the end") << 10 << 2;
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("last") << 9 << 9;
    }

    // SelectRow never clicks; a row outside the list changes nothing.
    void selectRow()
    {
        QFETCH(int, row);
        QFETCH(int, selected);
        ProbeList* list = NewList(10);
        list->SelectRow(2);
        // The spies are made after the first SelectRow, so its signals are not counted.
        QSignalSpy clicked(list, &QListWidget::itemClicked);
        QSignalSpy changed(list, &QListWidget::itemSelectionChanged);
        list->SelectRow(row);
        QCOMPARE(clicked.count(), 0);
        // A refused row gives no change signal at all; rows 0 and 9 give at least one. The exact
        // number is left open.
        QCOMPARE(changed.isEmpty(), selected == 2);
        QCOMPARE(list->currentRow(), selected);
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(selected)});
        delete list;
    }

    // --- OrvScrollText -------------------------------------------------

    void shortTextStandsStill()
    {
        OrvScrollText label(&mRig->Window);
        auto* timer = new ManualTimer(OrvScrollText::cStepMs);
        // The test keeps its pointer to watch and expire the timer after handing it to the label.
        label.SetTimer(timer);
        label.show();
        // The label is resized after show() because Qt holds back the resize event of a hidden
        // widget until it is shown.
        label.resize(Label());
        label.setText("Gala");
        QVERIFY(!label.IsScrolling());
        QVERIFY(!timer->IsActive());
        QCOMPARE(label.text(), QString("Gala"));
    }

    // A text wider than the room waits 1.6 s (32 steps of 50 ms), then runs
    // 2 px a step and wraps after the separator without pausing again.
    void longTextScrolls()
    {
        OrvScrollText label(&mRig->Window);
        auto* timer = new ManualTimer(OrvScrollText::cStepMs);
        label.SetTimer(timer);
        label.show();
        QCOMPARE(timer->Interval(), 50);
        label.resize(Label());
        const QString text = "The Midsummer Night Gala, second half";
        label.setText(text);
        QVERIFY(label.IsScrolling());
        // The pause is counted in the position itself: 32 steps of 2 px before zero make -64, and
        // the run begins at 0.
        QCOMPARE(label.ScrollPosition(), -64);
        // One cycle is the text and the separator measured as one string, with the default
        // separator of three dashes between spaces.
        QCOMPARE(label.CycleWidth(), label.fontMetrics().horizontalAdvance(text + "   ---   "));
        // After 31 steps the position is -64 + 62 = -2. The 32nd step ends the pause at 0 and the
        // 33rd is the first to move the text on to 2.
        for (int step = 1; step <= 31; ++step)
            QVERIFY(timer->Expire());
        QCOMPARE(label.ScrollPosition(), -2);
        QVERIFY(timer->Expire());
        QCOMPARE(label.ScrollPosition(), 0);
        QVERIFY(timer->Expire());
        QCOMPARE(label.ScrollPosition(), 2);
        int previous = 0;
        int steps = 0;
        // Runs until the position falls, which leaves the last one before the wrap in previous.
        // The bound of 10000 steps ends the loop if the label never wraps.
        do {
            previous = label.ScrollPosition();
            QVERIFY(timer->Expire());
            ++steps;
        } while (label.ScrollPosition() > previous && steps < 10000);
        // The run wraps seamlessly, without a second pause.
        QCOMPARE(label.ScrollPosition(), previous + 2 - label.CycleWidth());
        // The overshoot is carried into the next round: with a cycle of 301 px, position 300 goes
        // to 300 + 2 - 301 = 1. A negative position would be a pause.
        QVERIFY(label.ScrollPosition() >= 0);

        // A new text waits again.
        label.setText(text + " (encore)");
        QCOMPARE(label.ScrollPosition(), -64);
        QVERIFY(timer->IsActive());
        // A new separator changes the cycle at once, without setting the text again.
        label.setSeparator(" | ");
        QCOMPARE(label.CycleWidth(), label.fontMetrics().horizontalAdvance(text + " (encore) | "));
    }

    // Resizing across the width of the text switches the mode.
    void resizeSwitchesMode()
    {
        OrvScrollText label(&mRig->Window);
        auto* timer = new ManualTimer(OrvScrollText::cStepMs);
        label.SetTimer(timer);
        label.show();
        label.resize(Label());
        label.setText("The Midsummer Night Gala, second half");
        QVERIFY(label.IsScrolling());
        // At 700 px the text fits. The mode must follow from the resize alone, as no text is set
        // again in either direction.
        label.resize(700, label.height());
        QVERIFY(!label.IsScrolling());
        QVERIFY(!timer->IsActive());
        label.resize(Label());
        QVERIFY(label.IsScrolling());
        QVERIFY(timer->IsActive());
        QCOMPARE(label.ScrollPosition(), -64);
    }

    void descendersStayInside_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scrolling");
        QTest::newRow("standing") << 700 << "Night" << false;
        QTest::newRow("running") << Label().width() << "The Midsummer Night Gala, gypsy jig" << true;
        // The word "larger" in this row's name is what makes the test double the font size, so it
        // must survive a renaming.
        QTest::newRow("running, larger font") << Label().width() << "Night: jugglery, gypsy jig" << true;
    }

    // "Night" keeps the tail of its g: the label draws the whole line, as
    // much ink as the same label with room to spare above and below.
    void descendersStayInside()
    {
        QFETCH(int, width);
        QFETCH(QString, text);
        QFETCH(bool, scrolling);
        // Sums the darkness of a freshly made label that is extraHeight px higher than it makes
        // itself. Returns -1 when the label is not in the mode the row expects.
        const auto ink = [&](int extraHeight) {
            OrvScrollText label(&mRig->Window);
            label.SetTimer(new ManualTimer(OrvScrollText::cStepMs));
            if (QString(QTest::currentDataTag()).contains("larger")) {
                QFont larger = label.font();
                larger.setPointSize(larger.pointSize() * 2);
                label.setFont(larger);
            }
            // On a filled white ground an empty pixel adds 0 and a black one 255. The additional
            // blank lines of the higher label therefore add nothing, and the sums differ only if
            // the lower one cuts ink off.
            label.setAutoFillBackground(true);
            QPalette palette = label.palette();
            palette.setColor(QPalette::Window, Qt::white);
            palette.setColor(QPalette::WindowText, Qt::black);
            label.setPalette(palette);
            label.show();
            // The height read here is the one the label took when shown, with the larger font if
            // set. Fixing it keeps it through the resize and the new text.
            label.setFixedHeight(label.height() + extraHeight);
            label.resize(width, label.height());
            label.setText(text);
            if (label.IsScrolling() != scrolling)
                return -1;
            const QImage image = label.grab().toImage();
            int dark = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    dark += 255 - qGray(image.pixel(x, y));
            return dark;
        };
        const int fitted = ink(0);
        // Needed before the comparison: two labels in the wrong mode (-1) or two blank ones (0)
        // would compare equal.
        QVERIFY(fitted > 0);
        QCOMPARE(fitted, ink(20));
    }

    void edgesFade_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("faded");
        QTest::newRow("64 px: never faded") << 64 << false;
        // One pixel over the limit, so the pair 64 and 65 pins the exact width at which fading
        // starts.
        QTest::newRow("65 px: faded") << 65 << true;
        QTest::newRow("200 px: faded") << 200 << true;
    }

    // The right edge of a running text fades out, except on a label of
    // 64 px or less.
    void edgesFade()
    {
        QFETCH(int, width);
        QFETCH(bool, faded);
        OrvScrollText label(&mRig->Window);
        auto* timer = new ManualTimer(OrvScrollText::cStepMs);
        label.SetTimer(timer);
        label.show();
        label.setAutoFillBackground(true);
        QPalette palette = label.palette();
        palette.setColor(QPalette::Window, Qt::black);
        palette.setColor(QPalette::WindowText, Qt::white);
        label.setPalette(palette);
        label.resize(width, label.height());
        label.setText(QString(60, QChar(0x2588))); // full blocks: text on every pixel
        QVERIFY(label.IsScrolling());
        // 40 steps lead from -64 to 16, so the picture shows the text running and not in its
        // pause.
        for (int step = 0; step < 40; ++step)
            timer->Expire();
        const QImage image = label.grab().toImage();
        const int y = label.height() / 2;
        // The middle must stay pure white at each width, so the fade may not reach it: at 65 px
        // that is x 32, with the edge at x 64.
        QCOMPARE(image.pixel(width / 2, y), qRgb(255, 255, 255));
        const QRgb edge = image.pixel(width - 1, y);
        QCOMPARE(edge == qRgb(255, 255, 255), !faded);
        // Not being white is not enough: the last pixel has to be almost the black of the
        // background.
        if (faded)
            QVERIFY2(qGray(edge) < 32, qPrintable(QString::number(qGray(edge))));
    }

    void markupIsShownAsText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bold") << "<b>Gala</b>";
        QTest::newRow("image") << "<img src=\"x\">Show";
        QTest::newRow("entity") << "Rock &amp; Roll";
    }

    // A show name with markup shows as the characters it is, still and
    // scrolling.
    void markupIsShownAsText()
    {
        QFETCH(QString, name);
        OrvScrollText label(&mRig->Window);
        label.SetTimer(new ManualTimer(OrvScrollText::cStepMs));
        label.show();
        label.resize(Label());
        label.setText(name);
        QVERIFY(!label.IsScrolling());
        // The reference is a plain-text QLabel with the same parent and size, so both inherit the
        // same font and palette. Markup taken as formatting would make the pictures differ.
        QLabel plain(&mRig->Window);
        plain.setTextFormat(Qt::PlainText);
        plain.setText(name);
        plain.resize(label.size());
        QCOMPARE(label.grab().toImage(), plain.grab().toImage());

        const QString longName = name + QString(" of the Midsummer Night, second half");
        label.setText(longName);
        QVERIFY(label.IsScrolling());
        // The width is measured over the raw characters, tags included; a label that interpreted
        // them would come out with another cycle.
        QCOMPARE(label.CycleWidth(), label.fontMetrics().horizontalAdvance(longName + "   ---   "));
    }

    // --- HtmlItemDelegate ----------------------------------------------

    // Rows without markup look exactly as the standard delegate draws them,
    // selected or not.
    void plainRowsAsTheStandardDelegate()
    {
        QListWidget list;
        // The lone ampersand in the last text must not make the row count as markup.
        list.addItems({"Chase 1", "Ballyhoo fast", "Wave & fade"});
        HtmlItemDelegate html;
        QStyledItemDelegate standard;
        for (int row = 0; row < list.count(); ++row) {
            for (bool selected : {false, true}) {
                QStyleOptionViewItem option;
                option.initFrom(&list);
                option.widget = &list;
                // Set after initFrom(), which fills the rectangle with the list's own.
                option.rect = QRect(0, 0, 300, HtmlItemDelegate::cRowHeight);
                if (selected)
                    option.state |= QStyle::State_Selected;
                const QModelIndex index = list.model()->index(row, 0);
                QImage byHtml(300, 32, QImage::Format_ARGB32_Premultiplied);
                QImage byStandard = byHtml;
                for (QImage* image : {&byHtml, &byStandard}) {
                    // A new QImage has undefined content, so both start from the same black;
                    // otherwise unpainted pixels could differ by chance.
                    image->fill(Qt::black);
                    QPainter painter(image);
                    (image == &byHtml ? static_cast<QStyledItemDelegate&>(html) : standard)
                        .paint(&painter, option, index);
                }
                QCOMPARE(byHtml, byStandard);
            }
        }
    }

    void htmlRows_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("markup: white") << "<b>HHHHHH</b>" << QColor(Qt::white);
        QTest::newRow("markup with its own colour")
            << "<span style='color:#00ff00'><b>HHHHHH</b></span>" << QColor(0, 255, 0);
    }

    // HTML rows are painted white unless they set their colour; every row
    // is 32 px high.
    void htmlRows()
    {
        QFETCH(QString, row);
        QFETCH(QColor, colour);
        QListWidget list(&mRig->Window);
        list.resize(300, 200);
        QPalette palette = list.palette();
        // The list's own colours are black and red, so white in the picture has to come from the
        // delegate.
        palette.setColor(QPalette::Base, Qt::black);
        palette.setColor(QPalette::Text, Qt::red);
        list.setPalette(palette);
        // setItemDelegate() does not take ownership; the list deletes the delegate because it is
        // its parent.
        list.setItemDelegate(new HtmlItemDelegate(&list));
        list.addItems({"Plain row", row});
        for (int i = 0; i < list.count(); ++i)
            QCOMPARE(list.visualItemRect(list.item(i)).height(), HtmlItemDelegate::cRowHeight);
        const QImage image = list.grab().toImage();
        // visualItemRect() counts from the viewport, but the picture shows the whole list with its
        // frame, so the rectangle is moved by the viewport's position.
        const QRect rowRect = list.visualItemRect(list.item(1)).translated(list.viewport()->pos());
        QVERIFY(HasColour(image, rowRect, colour.rgb()));
        // Green text must replace the white, not add to it. For the white row this check would
        // contradict the one above.
        if (colour != Qt::white)
            QVERIFY(!HasColour(image, rowRect, qRgb(255, 255, 255)));
        // The plain row keeps the list's text colour.
        const QRect plainRect = list.visualItemRect(list.item(0)).translated(list.viewport()->pos());
        QVERIFY(!HasColour(image, plainRect, qRgb(255, 255, 255)));
    }
};

TESSRA_TEST_MAIN(TouchListTest)
#include "tst_touchlist.moc"
