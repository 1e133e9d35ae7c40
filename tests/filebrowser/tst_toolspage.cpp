#include "FileBrowserRig.h"
#include "ManualTimer.h"
#include "TestMain.h"
#include "ToolsDlg.h"
#include "Types.h"

#include <QLabel>

// The tools page among the program's pages: its buttons and soft keys, the
// USB stick and the show's name followed by its poll, and the New label
// that tells whether a new show starts from the default show.
class ToolsPageTest : public QObject
{
    Q_OBJECT

    TestAnimationClock mClock;
    FileBrowserScreen mScreen;
    ManualRepeatingTimer* mPoll = nullptr;
    QString mShowName;

    static ToolsDlg* Page() { return qobject_cast<ToolsDlg*>(gGuiNavigator.GetPage(eToolsPage)); }
    template <typename T>
    static T* Named(const char* name)
    {
        return Page()->findChild<T*>(QLatin1String(name));
    }
    static QWidget* Widget(const char* name) { return Named<QWidget>(name); }

    static bool Open()
    {
        gGuiNavigator.GotoPage(eToolsPage);
        return WaitIdle() && gGuiNavigator.CurrentPageId() == eToolsPage;
    }

    // Import, Export and their labels, all enabled or all disabled.
    static bool UsbEnabled(bool enabled)
    {
        for (const char* name : {"btnImpShow", "btnExpShow", "lblImport", "lblExport"}) {
            if (Widget(name)->isEnabled() != enabled)
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(mScreen.Start(&why), qPrintable(why));
        QVERIFY(Page());
        mPoll = new ManualRepeatingTimer(ToolsDlg::cPollMs);
        Page()->SetPollTimer(mPoll);
        ShowSeam::T_Show show;
        show.displayName = [this] { return mShowName; };
        show.showPath = [](bool) { return QString(); };
        ShowSeam::Install(show);
    }

    void cleanupTestCase() { mScreen.Stop(); }

    void init()
    {
        mScreen.Reset();
        mScreen.Screen.Frame->Actions.clear();
        QDir(UsbPath()).removeRecursively();
        QFile::remove(DefaultShowPath());
        mShowName.clear();
    }

    void firstShown()
    {
        QVERIFY(Open());
        FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
        QCOMPARE(Named<QLabel>("label_7")->text(), QStringLiteral("Tools"));
        QCOMPARE(Named<QLabel>("lblNewShow")->text(), QStringLiteral("New Show"));
        QCOMPARE(Named<QPushButton>("btnSetup")->text(), QStringLiteral("Se&tup"));
        QCOMPARE(Named<QPushButton>("btnSoftSave")->text(), QStringLiteral("&Save"));
        QVERIFY(Named<QPushButton>("btnSpare")->text().isEmpty());
        QVERIFY(!Named<QPushButton>("btnNew")->icon().isNull());
    }

    // The six show-file buttons keep their large size: a finger's least
    // height never takes it from them.
    void largeButtons()
    {
        QVERIFY(Open());
        for (const char* name : {"btnNew", "btnSave", "btnImpShow", "btnLoad", "btnSaveAs", "btnExpShow"})
            QCOMPARE(Named<QPushButton>(name)->size(), QSize(96, 96));
    }

    void buttonsSendActions_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("action");
        QTest::newRow("new") << "btnNew" << int(eActionNewShow);
        QTest::newRow("load") << "btnLoad" << int(eActionLoad);
        QTest::newRow("import") << "btnImpShow" << int(eActionImport);
        QTest::newRow("save") << "btnSave" << int(eActionSaveHome);
        QTest::newRow("save as") << "btnSaveAs" << int(eActionSaveAs);
        QTest::newRow("export") << "btnExpShow" << int(eActionExport);
        QTest::newRow("soft save button") << "btnSoftSave" << int(eActionSaveHome);
    }

    void buttonsSendActions()
    {
        QFETCH(QString, button);
        QFETCH(int, action);
        QVERIFY(QDir().mkpath(UsbPath()));
        QVERIFY(Open());
        mScreen.Screen.Touch->Tap(Named<QPushButton>(qPrintable(button)));
        QCOMPARE(mScreen.Screen.Frame->Actions, QList<int>{action});
        QCOMPARE(gGuiNavigator.CurrentPageId(), eToolsPage);
    }

    void softKeys()
    {
        QVERIFY(Open());
        gGuiNavigator.OnSoftButton(2);
        QCOMPARE(mScreen.Screen.Frame->Actions, QList<int>());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eToolsPage);
        gGuiNavigator.OnSoftButton(1);
        QCOMPARE(mScreen.Screen.Frame->Actions, QList<int>{eActionSaveHome});
        gGuiNavigator.OnSoftButton(0);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eSetupPage);
        QCOMPARE(mScreen.Screen.Frame->Actions, QList<int>{eActionSaveHome});

        // The Setup button goes the same way.
        QVERIFY(Open());
        mScreen.Screen.Touch->Tap(Named<QPushButton>("btnSetup"));
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eSetupPage);
    }

    // Without a stick Import and Export are disabled as the page comes up;
    // the next poll after the stick arrives enables them, and the one after
    // it has gone disables them again.
    void usbStickFollowsThePoll()
    {
        QVERIFY(Open());
        QVERIFY(UsbEnabled(false));
        QVERIFY(QDir().mkpath(UsbPath()));
        QVERIFY(UsbEnabled(false));
        QCOMPARE(mPoll->Fire(), 1);
        QVERIFY(UsbEnabled(true));
        QVERIFY(QDir(UsbPath()).removeRecursively());
        QCOMPARE(mPoll->Fire(), 1);
        QVERIFY(UsbEnabled(false));
        // A tap on a disabled button sends nothing.
        mScreen.Screen.Touch->Tap(Named<QPushButton>("btnImpShow"));
        QCOMPARE(mScreen.Screen.Frame->Actions, QList<int>());
    }

    void newShowLabelTellsOfTheDefaultShow()
    {
        QVERIFY(MakeFile(DefaultShowPath()));
        QVERIFY(Open());
        QCOMPARE(Named<QLabel>("lblNewShow")->text(), QStringLiteral("New Show + Default Patch"));
        // Only the next showing looks again.
        QVERIFY(QFile::remove(DefaultShowPath()));
        QCOMPARE(mPoll->Fire(), 1);
        QCOMPARE(Named<QLabel>("lblNewShow")->text(), QStringLiteral("New Show + Default Patch"));
        emit gGuiNavigator.GoHome();
        QVERIFY(Open());
        QCOMPARE(Named<QLabel>("lblNewShow")->text(), QStringLiteral("New Show"));
    }

    // The name follows the show at the next poll, a name with markup shown
    // as it is.
    void showNameFollowsThePoll()
    {
        mShowName = QStringLiteral("gig.kvt");
        QVERIFY(Open());
        auto* name = Named<QLabel>("lblShowFName");
        QCOMPARE(name->text(), QStringLiteral("gig.kvt"));
        mShowName = QStringLiteral("<b>Gala</b> & <i>more</i>.kvt*");
        QCOMPARE(name->text(), QStringLiteral("gig.kvt"));
        QCOMPARE(mPoll->Fire(), 1);
        QCOMPARE(name->text(), mShowName);
        QCOMPARE(name->textFormat(), Qt::PlainText);
    }

    // A name longer than the label loses its middle: its start, its end and
    // the mark of unsaved changes stay, and it fits the label.
    void longShowNameKeepsItsEnds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("changed") << QString(QStringLiteral("Rehearsal ").repeated(12) + "Day 1.kvt*");
        QTest::newRow("saved") << QString(QStringLiteral("Rehearsal ").repeated(12) + "Day 1.kvt");
        QTest::newRow("one long word, changed") << QString(QString(120, QLatin1Char('W')) + ".kvt*");
    }

    void longShowNameKeepsItsEnds()
    {
        QFETCH(QString, name);
        mShowName = name;
        QVERIFY(Open());
        auto* label = Named<QLabel>("lblShowFName");
        const QString shown = label->text();
        QVERIFY2(shown != name && shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(), qPrintable(shown));
        QCOMPARE(shown.left(3), name.left(3));
        QCOMPARE(shown.right(5), name.right(5));
        QCOMPARE(shown.endsWith(QLatin1Char('*')), name.endsWith(QLatin1Char('*')));
    }

    // Leaving stops the poll; showing twice in a row keeps one running.
    void oneTimerAfterTwoShows()
    {
        QVERIFY(Open());
        QVERIFY(mPoll->IsActive());
        const int starts = mPoll->Starts();
        QShowEvent again;
        QCoreApplication::sendEvent(Page(), &again);
        QVERIFY(mPoll->IsActive());
        QCOMPARE(mPoll->Starts(), starts + 1);
        emit gGuiNavigator.GoHome();
        QVERIFY(WaitIdle());
        QVERIFY(!mPoll->IsActive());
        QCOMPARE(mPoll->Fire(), 0);
    }
};

TESSRA_TEST_MAIN(ToolsPageTest)
#include "tst_toolspage.moc"
