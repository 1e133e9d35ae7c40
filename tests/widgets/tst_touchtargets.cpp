/*
 * Builds small pages of plain widgets with known sizes and compares the text that the touch check
 * and the form check report with the text expected. Most cases are table rows: each holds a
 * function that fills an empty page and the list of faults it should give, and one test body
 * builds, shows and measures that page. The widget helpers fix object names and geometry because
 * the expected texts quote both. Rows may attach a list to the global gFlickCharm, which outlives
 * the page, so the body detaches before the page dies. Two further tests stand alone: one reads a
 * form written to a temporary folder, the other works out icon contrast by hand.
 */
#include "FlickCharm.h"
#include "FormSizes.h"
#include "GuiTestFrame.h"
#include "OrvListWidget.h"
#include "TestMain.h"
#include "TouchRows.h"
#include "TouchTargetCheck.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace
{
// A page whose narrow controls a test names.
class NamingPage : public VexaDlgBase
{
public:
    NamingPage()
        : VexaDlgBase(eAboutPage, nullptr)
    {
    }
    // Keys are object names, values the reason why the narrow control is acceptable. The map is
    // empty unless a row's builder fills it, so other rows are measured without exceptions.
    QMap<QString, QString> NarrowTouchTargets() const override { return Narrow; }
    QMap<QString, QString> Narrow;
};

using PageBuilder = std::function<void(NamingPage*)>;

// The parent owns the button. Name and size reappear in the expected text, as in "btnGo button
// 80x26", so a change here must be made there too.
QPushButton* Button(QWidget* parent, const QRect& place)
{
    auto* button = new QPushButton(QStringLiteral("Go"), parent);
    button->setObjectName(QStringLiteral("btnGo"));
    button->setGeometry(place);
    return button;
}

// A list of rows of that height, 200 px high, with rows going past it.
QListWidget* List(QWidget* parent, int rowHeight, int rows)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("lstRows"));
    list->setGeometry(10, 10, 200, 200);
    // Rows times height decides whether the list has to scroll: 4 rows of 40 px take 160 of the
    // 200 px and fit, 12 take 480 and don't.
    for (int row = 0; row < rows; ++row) {
        auto* item = new QListWidgetItem(QStringLiteral("Row %1").arg(row), list);
        // The hint fixes the row height whatever the font or style. Its width of 100 stays below
        // the list's 200, so no sideways scrolling comes in.
        item->setSizeHint(QSize(100, rowHeight));
    }
    return list;
}

// The selection behaviour decides what a tap has to hit: with SelectRows the row height counts and
// narrow columns pass, with SelectItems the column width counts as well.
QTableWidget* Table(QWidget* parent, QAbstractItemView::SelectionBehavior picks, int rowHeight, int columnWidth)
{
    auto* table = new QTableWidget(3, 3, parent);
    table->setObjectName(QStringLiteral("tblCells"));
    table->setGeometry(10, 10, 400, 300);
    table->setSelectionBehavior(picks);
    table->verticalHeader()->hide();
    // A table view's column headings are clickable by default. Turned off here, they don't add
    // faults of their own to the rows that test cells.
    table->horizontalHeader()->setSectionsClickable(false);
    // A least section size of 1 keeps the style's own minimum from getting in the way of the 17 px
    // rows and 30 px columns asked for below.
    table->verticalHeader()->setMinimumSectionSize(1);
    table->horizontalHeader()->setMinimumSectionSize(1);
    for (int i = 0; i < 3; ++i) {
        table->setRowHeight(i, rowHeight);
        table->setColumnWidth(i, columnWidth);
    }
    return table;
}

// A table whose column headings are tapped (to sort, say), that high.
QTableWidget* Headed(QWidget* parent, bool tapped, int headerHeight)
{
    // Rows of 40 px raise no fault, so a heading is the one thing left to report. The 60 px
    // columns give the width in "60x29".
    QTableWidget* table = Table(parent, QAbstractItemView::SelectRows, 40, 60);
    table->horizontalHeader()->setSectionsClickable(tapped);
    table->horizontalHeader()->setFixedHeight(headerHeight);
    return table;
}

// A touch slider 300 px long: its strip that high, its handle that much
// higher than its groove.
QSlider* Slider(QWidget* parent, int height, int handleReach)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QStringLiteral("sldrLevel"));
    slider->setGeometry(10, 10, 300, height);
    // The negative margin lets the handle stick out above and below the 8 px groove, so its height
    // is 8 + 2 * handleReach: a reach of 4 gives 16 px, a reach of 16 gives 40 px.
    slider->setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: 8px; background: black; }"
                                         "QSlider::handle:horizontal { width: 30px; margin: -%1px 0; }")
                              .arg(handleReach));
    return slider;
}

QTabWidget* Tabs(QWidget* parent, int tabHeight)
{
    auto* tabs = new QTabWidget(parent);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->setGeometry(10, 10, 400, 300);
    // The style sheet fixes each tab's size, so the expected 100x26 doesn't depend on the font or
    // on the length of the tab's text.
    tabs->setStyleSheet(QStringLiteral("QTabBar::tab { height: %1px; width: 100px; }").arg(tabHeight));
    tabs->addTab(new QWidget, QStringLiteral("Speed"));
    tabs->addTab(new QWidget, QStringLiteral("Direction"));
    return tabs;
}
} // namespace

// Lets a std::function travel through QVariant, which the test table's columns need. It has to
// stand at global scope, outside the unnamed namespace, because it specialises a Qt template.
Q_DECLARE_METATYPE(PageBuilder)

// The smoke run's touch check on pages built for it: what a fingertip cannot
// hit is found, what it can or what the page names is not.
class TouchTargetsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before sizeFaults() because of the _data suffix. The builders are only
    // stored here and run later, once per row, on that row's own page. Each lambda is wrapped in
    // PageBuilder explicitly, since the type streamed in must match the column's type.
    void sizeFaults_data()
    {
        // The column names must equal the variable names that sizeFaults() fetches.
        QTest::addColumn<PageBuilder>("build");
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("button of a finger") << PageBuilder([](NamingPage* page) {
            Button(page, {10, 10, 80, 40});
        }) << QStringList();
        QTest::newRow("button too low") << PageBuilder([](NamingPage* page) {
            Button(page, {10, 10, 80, 26});
        }) << QStringList{"btnGo button 80x26"};
        // Same 80x26 as the row before, which is a fault when enabled; a button that takes no taps
        // is left out.
        QTest::newRow("disabled button") << PageBuilder([](NamingPage* page) {
            Button(page, {10, 10, 80, 26})->setEnabled(false);
        }) << QStringList();
        QTest::newRow("hidden button") << PageBuilder([](NamingPage* page) {
            Button(page, {10, 10, 80, 26})->hide();
        }) << QStringList();
        // Too small at 30x30, but the page lists the button by its object name with a reason, so
        // it isn't reported.
        QTest::newRow("named by its page") << PageBuilder([](NamingPage* page) {
            Button(page, {10, 10, 30, 30});
            page->Narrow.insert(QStringLiteral("btnGo"), QStringLiteral("soft key 1 does the same"));
        }) << QStringList();
        // Radio buttons and check boxes are reported under the word "button" too. The check box is
        // 40 px high and passes, so just the radio button appears.
        QTest::newRow("radio rows 20 apart") << PageBuilder([](NamingPage* page) {
            auto* radio = new QRadioButton(QStringLiteral("UDP"), page);
            radio->setObjectName(QStringLiteral("btnUdp"));
            radio->setGeometry(10, 10, 120, 20);
            auto* box = new QCheckBox(QStringLiteral("Invert"), page);
            box->setObjectName(QStringLiteral("chkInvert"));
            box->setGeometry(10, 60, 120, 40);
        }) << QStringList{"btnUdp button 120x20"};
        // Both fields are 100x30. The read-only one takes no input and is skipped, which leaves
        // edtLevel.
        QTest::newRow("field") << PageBuilder([](NamingPage* page) {
            auto* field = new QLineEdit(page);
            field->setObjectName(QStringLiteral("edtLevel"));
            field->setGeometry(10, 10, 100, 30);
            auto* shown = new QLineEdit(page);
            shown->setObjectName(QStringLiteral("edtShown"));
            shown->setGeometry(10, 50, 100, 30);
            shown->setReadOnly(true);
        }) << QStringList{"edtLevel field 100x30"};
        QTest::newRow("tabs too low") << PageBuilder([](NamingPage* page) {
            Tabs(page, 26);
        }) << QStringList{"tabs/QTabBar tab \"Speed\" 100x26", "tabs/QTabBar tab \"Direction\" 100x26"};
        QTest::newRow("tabs of a finger") << PageBuilder([](NamingPage* page) { Tabs(page, 40); }) << QStringList();
        // Five rows of 17 px take 85 px and fit, so the row height is the sole fault and no
        // scrolling fault joins it.
        QTest::newRow("list rows too low")
            << PageBuilder([](NamingPage* page) { List(page, 17, 5); }) << QStringList{"lstRows rows 17 px"};
        QTest::newRow("list rows of a finger")
            << PageBuilder([](NamingPage* page) { List(page, 40, 4); }) << QStringList();
        // The same 17 px rows as above, but nothing can be picked by a tap, so their height
        // doesn't matter.
        QTest::newRow("list without selection") << PageBuilder([](NamingPage* page) {
            List(page, 17, 5)->setSelectionMode(QAbstractItemView::NoSelection);
        }) << QStringList();
        // The rows are high enough, but 480 px of them in a 200 px list must scroll, and nothing
        // is attached that would let a finger drag them.
        QTest::newRow("list past its height, no drag") << PageBuilder([](NamingPage* page) { List(page, 40, 12); })
                                                       << QStringList{"lstRows scrolls only by its bar"};
        QTest::newRow("list past its height, dragged")
            << PageBuilder([](NamingPage* page) { gFlickCharm.Attach(List(page, 40, 12)); }) << QStringList();
        // The builder makes no Attach() call, unlike the row before, and still expects no
        // scrolling fault from this list class.
        QTest::newRow("touch list past its height") << PageBuilder([](NamingPage* page) {
            auto* list = new OrvListWidget(page);
            list->setObjectName(QStringLiteral("lstCues"));
            list->setGeometry(10, 10, 200, 200);
            for (int row = 0; row < 12; ++row)
                (new QListWidgetItem(QStringLiteral("Cue %1").arg(row), list))->setSizeHint(QSize(100, 40));
        }) << QStringList();
        // A hint of 20 px passes here, while 30 px on a plain QListWidget fails in the next row.
        // The list class is part of the case, so List() can't replace it.
        QTest::newRow("dense rows, dragged") << PageBuilder([](NamingPage* page) {
            auto* list = new OrvListWidget(page);
            list->setObjectName(QStringLiteral("lstModels"));
            list->setGeometry(10, 10, 200, 200);
            TouchRows::SetDense(list);
            for (int row = 0; row < 12; ++row)
                (new QListWidgetItem(QStringLiteral("Model %1").arg(row), list))->setSizeHint(QSize(100, 20));
        }) << QStringList();
        // Twelve rows of 30 px overflow the list, but it is attached for dragging, so the row
        // height is what remains to be reported.
        QTest::newRow("dense rows too low") << PageBuilder([](NamingPage* page) {
            QListWidget* list = List(page, 30, 12);
            TouchRows::SetDense(list);
            gFlickCharm.Attach(list);
        }) << QStringList{"lstRows rows 30 px"};
        // Five rows of 32 px take 160 px and fit. Marking a list dense doesn't excuse its low rows
        // when it isn't attached for dragging.
        QTest::newRow("dense rows, not dragged")
            << PageBuilder([](NamingPage* page) { TouchRows::SetDense(List(page, 32, 5)); })
            << QStringList{"lstRows rows 32 px"};
        // Three rows of 60 px fill 180 of 200 px. Each is easy to hit, and the fault is that so
        // few show at once; four rows of 40 px pass above.
        QTest::newRow("three whole rows") << PageBuilder([](NamingPage* page) { List(page, 60, 3); })
                                          << QStringList{"lstRows shows 3 whole rows of 60 px"};
        // Every heading is reported on its own. The table sets no heading texts, so Qt's default
        // numbers "1" to "3" appear.
        QTest::newRow("sort headings too low")
            << PageBuilder([](NamingPage* page) { Headed(page, true, 29); })
            << QStringList{"tblCells/QHeaderView section \"1\" 60x29", "tblCells/QHeaderView section \"2\" 60x29",
                           "tblCells/QHeaderView section \"3\" 60x29"};
        QTest::newRow("sort headings of a finger")
            << PageBuilder([](NamingPage* page) { Headed(page, true, 40); }) << QStringList();
        QTest::newRow("headings that sort nothing")
            << PageBuilder([](NamingPage* page) { Headed(page, false, 29); }) << QStringList();
        QTest::newRow("slider strip too low")
            << PageBuilder([](NamingPage* page) { Slider(page, 20, 16); }) << QStringList{"sldrLevel slider 300x20"};
        // The strip is 40 px and passes, but the handle is 8 + 2 * 4 = 16 px high. Strip and
        // handle are judged separately.
        QTest::newRow("slider handle too low")
            << PageBuilder([](NamingPage* page) { Slider(page, 40, 4); }) << QStringList{"sldrLevel handle 30x16"};
        QTest::newRow("slider of a finger")
            << PageBuilder([](NamingPage* page) { Slider(page, 40, 16); }) << QStringList();
        QTest::newRow("table rows too low")
            << PageBuilder([](NamingPage* page) { Table(page, QAbstractItemView::SelectRows, 17, 30); })
            << QStringList{"tblCells rows 17 px"};
        QTest::newRow("table rows of a finger, narrow cells")
            << PageBuilder([](NamingPage* page) { Table(page, QAbstractItemView::SelectRows, 40, 30); })
            << QStringList();
        // Same sizes as the row before; picking single cells instead of whole rows is what turns
        // the 30 px columns into a fault.
        QTest::newRow("table cells too narrow")
            << PageBuilder([](NamingPage* page) { Table(page, QAbstractItemView::SelectItems, 40, 30); })
            << QStringList{"tblCells cells 30 px"};
    }

    void sizeFaults()
    {
        QFETCH(PageBuilder, build);
        QFETCH(QStringList, faults);
        auto page = std::make_unique<NamingPage>();
        page->setFixedSize(VexaDlgBase::cPageWidth, VexaDlgBase::cPageHeight);
        // Built after the page was polished, the controls keep the sizes
        // the test gives them: the page's finger minimum is not theirs.
        page->ensurePolished();
        // The guard below is declared after the page, so it runs first on every way out, including
        // the early return of a failed QVERIFY, while the lists still exist.
        build(page.get());
        // What a row attached to the kinetic scroller comes off again, pass
        // or fail, before the page goes.
        const auto detach = qScopeGuard([&page] {
            // Goes through every scroll area on the page, also those that no row attached, so
            // Detach() has to accept an area it doesn't know.
            for (QAbstractScrollArea* area : page->findChildren<QAbstractScrollArea*>())
                gFlickCharm.Detach(area);
        });
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        // Joined into one string, both lists are printed whole on a mismatch. Order matters, and a
        // page without faults compares as two empty strings.
        QCOMPARE(TouchTargetCheck::SizeFaults(page.get()).join(QStringLiteral("; ")),
                 faults.join(QStringLiteral("; ")));
    }

    // A page's controls measured against its form: one that the page shows
    // smaller than the form gives it (a laid-out button that lost its least
    // size, a placed list made lower) is found; one made larger, or a label,
    // is not.
    void shrunkControls()
    {
        QTemporaryDir folder;
        QFile form(folder.filePath(QStringLiteral("ToolsDlg.ui")));
        QVERIFY(form.open(QIODevice::WriteOnly));
        // The form gives sizes in two ways: btnNew sits in a layout without a geometry of its own,
        // so its minimumSize counts, while the other controls have a placed rectangle.
        form.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>ToolsDlg</class>
 <widget class="QDialog" name="ToolsDlg">
  <property name="geometry"><rect><x>0</x><y>0</y><width>800</width><height>480</height></rect></property>
  <widget class="QWidget" name="gridLayoutWidget">
   <property name="geometry"><rect><x>40</x><y>30</y><width>721</width><height>391</height></rect></property>
   <layout class="QGridLayout" name="grid">
    <property name="leftMargin"><number>0</number></property>
    <item row="0" column="0">
     <widget class="QPushButton" name="btnNew">
      <property name="minimumSize"><size><width>96</width><height>96</height></size></property>
     </widget>
    </item>
   </layout>
  </widget>
  <widget class="QListWidget" name="lstFiles">
   <property name="geometry"><rect><x>10</x><y>10</y><width>200</width><height>100</height></rect></property>
  </widget>
  <widget class="QLabel" name="lblTitle">
   <property name="geometry"><rect><x>10</x><y>120</y><width>200</width><height>30</height></rect></property>
  </widget>
  <widget class="QPushButton" name="btnSave">
   <property name="geometry"><rect><x>300</x><y>10</y><width>80</width><height>30</height></rect></property>
  </widget>
 </widget>
</ui>
)");
        // Closing flushes the buffered text to disk; FormSizes reads the folder in the next step
        // and would otherwise find an incomplete form.
        form.close();
        const FormSizes forms(folder.path());
        // These checks come first so that a form that wasn't read shows up here, not as a puzzling
        // difference in the shrunk list below.
        QCOMPARE(forms.Errors(), QStringList());
        QCOMPARE(forms.Forms(), 1);
        QCOMPARE(forms.Given(QStringLiteral("ToolsDlg"), QStringLiteral("btnNew")), QSize(96, 96));
        QCOMPARE(forms.Given(QStringLiteral("ToolsDlg"), QStringLiteral("lstFiles")), QSize(200, 100));

        NamingPage page;
        // Shrunk() is handed just the page, whose class is NamingPage, so this object name is what
        // ties it to the ToolsDlg form.
        page.setObjectName(QStringLiteral("ToolsDlg"));
        page.setFixedSize(VexaDlgBase::cPageWidth, VexaDlgBase::cPageHeight);
        auto* shrunk = new QPushButton(&page);
        shrunk->setObjectName(QStringLiteral("btnNew"));
        // As wide as the form says but 40 px high instead of 96: being smaller in one direction is
        // enough to be found.
        shrunk->setGeometry(40, 30, 96, 40);
        auto* list = new QListWidget(&page);
        list->setObjectName(QStringLiteral("lstFiles"));
        list->setGeometry(10, 10, 200, 90);
        auto* label = new QLabel(&page);
        label->setObjectName(QStringLiteral("lblTitle"));
        // Smaller than the form's 200x30 both ways, yet not expected in the result, because labels
        // aren't measured.
        label->setGeometry(10, 120, 100, 20);
        auto* grown = new QPushButton(&page);
        grown->setObjectName(QStringLiteral("btnSave"));
        // 40 px high where the form gives 30, so it has grown and must not be reported.
        grown->setGeometry(300, 10, 80, 40);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(forms.Shrunk(&page), (QStringList{"btnNew 96x40, form 96x96", "lstFiles 200x90, form 200x100"}));
    }

    // An icon's contrast counts its visible pixels: a white icon, a faint
    // one, an empty one.
    void iconContrast()
    {
        QPixmap white(10, 10);
        white.fill(Qt::white);
        QPixmap faint(10, 10);
        // Alpha 102 of 255 is 0.4, so over the base this white moves the brightness 0.4 of the way
        // to full white.
        faint.fill(QColor(255, 255, 255, 102));
        QPixmap clear(10, 10);
        clear.fill(Qt::transparent);
        const QColor base = TouchTargetCheck::cPageBase;
        // The weights add up to 1, so pure white has luminance 255. With a base of 55, say, the
        // white icon would give 200 and the faint one 0.4 * 200 = 80.
        const double baseLuminance = 0.299 * base.red() + 0.587 * base.green() + 0.114 * base.blue();
        // The tolerance of half a step leaves room for colours being rounded to whole 8-bit
        // values.
        QVERIFY(qAbs(TouchTargetCheck::Contrast(white, base) - (255 - baseLuminance)) < 0.5);
        QVERIFY(qAbs(TouchTargetCheck::Contrast(faint, base) - 0.4 * (255 - baseLuminance)) < 0.5);
        // With no visible pixel there is nothing to average; the result must be a plain 0, not the
        // outcome of a division by zero.
        QCOMPARE(TouchTargetCheck::Contrast(clear, base), 0.0);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
TESSRA_TEST_MAIN(TouchTargetsTest)
#include "tst_touchtargets.moc"
