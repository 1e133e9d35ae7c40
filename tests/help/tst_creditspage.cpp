/*
 * Tests the credits page as part of the running page manager: the version it prints, the ways to
 * leave it, its disabled keys and what its links start. The page is registered before StartPages
 * builds the pages, and it then serves all cases. Cases that need it on screen open it through
 * OpenFromAbout, while the others use the hidden page object directly. After each case, cleanup
 * goes back to Home and empties the HostJournal, the shared record in which started programs are
 * looked up.
 */
#include "GuiTestFrame.h"
#include "HostJournal.h"
#include "HwApi.h"
#include "LicenseDlg.h"
#include "TestMain.h"

#include <QLabel>
#include <QPushButton>

// The credits page, opened from the about page as the console opens it: the
// toolkit's version, the ways back, and the links, which the host build only
// records.
class CreditsPageTest : public QObject
{
    Q_OBJECT

    static VexaDlgBase* Page() { return gGuiNavigator.GetPage(eLicensePage); }

    // Leaves Home, About and Credits on the stack, so that one step back can be told from a jump
    // Home. It has to start with Home alone, which cleanup provides.
    static void OpenFromAbout()
    {
        gGuiNavigator.GotoPage(eAboutPage);
        QVERIFY(WaitIdle());
        gGuiNavigator.GotoPage(eLicensePage);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.PageStack(), (QVector<E_PageId>{eHomePage, eAboutPage, eLicensePage}));
    }

private slots:
    void initTestCase()
    {
        InitGuiResources();
        // The constructor must be known before the next line, because StartPages is what builds
        // the pages.
        gGuiNavigator.RegisterPage(eLicensePage, [](QWidget* parent) { return new LicenseDlg(parent); });
        mFrame = StartPages();
    }

    void cleanupTestCase() { StopPages(mFrame); }

    // Goes back one page at a time and waits for each slide, until Home is left alone. Clearing
    // the journal keeps one case's links out of the next case's count.
    void cleanup()
    {
        while (gGuiNavigator.PageStack().size() > 1) {
            emit gGuiNavigator.GoBack();
            QVERIFY(WaitIdle());
        }
        HostJournal::Instance().Clear();
    }

    void versionOfTheBuild()
    {
        QCOMPARE(Page()->findChild<QLabel*>("lblQtVersion")->text(), "Qt Version " + QLatin1String(QT_VERSION_STR));
    }

    void waysBack_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Close") << "close";
        QTest::newRow("right soft key") << "soft3";
        QTest::newRow("NAV") << "nav";
    }

    // Each way must take exactly one step, from Credits to About. Soft keys count from 0, so the
    // right one of three is number 2.
    void waysBack()
    {
        QFETCH(QString, way);
        OpenFromAbout();
        if (way == "close")
            Page()->findChild<QPushButton*>("btnClose")->click();
        else if (way == "soft3")
            emit gHwApi.SoftBtnUp(2);
        else
            emit gHwApi.NavBtnDown();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.PageStack(), (QVector<E_PageId>{eHomePage, eAboutPage}));
    }

    // The two spare soft keys are tried twice over: their buttons are disabled, and the hardware
    // keys 0 and 1 beside them leave the page where it is.
    void spareKeysDoNothing()
    {
        OpenFromAbout();
        for (const char* spare : {"btnSpare1", "btnSpare2"})
            QVERIFY(!Page()->findChild<QPushButton*>(spare)->isEnabled());
        emit gHwApi.SoftBtnUp(0);
        emit gHwApi.SoftBtnUp(1);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eLicensePage);
    }

    void linksAreRecordedNotOpened()
    {
        auto* notice = Page()->findChild<QLabel*>("lblLicense");
        // With this property off, QLabel emits linkActivated instead of opening the address
        // itself, so the page decides what happens.
        QVERIFY(!notice->openExternalLinks());
        const QStringList links = {"https://www.qt.io/", "https://www.gnu.org/licenses/lgpl-3.0.html",
                                   "https://download.qt.io/archive/qt/"};
        for (const QString& link : links) {
            QVERIFY2(notice->text().contains("href=\"" + link + "\""), qPrintable(link));
            // Stands in for a click on the link, which is why the page need not be on screen.
            emit notice->linkActivated(link);
        }
        const QList<T_HostRequest> started = HostJournal::Instance().Entries(E_HostAction::StartProgram);
        QCOMPARE(started.size(), links.size());
        for (int i = 0; i < links.size(); ++i) {
            QCOMPARE(started[i].program, QStringLiteral("xdg-open"));
            // The whole address is passed as a single argument, and the requests are recorded in
            // the order the links were activated.
            QCOMPARE(started[i].arguments, QStringList{links[i]});
        }
    }

    // Sends a file address, a word that a program would read as an option, and a script address.
    // None of them may start a program.
    void onlyWebAddressesGoToTheBrowser()
    {
        auto* notice = Page()->findChild<QLabel*>("lblLicense");
        for (const char* link : {"file:///etc/passwd", "--help", "javascript:alert(1)"})
            emit notice->linkActivated(QString::fromLatin1(link));
        QVERIFY(HostJournal::Instance().Entries(E_HostAction::StartProgram).isEmpty());
    }

private:
    TestAnimationClock mClock;
    TestFrame* mFrame = nullptr;
};

TESSRA_TEST_MAIN(CreditsPageTest)
#include "tst_creditspage.moc"
