/*
 * Tests the help page from the choice of a text to the text on screen. HelpTexts turns a page id
 * into a topic and a language number into a folder, the two name a resource, and Rewrite adapts
 * its HTML before the browser shows it. The cases store a language in the settings file, open help
 * through the navigator and compare the browser's plain text with the same resource rewritten
 * here. Pages and navigator are shared and no slot tidies up after a case, so a case that opens a
 * page also has to go back to Home.
 */
#include "ConsoleSettingsFile.h"
#include "FormGeometry.h"
#include "GuiTestFrame.h"
#include "HelpDlg.h"
#include "HelpTexts.h"
#include "HwApi.h"
#include "LanguageDlg.h"
#include "TestMain.h"
#include "TextUtils.h"

#include <QTextBrowser>
#include <QTextDocument>

// The help page in the page manager, with the real language page beside it:
// which text it shows for which page and language, and the rewrite that
// makes a help file ready to show.
class HelpPageTest : public QObject
{
    Q_OBJECT

    static inline const QRect cScreen{0, 0, 800, 480};

    // Writes only to the stored settings and tells no page about it, so a test sees the new
    // language when the help page next reads it.
    static void StoreLanguage(int language)
    {
        ConsoleSettingsFile settings(ConsoleSettingsFile::eWrite);
        settings.setValue(QStringLiteral("Language/Language"), language);
    }

    static QTextBrowser* Browser()
    {
        return gGuiNavigator.GetPage(eHelpPage)->findChild<QTextBrowser*>(QStringLiteral("helpText"));
    }

    // The text a help resource comes out as once shown.
    static QString Shown(const QString& resource)
    {
        // Goes through a QTextDocument so that both sides of a comparison are plain text made from
        // HTML in the same way; the raw file would never match what the browser returns.
        QTextDocument document;
        document.setHtml(HelpTexts::Rewrite(ReadTextFile(resource)));
        return document.toPlainText();
    }

    // The page asked about need not be the one on top: shownText asks for the scheduler's help
    // while Home is underneath.
    static void OpenHelp(E_PageId forPage)
    {
        gGuiNavigator.ShowHelp(forPage);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHelpPage);
    }

    // Closes help with the hardware HELP key, as an operator would. It checks only that help is no
    // longer on top; which page should be there instead is for the caller to check.
    static void CloseHelp()
    {
        emit gHwApi.BtnDown(HwApi::eKeyHelp);
        QVERIFY(WaitIdle());
        QVERIFY(gGuiNavigator.CurrentPageId() != eHelpPage);
    }

private slots:
    void initTestCase()
    {
        InitGuiResources();
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        // Must come before StartPages, which builds the pages from the registered constructors.
        gGuiNavigator.RegisterPage(eLanguagePage, [](QWidget* parent) { return new LanguageDlg(parent); });
        mFrame = StartPages();
    }

    void cleanupTestCase() { StopPages(mFrame); }

    // Runs before each case and each data row, so a French or Chinese setting left by one does not
    // reach the next.
    void init() { StoreLanguage(LanguageDlg::eEnglish); }

    void topicOfEachPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("topic");
        const QMap<int, QString> topics = {
            {0, "home"},    {2, "apps"},         {3, "setup"},        {4, "patch"},          {5, "tools"},
            {6, "undo"},    {8, "select"},       {9, "picker"},       {10, "gels"},          {11, "position"},
            {12, "attrib"}, {15, "animate-int"}, {16, "animate-clr"}, {17, "animate-pos"},   {19, "network"},
            {20, "clear"},  {21, "view-patch"},  {22, "fxt-edit"},    {25, "edit-mem"},      {26, "sliders"},
            {27, "shapes"}, {30, "live-speed"},  {32, "scheduler"},   {33, "schedule-edit"}, {34, "time"},
            {35, "wifi"},   {36, "universes"},   {37, "dmx-view"},    {38, "triggers"},      {39, "trigger-edit"},
        };
        // Goes one id below and two above the range 0 to 40, to cover numbers that belong to no
        // page. Of the 44 rows, 30 have a topic in the map; the other 14, such as 1, 40 and -1,
        // expect "nohelp".
        for (int page = -1; page <= 42; ++page) {
            const QString topic = topics.value(page, QStringLiteral("nohelp"));
            QTest::newRow(qPrintable(QStringLiteral("page %1").arg(page))) << page << topic;
        }
    }

    void topicOfEachPage()
    {
        QFETCH(int, page);
        QFETCH(QString, topic);
        QCOMPARE(HelpTexts::Topic(E_PageId(page)), topic);
    }

    // The language number is the position in this list, so its order matters: 0 is English and 7
    // is Japanese. Numbers just outside, -1 and 8, must give an empty folder name.
    void folderOfEachLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("folder");
        const QStringList folders = {"English/", "French/",  "German/", "Italian/",
                                     "Danish/",  "Chinese/", "Dutch/",  "Japanese/"};
        for (int language = 0; language < folders.size(); ++language)
            QTest::newRow(qPrintable(folders[language])) << language << folders[language];
        QTest::newRow("below") << -1 << QString();
        QTest::newRow("above") << 8 << QString();
    }

    void folderOfEachLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, folder);
        QCOMPARE(HelpTexts::Folder(language), folder);
    }

    // Tells two kinds of gap apart. A page without a topic shows the "nohelp" text of the chosen
    // language, as Credits does in French. A text that the language does not have leaves the page
    // empty, with no fallback to English, as with Home in Danish or "nohelp" itself in Danish.
    void shownText_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("resource"); // empty: the page stays empty
        QTest::newRow("Home, English") << 0 << int(eHomePage) << ":/help/English/home";
        QTest::newRow("Home, German") << 2 << int(eHomePage) << ":/help/German/home";
        QTest::newRow("record page") << 0 << int(eRecordPage) << ":/help/English/nohelp";
        QTest::newRow("language page") << 0 << int(eLanguagePage) << ":/help/English/nohelp";
        QTest::newRow("credits page") << 0 << int(eLicensePage) << ":/help/English/nohelp";
        QTest::newRow("credits page, French") << 1 << int(eLicensePage) << ":/help/French/nohelp";
        QTest::newRow("shapes, German") << 2 << int(eShapePage) << "";
        QTest::newRow("universes, French") << 1 << int(eStreamingPage) << "";
        QTest::newRow("scheduler, English") << 0 << int(eSchedulerPage) << "";
        QTest::newRow("Home, Danish") << 4 << int(eHomePage) << "";
        QTest::newRow("nohelp, Danish") << 4 << int(eLicensePage) << "";
        // Chinese has a text for this page but none for Home, so a language can be partly covered.
        QTest::newRow("colour animation, Chinese") << 5 << int(eAnimateColourPage) << ":/help/Chinese/animate-clr";
        QTest::newRow("Home, Chinese") << 5 << int(eHomePage) << "";
        QTest::newRow("colour animation, Japanese") << 7 << int(eAnimateColourPage) << ":/help/Japanese/animate-clr";
        QTest::newRow("language out of range") << 9 << int(eHomePage) << "";
    }

    // What the help page shows, opened as the HELP key opens it.
    void shownText()
    {
        QFETCH(int, language);
        QFETCH(int, page);
        QFETCH(QString, resource);
        // Has to come before help is opened, because the language is read at the showing.
        StoreLanguage(language);
        OpenHelp(E_PageId(page));
        const QString text = Browser()->toPlainText();
        if (resource.isEmpty()) {
            // On failure, prints the first 80 characters of the unexpected text, enough to
            // recognise it.
            QVERIFY2(text.isEmpty(), qPrintable(text.left(80)));
        } else {
            // Two empty texts would compare equal, so without this check a resource that could not
            // be read would pass the next line.
            QVERIFY(!text.isEmpty());
            QCOMPARE(text, Shown(resource));
        }
        CloseHelp();
    }

    // The language is read at each showing: a change made meanwhile shows
    // the next time, and not while another page is on top.
    void languageChangeShowsAtNextShowing()
    {
        OpenHelp(eHomePage);
        QCOMPARE(Browser()->toPlainText(), Shown(":/help/English/home"));
        CloseHelp();

        // Closing by HELP left the help's own "nohelp" text; nothing is read
        // again while another page is on top.
        StoreLanguage(LanguageDlg::eFrench);
        QCOMPARE(Browser()->toPlainText(), Shown(":/help/English/nohelp"));
        // Opening help again is what picks up French; the check just above shows that storing it
        // changed nothing on the page.
        OpenHelp(eHomePage);
        QCOMPARE(Browser()->toPlainText(), Shown(":/help/French/home"));
        CloseHelp();
    }

    // A new context while help is on top shows its text at once; while
    // another page is on top nothing changes until help is shown.
    void contextChangeWhileShown()
    {
        OpenHelp(eHomePage);
        auto* help = qobject_cast<HelpDlg*>(gGuiNavigator.GetPage(eHelpPage));
        // Called directly on the page, with no slide to wait for, so the new text must be there
        // when the call returns.
        help->SetContext(eAppsPage, gGuiNavigator.GetPage(eLanguagePage));
        QCOMPARE(Browser()->toPlainText(), Shown(":/help/English/apps"));
        CloseHelp();

        // Help is closed now, so the browser must keep the "nohelp" text that closing left. The
        // text for this page appears only with the OpenHelp below.
        help->SetContext(eClearPage, gGuiNavigator.GetPage(eLanguagePage));
        QCOMPARE(Browser()->toPlainText(), Shown(":/help/English/nohelp"));
        OpenHelp(eClearPage);
        QCOMPARE(Browser()->toPlainText(), Shown(":/help/English/clear"));
        CloseHelp();
    }

    // Guards against a HELP press that acts once per earlier showing. Apps is opened underneath so
    // that a step too many is noticed: from Home, Apps, Help one step back leaves Home and Apps,
    // while two would leave Home alone.
    void helpKeyClosesOnceHoweverOftenShown()
    {
        gGuiNavigator.GotoPage(eAppsPage);
        QVERIFY(WaitIdle());
        for (int showing = 0; showing < 3; ++showing) {
            OpenHelp(eAppsPage);
            CloseHelp();
            QCOMPARE(gGuiNavigator.PageStack(), (QVector<E_PageId>{eHomePage, eAppsPage}));
        }
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
    }

    // Each row gives a piece of a help file and what Rewrite must make of it. The pictures are
    // matched by file name and pointed at resources built into the program.
    void rewrite_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");
        QTest::newRow("page key") << R"(<img src="../Icons/Page.png">)"
                                  << R"(<img src=":/help/Icons/PageIcon">)";
        // The order of replacements matters here. If the product word were replaced first, the
        // name would become Valmora_Back.png and the picture would no longer be recognised.
        QTest::newRow("back key, before the product word") << R"(<img src="../Icons/Tessra_Back.png">)"
                                                           << R"(<img src=":/help/Icons/BackIcon">)";
        QTest::newRow("record key") << R"(<img src="../Icons/Record.png">)"
                                    << R"(<img src=":/help/Icons/RecordIcon">)";
        QTest::newRow("select key") << R"(<img src="../Icons/Select.png">)"
                                    << R"(<img src=":/help/Icons/SelectIcon">)";
        QTest::newRow("undo key") << R"(<img src="../Icons/Undo.png">)"
                                  << R"(<img src=":/help/Icons/UndoIcon">)";
        // This picture and the tick come from the general images, not from the help's own icon
        // folder.
        QTest::newRow("view key") << R"(<img src="../Icons/View.png">)"
                                  << R"(<img src=":/images/ViewIcon">)";
        QTest::newRow("tick") << R"(<img src="../Icons/tick.png">)"
                              << R"(<img src=":/images/tick">)";
        // A picture that Rewrite does not know keeps its source unchanged.
        QTest::newRow("unknown picture") << R"(<img src="../Icons/Other.png">)"
                                         << R"(<img src="../Icons/Other.png">)";
        // The capitalised and the lower-case form are replaced separately, each keeping its case;
        // the row in full capitals below shows that other spellings stay.
        QTest::newRow("brand words") << "Orv Tessra tessra"
                                     << "Strond Valmora valmora";
        QTest::newRow("every occurrence") << "Tessra, Tessra"
                                          << "Valmora, Valmora";
        QTest::newRow("capitals left") << "TESSRA ORV"
                                       << "TESSRA ORV";
    }

    void rewrite()
    {
        QFETCH(QString, source);
        QFETCH(QString, shown);
        QCOMPARE(HelpTexts::Rewrite(source), shown);
    }

    // The link to the style sheet file gives way to the rules themselves, written into the head,
    // so the shown text does not depend on finding that file.
    void rewriteReplacesTheStyleSheetLink()
    {
        const QString link = R"(<link rel="stylesheet" href="../help.css" type="text/css">)";
        const QString shown = HelpTexts::Rewrite("<head>" + link + "</head>");
        QVERIFY(!shown.contains("<link"));
        QVERIFY(shown.startsWith("<head><style type=\"text/css\">"));
        QVERIFY(shown.endsWith("</style></head>"));
        // Looks for the selectors only, plus one font size below, so other details of the rules
        // can change without failing this case.
        for (const char* rule : {".mName {", ".mid {", ".mTitle {", "body {"})
            QVERIFY2(shown.contains(rule), rule);
        QVERIFY(shown.contains("font-size: 13pt"));
        // Another link is left alone.
        const QString other = R"(<link rel="stylesheet" href="other.css" type="text/css">)";
        QCOMPARE(HelpTexts::Rewrite(other), other);
    }

    // A message box context given while help is on top makes help close by itself: no HELP key is
    // sent, yet the stack is back to Home and Apps.
    void messagePageHelpGoesBack()
    {
        gGuiNavigator.GotoPage(eAppsPage);
        QVERIFY(WaitIdle());
        OpenHelp(eAppsPage);
        auto* help = qobject_cast<HelpDlg*>(gGuiNavigator.GetPage(eHelpPage));
        help->SetContext(eMsgBoxPage, gGuiNavigator.GetPage(eLanguagePage));
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.PageStack(), (QVector<E_PageId>{eHomePage, eAppsPage}));
        // Takes Apps off the stack as well, since the following cases expect to start from Home.
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
    }

    // The Chinese text drawn with the console's own font for it.
    void chinesePageForm()
    {
        StoreLanguage(LanguageDlg::eChinese);
        // The language must be stored before this object is made, because its constructor reads
        // it. It also stays alive until the form has been checked.
        LanguageDlg fonts(nullptr); // reads the language and registers the font
        // One of the pages with a Chinese text; Home would come up empty in that language.
        OpenHelp(eAnimateColourPage);
        // An empty browser has no text that could be cut off, so the form check would prove
        // nothing without this line.
        QVERIFY(!Browser()->toPlainText().isEmpty());
        FormGeometry::Verify(gGuiNavigator.GetPage(eHelpPage), cScreen);
        CloseHelp();
    }

private:
    TestAnimationClock mClock;
    // Created by StartPages in initTestCase and handed to StopPages after the last case, so one
    // set of pages serves the whole run.
    TestFrame* mFrame = nullptr;
};

TESSRA_TEST_MAIN(HelpPageTest)
#include "tst_helppage.moc"
