#include "GuiNavigator.h"
#include "GuiTestFrame.h"
#include "HwApi.h"
#include "MainFrame.h"
#include "Paths.h"
#include "TestMain.h"

#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>

namespace
{
// Logs every mouse event as "<name> <press|move|release> x,y", and "bad"
// for one that is not a touch: the left button as button and as held, no
// modifiers.
class Probe : public QWidget
{
public:
    Probe(const QString& name, QStringList* log, QWidget* parent)
        : QWidget(parent)
        , mName(name)
        , mLog(log)
    {
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { Log("press", e); }
    void mouseMoveEvent(QMouseEvent* e) override { Log("move", e); }
    void mouseReleaseEvent(QMouseEvent* e) override { Log("release", e); }

private:
    void Log(const char* what, QMouseEvent* e)
    {
        const bool touch =
            e->button() == Qt::LeftButton && e->buttons() == Qt::LeftButton && e->modifiers() == Qt::NoModifier;
        mLog->append(QString("%1 %2 %3,%4%5")
                         .arg(mName, what)
                         .arg(e->localPos().x())
                         .arg(e->localPos().y())
                         .arg(touch ? "" : " bad"));
    }

    QString mName;
    QStringList* mLog;
};
} // namespace

// The console window's touch road: the surface's touch reports, queued from
// HwApi into MainFrame::OnTouchEvent, reach the widgets as mouse events.
class TouchInjectionTest : public QObject
{
    Q_OBJECT

    TestAnimationClock mClock; // the page slides
    MainFrame* mConsole = nullptr;
    QStringList mLog;

    static T_TouchEvent Report(BYTE type, int x, int y, BYTE reserved = 0)
    {
        T_TouchEvent touch;
        touch.type = type;
        touch.reserved = reserved;
        touch.x = WORD(x);
        touch.y = WORD(y);
        return touch;
    }

private slots:
    void initTestCase()
    {
        InitGuiResources();
        QVERIFY(QDir().mkpath(ShowsPath()));
        mConsole = new MainFrame;
        mConsole->move(0, 0);
        mConsole->show();
        QVERIFY(WaitIdle());
        // Over the Home page: A at (90, 90), B at (300, 90), 100 px square.
        for (const auto& [name, x] : {std::pair<const char*, int>{"A", 90}, {"B", 300}}) {
            auto* probe = new Probe(name, &mLog, mConsole);
            probe->setGeometry(x, 90, 100, 100);
            probe->show();
            probe->raise();
        }
    }

    void cleanupTestCase() { delete mConsole; }

    void init()
    {
        mConsole->SendTouchRelease(); // no touch left over
        mLog.clear();
    }

    void reports_data()
    {
        // p press, m move, r release (type 0), x release of another type,
        // ! a report with a second byte; at x,y of the window.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("events");
        QTest::newRow("a touch stays with the widget it pressed") << "p100,100 m350,100 r350,120"
                                                                  << "A press 10,10|A move 260,10|A release 260,30";
        QTest::newRow("two releases in a row give one") << "p100,100 r100,100 r100,100"
                                                        << "A press 10,10|A release 10,10";
        QTest::newRow("a release without a touch is ignored") << "r100,100"
                                                              << "";
        QTest::newRow("other release types always count") << "p100,100 x100,100 x150,150"
                                                          << "A press 10,10|A release 10,10|A release 60,60";
        QTest::newRow("a move without a press goes under the finger") << "m310,100 m110,100"
                                                                      << "B move 10,10|A move 20,10";
        QTest::newRow("a report with a second byte is ignored") << "!100,100 p310,100 !100,100 r310,100"
                                                                << "B press 10,10|B release 10,10";
    }

    void reports()
    {
        QFETCH(QString, script);
        QFETCH(QString, events);
        for (const QString& step : script.split(' ')) {
            const QStringList xy = step.mid(1).split(',');
            const int x = xy[0].toInt();
            const int y = xy[1].toInt();
            switch (step[0].toLatin1()) {
            case 'p':
                mConsole->OnTouchEvent(Report(1, x, y));
                break;
            case 'm':
                mConsole->OnTouchEvent(Report(2, x, y));
                break;
            case 'r':
                mConsole->OnTouchEvent(Report(0, x, y));
                break;
            case 'x':
                mConsole->OnTouchEvent(Report(3, x, y));
                break;
            default:
                mConsole->OnTouchEvent(Report(1, x, y, 1));
                break;
            }
        }
        QCOMPARE(mLog.join('|'), events);
    }

    // The surface's reports arrive queued from the device thread's signal.
    void reportsComeThroughHwApi()
    {
        emit gHwApi.TouchEvent(Report(1, 120, 150));
        QVERIFY(mLog.isEmpty());
        QCoreApplication::sendPostedEvents();
        emit gHwApi.TouchEvent(Report(0, 120, 150));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(mLog.join('|'), QString("A press 30,60|A release 30,60"));
    }

    // A new page on screen ends the touch's hold on its widget: the next
    // move goes to the widget under the finger.
    void aNewPageForgetsTheTarget()
    {
        mConsole->OnTouchEvent(Report(1, 100, 100));
        emit gGuiNavigator.NewPageDisplayed(eHomePage);
        mConsole->OnTouchEvent(Report(2, 320, 100));
        mConsole->OnTouchEvent(Report(0, 320, 100));
        QCOMPARE(mLog.join('|'), QString("A press 10,10|B move 20,10|B release 20,10"));
    }

    // A page that opens something while a finger is down ends the touch.
    void sendTouchRelease()
    {
        mConsole->OnTouchEvent(Report(1, 100, 100));
        mConsole->SendTouchRelease();
        mConsole->SendTouchRelease();
        QCOMPARE(mLog.join('|'), QString("A press 10,10|A release -90,-90"));
    }

    void focus_data()
    {
        QTest::addColumn<bool>("slider");
        QTest::newRow("line edit") << false;
        QTest::newRow("slider") << true;
    }

    // A line edit or slider touched takes the keyboard focus from the
    // first move or the release.
    void focus()
    {
        QFETCH(bool, slider);
        QWidget* field = slider ? static_cast<QWidget*>(new QSlider(Qt::Horizontal, mConsole))
                                : static_cast<QWidget*>(new QLineEdit(mConsole));
        field->setGeometry(500, 300, 200, 40);
        field->show();
        field->raise();
        mConsole->setFocus();
        mConsole->OnTouchEvent(Report(1, 600, 320));
        mConsole->OnTouchEvent(Report(0, 600, 320));
        QCOMPARE(mConsole->focusWidget(), field);
        delete field;
    }
};

TESSRA_TEST_MAIN(TouchInjectionTest)
#include "tst_touchinjection.moc"
