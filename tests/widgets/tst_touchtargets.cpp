#include "FlickCharm.h"
#include "GuiTestFrame.h"
#include "OrvListWidget.h"
#include "TestMain.h"
#include "TouchTargetCheck.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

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
    QMap<QString, QString> NarrowTouchTargets() const override { return Narrow; }
    QMap<QString, QString> Narrow;
};

using PageBuilder = std::function<void(NamingPage*)>;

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
    for (int row = 0; row < rows; ++row) {
        auto* item = new QListWidgetItem(QStringLiteral("Row %1").arg(row), list);
        item->setSizeHint(QSize(100, rowHeight));
    }
    return list;
}

QTableWidget* Table(QWidget* parent, QAbstractItemView::SelectionBehavior picks, int rowHeight, int columnWidth)
{
    auto* table = new QTableWidget(3, 3, parent);
    table->setObjectName(QStringLiteral("tblCells"));
    table->setGeometry(10, 10, 400, 300);
    table->setSelectionBehavior(picks);
    table->verticalHeader()->hide();
    table->verticalHeader()->setMinimumSectionSize(1);
    table->horizontalHeader()->setMinimumSectionSize(1);
    for (int i = 0; i < 3; ++i) {
        table->setRowHeight(i, rowHeight);
        table->setColumnWidth(i, columnWidth);
    }
    return table;
}

QTabWidget* Tabs(QWidget* parent, int tabHeight)
{
    auto* tabs = new QTabWidget(parent);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->setGeometry(10, 10, 400, 300);
    tabs->setStyleSheet(QStringLiteral("QTabBar::tab { height: %1px; width: 100px; }").arg(tabHeight));
    tabs->addTab(new QWidget, QStringLiteral("Speed"));
    tabs->addTab(new QWidget, QStringLiteral("Direction"));
    return tabs;
}
} // namespace

Q_DECLARE_METATYPE(PageBuilder)

// The smoke run's touch check on pages built for it: what a fingertip cannot
// hit is found, what it can or what the page names is not.
class TouchTargetsTest : public QObject
{
    Q_OBJECT

private slots:
    void sizeFaults_data()
    {
        QTest::addColumn<PageBuilder>("build");
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("button of a finger") << PageBuilder([](NamingPage* page) {
            Button(page, {10, 10, 80, 40});
        }) << QStringList();
        QTest::newRow("button too low") << PageBuilder([](NamingPage* page) {
            Button(page, {10, 10, 80, 26});
        }) << QStringList{"btnGo button 80x26"};
        QTest::newRow("disabled button") << PageBuilder([](NamingPage* page) {
            Button(page, {10, 10, 80, 26})->setEnabled(false);
        }) << QStringList();
        QTest::newRow("hidden button") << PageBuilder([](NamingPage* page) {
            Button(page, {10, 10, 80, 26})->hide();
        }) << QStringList();
        QTest::newRow("named by its page") << PageBuilder([](NamingPage* page) {
            Button(page, {10, 10, 30, 30});
            page->Narrow.insert(QStringLiteral("btnGo"), QStringLiteral("soft key 1 does the same"));
        }) << QStringList();
        QTest::newRow("radio rows 20 apart") << PageBuilder([](NamingPage* page) {
            auto* radio = new QRadioButton(QStringLiteral("UDP"), page);
            radio->setObjectName(QStringLiteral("btnUdp"));
            radio->setGeometry(10, 10, 120, 20);
            auto* box = new QCheckBox(QStringLiteral("Invert"), page);
            box->setObjectName(QStringLiteral("chkInvert"));
            box->setGeometry(10, 60, 120, 40);
        }) << QStringList{"btnUdp button 120x20"};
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
        QTest::newRow("list rows too low")
            << PageBuilder([](NamingPage* page) { List(page, 17, 5); }) << QStringList{"lstRows rows 17 px"};
        QTest::newRow("list rows of a finger")
            << PageBuilder([](NamingPage* page) { List(page, 40, 4); }) << QStringList();
        QTest::newRow("list without selection") << PageBuilder([](NamingPage* page) {
            List(page, 17, 5)->setSelectionMode(QAbstractItemView::NoSelection);
        }) << QStringList();
        QTest::newRow("list past its height, no drag") << PageBuilder([](NamingPage* page) { List(page, 40, 12); })
                                                       << QStringList{"lstRows scrolls only by its bar"};
        QTest::newRow("list past its height, dragged")
            << PageBuilder([](NamingPage* page) { gFlickCharm.Attach(List(page, 40, 12)); }) << QStringList();
        QTest::newRow("touch list past its height") << PageBuilder([](NamingPage* page) {
            auto* list = new OrvListWidget(page);
            list->setObjectName(QStringLiteral("lstCues"));
            list->setGeometry(10, 10, 200, 200);
            for (int row = 0; row < 12; ++row)
                (new QListWidgetItem(QStringLiteral("Cue %1").arg(row), list))->setSizeHint(QSize(100, 40));
        }) << QStringList();
        QTest::newRow("table rows too low")
            << PageBuilder([](NamingPage* page) { Table(page, QAbstractItemView::SelectRows, 17, 30); })
            << QStringList{"tblCells rows 17 px"};
        QTest::newRow("table rows of a finger, narrow cells")
            << PageBuilder([](NamingPage* page) { Table(page, QAbstractItemView::SelectRows, 40, 30); })
            << QStringList();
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
        build(page.get());
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QCOMPARE(TouchTargetCheck::SizeFaults(page.get()).join(QStringLiteral("; ")),
                 faults.join(QStringLiteral("; ")));
    }

    // An icon's contrast counts its visible pixels: a white icon, a faint
    // one, an empty one.
    void iconContrast()
    {
        QPixmap white(10, 10);
        white.fill(Qt::white);
        QPixmap faint(10, 10);
        faint.fill(QColor(255, 255, 255, 102));
        QPixmap clear(10, 10);
        clear.fill(Qt::transparent);
        const QColor base = TouchTargetCheck::cPageBase;
        const double baseLuminance = 0.299 * base.red() + 0.587 * base.green() + 0.114 * base.blue();
        QVERIFY(qAbs(TouchTargetCheck::Contrast(white, base) - (255 - baseLuminance)) < 0.5);
        QVERIFY(qAbs(TouchTargetCheck::Contrast(faint, base) - 0.4 * (255 - baseLuminance)) < 0.5);
        QCOMPARE(TouchTargetCheck::Contrast(clear, base), 0.0);
    }
};

TESSRA_TEST_MAIN(TouchTargetsTest)
#include "tst_touchtargets.moc"
