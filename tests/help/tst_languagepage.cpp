/*
 * Checks the language page against the settings file in both directions: what is stored decides
 * which flag is checked, and a touched flag changes what is stored. Most tests build a page
 * without a parent, after writing the settings if they need any, and read the file back through a
 * settings object of their own. The last test needs the page manager, because it follows the page
 * stack. Flags are handled by number, the position of their button name in one shared list.
 */
#include "ConsoleSettingsFile.h"
#include "FormGeometry.h"
#include "GuiTestFrame.h"
#include "HwApi.h"
#include "LanguageDlg.h"
#include "Paths.h"
#include "TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

// The language page: the flag of the stored language, the choice written at
// once, Danish, Chinese and Japanese only from the settings file, and the
// right soft key.
class LanguagePageTest : public QObject
{
    Q_OBJECT

    static const QStringList& FlagNames()
    {
        // The position is the stored language number, so the order matters: 5 finds btnChinese,
        // and Checked reports that flag as 5.
        static const QStringList names = {"btnEnglish", "btnFrench",  "btnGerman", "btnItalian",
                                          "btnDanish",  "btnChinese", "btnDutch",  "btnJapanese"};
        return names;
    }

    // Takes any value, so that a test can store a number no flag has.
    static void Store(const QVariant& language)
    {
        ConsoleSettingsFile settings(ConsoleSettingsFile::eWrite);
        settings.setValue(QStringLiteral("Language/Language"), language);
    }

    static QVariant Stored()
    {
        ConsoleSettingsFile settings(ConsoleSettingsFile::eRead);
        return settings.value(QStringLiteral("Language/Language"));
    }

    static void Go(E_PageId id)
    {
        gGuiNavigator.GotoPage(id);
        // A failure here returns from this helper only; the calling test goes on, though it is
        // marked as failed.
        QVERIFY(WaitIdle());
    }

    // Keys of the surface pressed, and their slides played.
    static void Press(std::initializer_list<int> keys)
    {
        for (int key : keys)
            emit gHwApi.BtnDown(key);
        QVERIFY(WaitIdle());
    }

    static QPushButton* Flag(QWidget* page, int language)
    {
        return page->findChild<QPushButton*>(FlagNames().value(language));
    }

    // The indexes of the checked flags.
    static QList<int> Checked(QWidget* page)
    {
        // A list and not a single number, so that no flag or two flags checked at once show up as
        // well.
        QList<int> checked;
        for (int language = 0; language < FlagNames().size(); ++language) {
            if (Flag(page, language)->isChecked())
                checked.append(language);
        }
        return checked;
    }

    // The families of the fonts the program registered itself.
    static QStringList ApplicationFontFamilies()
    {
        QStringList families;
        // An id without a font gives an empty list, so the ids can be probed without knowing how
        // many are in use. A font with id 64 or above would be missed.
        for (int id = 0; id < 64; ++id)
            families += QFontDatabase::applicationFontFamilies(id);
        return families;
    }

private slots:
    void initTestCase()
    {
        InitGuiResources();
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
    }

    // With no file left from the test before, each test starts from missing settings.
    void init() { QFile::remove(IniFilePath()); }

    void missingSettingsGiveEnglish()
    {
        LanguageDlg page(nullptr);
        QCOMPARE(page.CurrentLanguage(), int(LanguageDlg::eEnglish));
        QCOMPARE(Checked(&page), QList<int>{0});
        QVERIFY(!QFileInfo::exists(IniFilePath()));
    }

    void storedLanguageIsCheckedAndNotWritten()
    {
        Store(LanguageDlg::eGerman);
        QFile file(IniFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        // The bytes alone would not reveal a rewrite with the same content; the time of change
        // can.
        const QDateTime modified = QFileInfo(file).lastModified();
        file.close();

        LanguageDlg page(nullptr);
        QCOMPARE(page.CurrentLanguage(), int(LanguageDlg::eGerman));
        QCOMPARE(Checked(&page), QList<int>{2});
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(QFileInfo(file).lastModified(), modified);
    }

    void touchedFlagIsWrittenAtOnce()
    {
        LanguageDlg page(nullptr);
        Flag(&page, LanguageDlg::eFrench)->click();
        QCOMPARE(Checked(&page), QList<int>{1});
        QCOMPARE(page.CurrentLanguage(), int(LanguageDlg::eFrench));
        QCOMPARE(Stored().toInt(), int(LanguageDlg::eFrench));
        QCOMPARE(QFile(IniFilePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    void touchingTheCheckedFlagKeepsItAndWritesAgain()
    {
        LanguageDlg page(nullptr);
        Flag(&page, LanguageDlg::eDutch)->click();
        // Without this the file would already hold Dutch, and the second click could skip its
        // write unnoticed.
        Store(LanguageDlg::eItalian); // behind the page's back
        Flag(&page, LanguageDlg::eDutch)->click();
        QCOMPARE(Checked(&page), QList<int>{6});
        QCOMPARE(Stored().toInt(), int(LanguageDlg::eDutch));
    }

    void languagesOnlyFromTheSettings()
    {
        LanguageDlg page(nullptr);
        for (int language : {LanguageDlg::eDanish, LanguageDlg::eChinese, LanguageDlg::eJapanese})
            QVERIFY(!Flag(&page, language)->isEnabled());
        for (const char* label : {"label_Danish", "lblChinese", "lblJapanese"})
            QVERIFY(!page.findChild<QLabel*>(label)->isEnabled());
    }

    void storedChineseChecksItsFlagAndRegistersTheFont()
    {
        // Registered fonts belong to the whole process, so this holds only while no earlier test
        // has loaded the Chinese one.
        QVERIFY(!ApplicationFontFamilies().contains(QStringLiteral("Droid Sans Fallback")));
        Store(LanguageDlg::eChinese);
        LanguageDlg page(nullptr);
        QCOMPARE(Checked(&page), QList<int>{5});
        QVERIFY(!Flag(&page, LanguageDlg::eChinese)->isEnabled());
        QVERIFY(ApplicationFontFamilies().contains(QStringLiteral("Droid Sans Fallback")));
    }

    void outOfRangeChecksNothing_data()
    {
        QTest::addColumn<int>("stored");
        // Eight flags take 0 to 7, so 8 and -1 are the nearest numbers outside.
        QTest::newRow("above") << 8;
        QTest::newRow("below") << -1;
    }

    void outOfRangeChecksNothing()
    {
        QFETCH(int, stored);
        Store(stored);
        LanguageDlg page(nullptr);
        QVERIFY(Checked(&page).isEmpty());
        // The page reports the number as stored, neither clamped nor turned into English.
        QCOMPARE(page.CurrentLanguage(), stored);
    }

    void rightSoftKeyGoesBackOnceOnlyWhileShown()
    {
        gGuiNavigator.RegisterPage(eLanguagePage, [](QWidget* parent) { return new LanguageDlg(parent); });
        TestFrame* frame = StartPages();
        // A failed check leaves the test early; the guard still stops the pages.
        const auto stop = qScopeGuard([frame] { StopPages(frame); });
        FormGeometry::Verify(gGuiNavigator.GetPage(eLanguagePage), QRect(0, 0, 800, 480));

        // On another page the key never reaches the language page.
        const QVector<E_PageId> systemPage = {eHomePage, eSystemPage};
        Go(eSystemPage);
        Press({HwApi::eKeySoftLast});
        QCOMPARE(gGuiNavigator.PageStack(), systemPage);

        // However often shown, the key goes back once; the other keys do nothing.
        for (int showing = 0; showing < 2; ++showing) {
            // The second showing catches a key connection added anew each time: two steps back
            // from Home, System, Language would leave only Home.
            Go(eLanguagePage);
            Press({HwApi::eKeySoftFirst, HwApi::eKeySoftFirst + 1});
            QCOMPARE(gGuiNavigator.CurrentPageId(), eLanguagePage);
            Press({HwApi::eKeySoftLast});
            QCOMPARE(gGuiNavigator.PageStack(), systemPage);
        }

        Go(eLanguagePage);
        gGuiNavigator.GetPage(eLanguagePage)->findChild<QPushButton*>("btnOK")->click();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.PageStack(), systemPage);
    }

private:
    TestAnimationClock mClock;
};

TESSRA_TEST_MAIN(LanguagePageTest)
#include "tst_languagepage.moc"
