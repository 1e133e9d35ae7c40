/*
 * Checks what the base class gives to a page: its fixed place in the frame, soft key dispatch,
 * keys and clicks that act as NAV, touch handling and minimum control sizes. Most tests put a
 * probe page into a frame that records input, send events to the page and compare what the page,
 * the frame and the global hardware signals saw. Pages are built directly here, without the
 * navigator.
 */
#include "FormGeometry.h"
#include "GuiTestFrame.h"
#include "HwApi.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QVBoxLayout>

// A parent that notes which key and mouse presses reach it.
class WatchFrame : public TestFrame
{
    Q_OBJECT

public:
    // Filled with keys the page did not accept, since Qt hands an ignored key event on to the
    // parent widget. An empty list therefore means that the page kept the key.
    QList<int> Keys;
    int MousePresses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override { Keys.append(event->key()); }
    void mousePressEvent(QMouseEvent*) override { ++MousePresses; }
};

// Adds a touch slot that counts its calls. It needs its own Q_OBJECT, because the string-based
// connect finds the slot by name in the meta-object.
class TouchPage : public ProbePage
{
    Q_OBJECT

public:
    explicit TouchPage(QWidget* parent)
        : ProbePage(eSetupPage, parent)
    {
    }

public slots:
    void OnTouch(T_TouchEvent) { ++Touches; }

public:
    int Touches = 0;
};

class PageBaseTest : public QObject
{
    Q_OBJECT

private slots:
    void pageIsAHiddenChildOfItsFrame()
    {
        // The frame is declared before the page so that the page is destroyed first and leaves its
        // parent. The other way round, the frame would delete a page that lives on the stack.
        WatchFrame frame;
        ProbePage page(eAboutPage, &frame);
        QCOMPARE(page.GetPageId(), eAboutPage);
        QVERIFY(!page.isWindow());
        QCOMPARE(page.windowFlags() & Qt::WindowType_Mask, Qt::Widget);
        QVERIFY(page.isHidden());
        QCOMPARE(page.size(), QSize(800, 480));
        // Equal minimum and maximum sizes pin the page to 800x480, so no layout can resize it.
        QCOMPARE(page.minimumSize(), page.maximumSize());
        QVERIFY(page.autoFillBackground());
        QCOMPARE(page.pos(), QPoint(0, 0));
    }

    // Key numbers start at 0 and the page's handlers at 1, so 0, 1, 2 become 1, 2, 3. Numbers
    // outside that range, negative ones included, must call no handler.
    void softButtonDispatch_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("left") << 0 << QList<int>{1};
        QTest::newRow("middle") << 1 << QList<int>{2};
        QTest::newRow("right") << 2 << QList<int>{3};
        QTest::newRow("three") << 3 << QList<int>{};
        QTest::newRow("large") << 200 << QList<int>{};
        QTest::newRow("negative") << -1 << QList<int>{};
    }

    void softButtonDispatch()
    {
        QFETCH(int, n);
        QFETCH(QList<int>, expected);
        ProbePage page(eAppsPage, nullptr);
        page.OnSoftButton(n);
        QCOMPARE(page.SoftKeys, expected);
    }

    // Escape is turned into the signal the NAV key gives, so both take the same way from there. It
    // stops at the page, while a key such as A goes on to the frame.
    void escapeActsAsNavOtherKeysTravelOn()
    {
        WatchFrame frame;
        ProbePage page(eAppsPage, &frame);
        frame.show();
        page.ShowDlg();
        QSignalSpy nav(&gHwApi, SIGNAL(NavBtnDown()));
        QTest::keyClick(&page, Qt::Key_Escape);
        // A key click is a press and a release; the count of 1 shows that the pair gives one NAV.
        QCOMPARE(nav.count(), 1);
        QVERIFY(frame.Keys.isEmpty());
        QTest::keyClick(&page, Qt::Key_A);
        QCOMPARE(nav.count(), 1);
        QCOMPARE(frame.Keys, QList<int>{Qt::Key_A});
    }

    // The right button gives NAV and the left one nothing, yet neither press may reach the frame
    // behind the page. The frame's count is compared at the end and so covers both clicks.
    void rightClickActsAsNavOtherClicksAreConsumed()
    {
        WatchFrame frame;
        ProbePage page(eAppsPage, &frame);
        frame.show();
        page.ShowDlg();
        QSignalSpy nav(&gHwApi, SIGNAL(NavBtnDown()));
        QTest::mouseClick(&page, Qt::LeftButton, Qt::NoModifier, QPoint(400, 240));
        QCOMPARE(nav.count(), 0);
        QTest::mouseClick(&page, Qt::RightButton, Qt::NoModifier, QPoint(400, 240));
        QCOMPARE(nav.count(), 1);
        QCOMPARE(frame.MousePresses, 0);
    }

    void hideDropsTouchConnectionsAndParksThePage()
    {
        WatchFrame frame;
        TouchPage page(&frame);
        frame.show();
        connect(&gHwApi, SIGNAL(TouchEvent(T_TouchEvent)), &page, SLOT(OnTouch(T_TouchEvent)));
        page.ShowDlg();
        // Stands for a page caught in mid-slide, so that the return to the origin on hiding can be
        // seen.
        page.move(-300, 0);
        QVERIFY(page.isVisible());
        emit gHwApi.TouchEvent(T_TouchEvent());
        QCOMPARE(page.Touches, 1);

        page.HideDlg();
        QVERIFY(page.isHidden());
        QCOMPARE(page.pos(), QPoint(0, 0));
        emit gHwApi.TouchEvent(T_TouchEvent());
        // The second touch comes after the hide and must not be counted, so the count stays at 1.
        // A page that wants touch events has to connect again after it was hidden.
        QCOMPARE(page.Touches, 1);

        page.ShowDlg();
        QVERIFY(page.isVisible());
        QCOMPARE(page.pos(), QPoint(0, 0));
    }

    // The three widgets are nested, label in button in panel, so setting only the direct children
    // would fail. A widget added after the call is not covered, which means EnableTouch belongs
    // after the page's controls are built.
    void enableTouchReachesEveryDescendant()
    {
        ProbePage page(eAppsPage, nullptr);
        auto* panel = new QWidget(&page);
        auto* button = new QPushButton(panel);
        auto* label = new QLabel(button);
        page.EnableTouch();
        for (QWidget* widget : {panel, static_cast<QWidget*>(button), static_cast<QWidget*>(label)})
            QVERIFY(widget->testAttribute(Qt::WA_AcceptTouchEvents));
        auto* later = new QWidget(&page);
        QVERIFY(!later->testAttribute(Qt::WA_AcceptTouchEvents));
    }

    // Under the console's style sheet what a finger taps is at least a
    // finger high, and a larger size the form gives stays: a laid-out
    // button of at least 96x96 keeps it, as a placed 60x60 one does; a
    // 30 px button, field, check box and slider strip grow to 40; a field
    // that only shows a value keeps its own height.
    void fingerSizeKeepsTheFormsLargerSizes()
    {
        InitGuiResources();
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        TestFrame frame;
        ProbePage page(eToolsPage, &frame);
        auto* grid = new QWidget(&page);
        grid->setGeometry(40, 30, 721, 391);
        auto* layout = new QGridLayout(grid);
        auto* large = new QPushButton(grid);
        large->setMinimumSize(96, 96);
        large->setMaximumSize(96, 96);
        large->setIconSize(QSize(32, 32));
        layout->addWidget(large, 0, 0, Qt::AlignHCenter);
        layout->addWidget(new QLabel(QStringLiteral("New Show"), grid), 1, 0);
        // Gives the widget a fixed place on the page, outside the layout. The row starts at y 440,
        // below the grid that ends at 421, and a 40 px control there just reaches the page's lower
        // edge at 480.
        const auto placed = [&page](QWidget* widget, int x, int width, int height) {
            widget->setParent(&page);
            widget->setGeometry(x, 440, width, height);
            return widget;
        };
        QWidget* square = placed(new QPushButton, 10, 60, 60);
        QWidget* low = placed(new QPushButton, 80, 80, 30);
        QWidget* field = placed(new QLineEdit, 170, 100, 30);
        QWidget* check = placed(new QCheckBox(QStringLiteral("All")), 280, 100, 30);
        QWidget* slider = placed(new QSlider(Qt::Horizontal), 390, 200, 29);
        auto* shown = new QLineEdit(&page);
        shown->setGeometry(600, 440, 100, 30);
        shown->setReadOnly(true);
        // Read-only and without focus together make this a field that only shows a value; the
        // plain QLineEdit above it is the one that grows.
        shown->setFocusPolicy(Qt::NoFocus);
        frame.show();
        page.ShowDlg();
        // Sizes are compared only after the window is exposed, when the style sheet and the layout
        // have been applied.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(large->size(), QSize(96, 96));
        QCOMPARE(square->size(), QSize(60, 60));
        // All four start below the finger size, at 30 or 29 px, and must end at exactly that size,
        // not merely above it.
        for (QWidget* widget : {low, field, check, slider})
            QCOMPARE(widget->height(), int(VexaDlgBase::cFingerSize));
        QCOMPARE(shown->height(), 30);
        // The style sheet belongs to the application, not to this page, so it would stay in force
        // for later tests in the same process.
        qApp->setStyleSheet(QString());
    }
};

TESSRA_TEST_MAIN(PageBaseTest)
#include "tst_pagebase.moc"
