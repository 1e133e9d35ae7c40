/*
 * Runs the open and save prompts for show files against a FileDlg page and checks the path each
 * one returns. A prompt call returns only once the page has been answered, so a case that expects
 * a question first queues its answer and then calls the prompt. One page exists at a time: init
 * makes it and cleanup deletes it, so a case that deletes it early has to put a new one in mPage
 * before it ends. The show folder is made once and shared, and no case changes it.
 */
#include "FileDlg.h"
#include "GuiNavigator.h"
#include "GuiTestFrame.h"
#include "ManualTimer.h"
#include "ShowFilePrompts.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <functional>

class ShowFilePromptsTest : public QObject
{
    Q_OBJECT

private:
    QString mShows;
    FileDlg* mPage = nullptr;

    // Answers the page once it waits, the way the user would.
    void WhenWaiting(std::function<void(FileDlg*)> answer)
    {
        // connect() returns its handle only after the lambda has been built, so the lambda holds a
        // shared pointer that is filled in afterwards.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(mPage, &FileDlg::WaitingForUser, this, [this, answer, connection]() {
            // Disconnecting first makes the answer good for one prompt only; a case with two
            // prompts queues two answers.
            disconnect(*connection);
            answer(mPage);
        });
    }

private slots:
    void initTestCase()
    {
        mShows = QDir::tempPath() + "/SHOWS/";
        QVERIFY(QDir().mkpath(mShows));
        // notes.txt is there to be left out: a list for "kvt" must not offer it.
        for (const char* name : {"Gala.kvt", "Ballet.kvt", "notes.txt"}) {
            QFile file(mShows + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }

    void init()
    {
        mPage = new FileDlg;
        QCOMPARE(FileDlg::GetInstance(), mPage);
    }
    void cleanup()
    {
        delete mPage;
        // The cast gives both sides the same type, which QCOMPARE needs.
        QCOMPARE(FileDlg::GetInstance(), static_cast<FileDlg*>(nullptr));
    }

    void openReturnsTheChosenShow()
    {
        QSignalSpy pages(&gGuiNavigator, &GuiNavigator::ShowPage);
        QStringList offered;
        WhenWaiting([&offered](FileDlg* page) {
            offered = page->Files();
            page->ChooseFile("Missing.kvt");   // not listed: still waiting
            QVERIFY(page->IsWaiting());
            page->ChooseFile("Gala.kvt");
        });
        QCOMPARE(ShowFileDialogPath(mShows, "kvt"), QDir(mShows).filePath("Gala.kvt"));
        // Gala was created first, so this order shows that the list is sorted by name.
        QCOMPARE(offered, (QStringList{"Ballet.kvt", "Gala.kvt"}));
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages[0][0].value<E_PageId>(), eFilePage);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eFilePage);
    }

    void cancelGivesEmpty()
    {
        WhenWaiting([](FileDlg* page) { page->Cancel(); });
        QCOMPARE(ShowFileDialogPath(mShows, "kvt"), QString());
        WhenWaiting([](FileDlg* page) { page->Cancel(); });
        QCOMPARE(ShowFileSaveDialogPath(mShows, mShows + "Gala.kvt"), QString());
    }

    void missingFolderGivesError()
    {
        QSignalSpy back(&gGuiNavigator, &GuiNavigator::GoBack);
        // No answer is queued here: the prompt has to return by itself, with "error" where a
        // cancel gives an empty path.
        QCOMPARE(ShowFileDialogPath(QDir::tempPath() + "/no-such-folder", "kvt"), QStringLiteral("error"));
        QCOMPARE(back.size(), 1);
    }

    void saveOffersTheCurrentName()
    {
        QString offered;
        WhenWaiting([&offered](FileDlg* page) {
            offered = page->EnteredName();
            page->EnterName("Gala 2");
            page->Accept();
        });
        // The current path gives only the name offered, "Opera", without folder or extension; the
        // result lies in the folder passed first.
        QCOMPARE(ShowFileSaveDialogPath(mShows, "/elsewhere/Opera.kvt"), QDir(mShows).filePath("Gala 2.kvt"));
        QCOMPARE(offered, QStringLiteral("Opera"));
    }

    void saveNameStaysInTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("with extension") << "Opera.kvt" << "Opera.kvt";
        QTest::newRow("blanks around") << "  Opera  " << "Opera.kvt";
        // Refused as a whole, not cut down to "passwd".
        QTest::newRow("parent") << "../../etc/passwd" << "error";
        QTest::newRow("dot dot") << ".." << "error";
        QTest::newRow("empty") << "   " << "error";
        QTest::newRow("line end") << "a\nb" << "error";
    }
    void saveNameStaysInTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        WhenWaiting([name](FileDlg* page) {
            page->EnterName(name);
            page->Accept();
        });
        const QString expected = path == "error" ? path : QDir(mShows).filePath(path);
        QCOMPARE(ShowFileSaveDialogPath(mShows, QString()), expected);
    }

    void pageManagerShowsAndLeavesThePage()
    {
        // The navigator builds the page in this case, so the one from init goes first. mPage is
        // nulled because cleanup also runs after a failed check and would delete it again.
        delete mPage;
        mPage = nullptr;
        InitGuiResources();
        gGuiNavigator.RegisterPage(eFilePage, [](QWidget* parent) { return new FileDlg(parent); });
        TestFrame* frame = StartPages();
        auto* doublePress = new ManualTimer(GuiNavigator::cDoublePressMs);
        gGuiNavigator.SetDoublePressTimer(doublePress);
        FileDlg* page = FileDlg::GetInstance();
        QVERIFY(page);
        QCOMPARE(page->parentWidget(), frame);
        // All three must hold, or the answer could come before the page has really been switched
        // to.
        const auto onFilePage = [page] {
            return page->IsWaiting() && gGuiNavigator.PageStack().endsWith(eFilePage) && page->isVisible();
        };

        // A choice takes the page off the stack once.
        WhenReady(frame, onFilePage, [page] { page->ChooseFile("Ballet.kvt"); });
        QCOMPARE(ShowFileDialogPath(mShows, "kvt"), QDir(mShows).filePath("Ballet.kvt"));
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.PageStack(), QVector<E_PageId>{eHomePage});

        // NAV while the page waits cancels it, and nothing goes back twice.
        gGuiNavigator.GotoPage(eToolsPage);
        QVERIFY(WaitIdle());
        WhenReady(frame, onFilePage, [] { gGuiNavigator.OnNavBtn(); });
        QCOMPARE(ShowFileSaveDialogPath(mShows, mShows + "Gala.kvt"), QString());
        QVERIFY(WaitIdle());
        doublePress->Expire();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.PageStack(), (QVector<E_PageId>{eHomePage, eToolsPage}));

        StopPages(frame);
        mPage = new FileDlg;
    }

    void withoutThePageNothingIsAsked()
    {
        delete mPage;
        mPage = nullptr;
        // With no page the prompt returns at once, and with the same empty path as a cancel.
        QCOMPARE(ShowFileDialogPath(mShows, "kvt"), QString());
        mPage = new FileDlg;
    }
};

TESSRA_TEST_MAIN(ShowFilePromptsTest)
#include "tst_showfileprompts.moc"
