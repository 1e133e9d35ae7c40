#include "FormGeometry.h"
#include "GuiPages.h"
#include "GuiTestFrame.h"
#include "MsgBox.h"
#include "NameFieldsRead.h"
#include "StandInPage.h"
#include "TestMain.h"

#include <QLineEdit>
#include <QPushButton>

// Every page form under the console's own style sheet, at its real size on
// the 800x480 screen: no button covers another, nothing reaches outside its
// parent or the screen, every text is drawn whole. A page a later family
// registers is checked here as soon as the program builds it.
class PageFormsTest : public QObject
{
    Q_OBJECT

    static inline const QRect cScreen{0, 0, 800, 480};

    static MsgBox* Box() { return qobject_cast<MsgBox*>(gGuiNavigator.GetPage(eMsgBoxPage)); }

private slots:
    void initTestCase()
    {
        InitGuiResources();
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        RegisterGuiPages();
        mFrame = StartPages();
    }

    void cleanupTestCase() { StopPages(mFrame); }

    void page_data()
    {
        QTest::addColumn<int>("id");
        for (int id = 0; id <= 40; ++id) {
            if (id >= eSchedulerPage && id <= eWiFiPage)
                continue; // no page object of their own
            QTest::newRow(qPrintable(StandInPage::PageName(E_PageId(id)))) << id;
        }
    }

    // Each page as it first comes on screen.
    void page()
    {
        QFETCH(int, id);
        VexaDlgBase* page = gGuiNavigator.GetPage(E_PageId(id));
        QCOMPARE(int(page->GetPageId()), id);
        const bool shown = page->isVisible();
        page->show();
        FormGeometry::Verify(page, cScreen);
        page->setVisible(shown);
    }

    void nameFields_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("field");
        for (int id = 0; id <= 40; ++id) {
            if (id >= eSchedulerPage && id <= eWiFiPage)
                continue;
            for (const QLineEdit* edit : NameFieldsOf(gGuiNavigator.GetPage(E_PageId(id))))
                QTest::addRow("%s %s", qPrintable(StandInPage::PageName(E_PageId(id))),
                              qPrintable(edit->objectName()))
                    << id << edit->objectName();
        }
    }

    // Every field of a name on the pages (a memory's, a cue's, a trigger's,
    // a show's and a folder's at Save, the console's on the network, a custom
    // make and model): while it is not being typed in, a name wider than the
    // field shows its start, cut after a whole letter, and a short one shows
    // whole.
    void nameFields()
    {
        QFETCH(int, id);
        QFETCH(QString, field);
        VexaDlgBase* page = gGuiNavigator.GetPage(E_PageId(id));
        const bool shown = page->isVisible();
        page->show();
        auto* edit = page->findChild<QLineEdit*>(field);
        QVERIFY(!edit->hasFocus());
        const QString fault = NameFieldFault(edit);
        page->setVisible(shown);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The help page with one of the longest texts, the Home page's.
    void helpPage()
    {
        gGuiNavigator.ShowHelp(eHomePage);
        QVERIFY(WaitIdle());
        FormGeometry::Verify(gGuiNavigator.GetPage(eHelpPage), cScreen);
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
    }

    void messagePage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("yes/no/cancel") << 0 << "The show <b>Gala Night</b> has unsaved changes.<br>Save it first?";
        QTest::newRow("yes/no") << 1 << "Delete the memory?";
        QTest::newRow("information") << 2 << "The show was saved.";
        QTest::newRow("error") << 3 << "The show file could not be read.<br>The current show is kept.";
    }

    // The message page as each kind of box shows it.
    void messagePage()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        bool checked = false;
        WhenReady(
            mFrame, [] { return Box()->IsWaiting(); },
            [&checked] {
                FormGeometry::Verify(Box(), cScreen);
                checked = true;
                Box()->findChild<QPushButton*>(QStringLiteral("btnYes"))->click();
            });
        gGuiNavigator.ShowMsgBox(kind, QStringLiteral("Save Show"), text);
        QVERIFY(checked);
        QVERIFY(WaitIdle());
    }

private:
    TestAnimationClock mClock;
    TestFrame* mFrame = nullptr;
};

TESSRA_TEST_MAIN(PageFormsTest)
#include "tst_pageforms.moc"
