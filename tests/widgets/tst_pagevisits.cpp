#include "GuiTestFrame.h"
#include "PageVisitor.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

Q_DECLARE_METATYPE(QList<T_PageVisit>)

namespace
{
// Refuses with a box that says why.
class BoxRefusingPage : public VexaDlgBase
{
public:
    using VexaDlgBase::VexaDlgBase;
    bool CanShow() override
    {
        gGuiNavigator.Error(QStringLiteral("Not Now"), QStringLiteral("This page cannot open now."));
        return false;
    }
};

// Opens, and asks a question nobody expects.
class AskingPage : public VexaDlgBase
{
public:
    using VexaDlgBase::VexaDlgBase;
    void ShowDlg() override
    {
        VexaDlgBase::ShowDlg();
        gGuiNavigator.Question(QStringLiteral("Surprise"), QStringLiteral("Really?"));
    }
};
} // namespace

// The smoke run's visitor on test pages: a silent refuser (Apps), one that
// refuses with a box (Setup), one that asks a question when shown (Tools);
// every other id is the page manager's stand-in page.
class PageVisitsTest : public QObject
{
    Q_OBJECT

    TestAnimationClock mClock;
    TestFrame* mFrame = nullptr;

private slots:
    void initTestCase()
    {
        InitGuiResources();
        gGuiNavigator.RegisterPage(eAppsPage, [](QWidget* parent) {
            auto* page = new ProbePage(eAppsPage, parent);
            page->ShowAllowed = false;
            return page;
        });
        gGuiNavigator.RegisterPage(eSetupPage, [](QWidget* parent) { return new BoxRefusingPage(eSetupPage, parent); });
        gGuiNavigator.RegisterPage(eToolsPage, [](QWidget* parent) { return new AskingPage(eToolsPage, parent); });
        mFrame = StartPages();
    }

    void cleanupTestCase() { StopPages(mFrame); }

    void init()
    {
        emit gGuiNavigator.GoHome();
        WaitIdle();
    }

    void pagesAsTheTableSays()
    {
        QTemporaryDir folder;
        PageVisitor visitor(mFrame, folder.path());
        QString why;
        const QList<T_PageVisit> table = {T_PageVisit::Shown(eHomePage), T_PageVisit::Refused(eAppsPage),
                                          T_PageVisit::Refused(eSetupPage, "Not Now"), T_PageVisit::Shown(eAboutPage),
                                          T_PageVisit::ShownAs(eSchedulerPage, eHomePage)};
        QVERIFY2(visitor.Visit(table, &why), qPrintable(why));
        QCOMPARE(visitor.Visited(), table.size());
        QCOMPARE(visitor.Boxes(), QStringList{"Not Now"});
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        // Pictures of the pages shown, none of those refused.
        QVERIFY(QFile::exists(folder.filePath("page-13.png")));
        QVERIFY(QFile::exists(folder.filePath("page-32.png")));
        QVERIFY(!QFile::exists(folder.filePath("page-03.png")));
    }

    // A surprise ends the run at the row where it happens, with what it was.
    void surprisesEndTheRun_data()
    {
        QTest::addColumn<QList<T_PageVisit>>("table");
        QTest::addColumn<QString>("why");
        const T_PageVisit after = T_PageVisit::Shown(eAboutPage);
        QTest::newRow("refused, shown expected") << QList<T_PageVisit>{T_PageVisit::Shown(eAppsPage), after}
                                                 << "page 2 was not shown (page 0 is on top)";
        QTest::newRow("silent, box expected") << QList<T_PageVisit>{T_PageVisit::Refused(eAppsPage, "Not Now"), after}
                                              << "page 2: message boxes none where \"Not Now\" was expected";
        QTest::newRow("box, silence expected") << QList<T_PageVisit>{T_PageVisit::Refused(eSetupPage), after}
                                               << "page 3: message boxes \"Not Now\" where none was expected";
        QTest::newRow("another box") << QList<T_PageVisit>{T_PageVisit::Refused(eSetupPage, "Later"), after}
                                     << "page 3: message boxes \"Not Now\" where \"Later\" was expected";
        QTest::newRow("shown, refusal expected") << QList<T_PageVisit>{T_PageVisit::Refused(eAboutPage), after}
                                                 << "page 13 was to refuse, but page 13 is on top";
        QTest::newRow("unexpected box") << QList<T_PageVisit>{T_PageVisit::Shown(eToolsPage), after}
                                        << "page 5: unexpected message box \"Surprise\"";
    }

    void surprisesEndTheRun()
    {
        QFETCH(QList<T_PageVisit>, table);
        QFETCH(QString, why);
        PageVisitor visitor(mFrame, QString());
        QString reported;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!visitor.Visit(table, &reported));
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(reported, why);
        QCOMPARE(visitor.Visited(), 1);
        // No box waits for an answer once the run is over.
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
    }

    // A row's further states are checked and pictured after the page as it
    // opened, each put back after its check; a fault names its state, and a
    // state that loses the page ends the run.
    void statesCheckedInTurn()
    {
        QTemporaryDir folder;
        PageVisitor visitor(mFrame, folder.path());
        QStringList steps;
        QPointer<QPushButton> small;
        const T_PageVisit row =
            T_PageVisit::Shown(eAboutPage)
                .Also(
                    "plain", [&](VexaDlgBase*) { steps << "enter plain"; }, [&] { steps << "leave plain"; })
                .Also(
                    "small",
                    [&](VexaDlgBase* page) {
                        steps << "enter small";
                        small = new QPushButton(page);
                        small->setObjectName("btnSmall");
                        small->setGeometry(10, 10, 20, 20);
                        small->show();
                    },
                    [&] {
                        steps << "leave small";
                        delete small;
                    });
        QString why;
        QVERIFY(!visitor.Visit({row}, &why));
        QCOMPARE(visitor.ControlFaults(), QStringList{"page 13 small: btnSmall button 20x20"});
        QCOMPARE(steps, (QStringList{"enter plain", "leave plain", "enter small", "leave small"}));
        QVERIFY(QFile::exists(folder.filePath("page-13.png")));
        QVERIFY(QFile::exists(folder.filePath("page-13-plain.png")));
        QVERIFY(QFile::exists(folder.filePath("page-13-small.png")));
        QVERIFY(small.isNull());

        const T_PageVisit gone =
            T_PageVisit::Shown(eAboutPage).Also("gone", [](VexaDlgBase*) { emit gGuiNavigator.GoHome(); });
        QVERIFY(!visitor.Visit({gone, T_PageVisit::Shown(eAboutPage)}, &why));
        QCOMPARE(why, QStringLiteral("page 13 gone was not shown (page 0 is on top)"));
        QCOMPARE(visitor.Visited(), 1);
    }

    // An id without a page object gets the page the table builds for it,
    // shown over Home, and gone afterwards.
    void extraPagesShownOverHome()
    {
        QTemporaryDir folder;
        PageVisitor visitor(mFrame, folder.path());
        QPointer<VexaDlgBase> built;
        visitor.SetExtraPages({{eTimePage, [&built](QWidget* parent) {
                                    built = new ProbePage(eTimePage, parent);
                                    return built.data();
                                }}});
        QString why;
        QVERIFY2(visitor.Visit({T_PageVisit::Shown(eTimePage)}, &why), qPrintable(why));
        QVERIFY(QFile::exists(folder.filePath("page-34.png")));
        QVERIFY(built.isNull());
        QVERIFY(!visitor.Visit({T_PageVisit::Refused(eTimePage)}, &why));
        QCOMPARE(why, QStringLiteral("page 34: an extra page is always shown"));
    }
};

TESSRA_TEST_MAIN(PageVisitsTest)
#include "tst_pagevisits.moc"
