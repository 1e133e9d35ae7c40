/*
 * Plays the other consoles on the network against the file page: answers are delivered to a fake
 * socket and the datagrams the page sends are read from it. A run starts through Run(), and most
 * tests go through EnterStage(), which turns View Remote on, lets one console answer and opens its
 * top folder. The page then waits for a listing, which the test delivers with Listing(), so a test
 * decides when, from whom and whether an answer comes. Sent() empties the record as it reads it,
 * so the order of these calls decides which requests a check sees.
 */
#include "FileBrowserRig.h"
#include "ManualTimer.h"
#include "ProtocolFakes.h"
#include "RemoteCodec.h"
#include "TestMain.h"
#include "TestNetwork.h"

#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace
{
const QHostAddress cStage(QStringLiteral("2.0.0.9"));
const QHostAddress cBar(QStringLiteral("2.0.0.8"));
// The prefix of a path on the other console: its address and its name between ":::" separators,
// then the path there.
const QString cStagePath = QStringLiteral(":::2.0.0.9:::Stage:::");
} // namespace

// The file page's remote view on the protocol's fake sockets, with a real
// running eth0 in the suite's network namespace (View Remote needs one):
// the consoles that answer, their folders, the paths chosen there, the
// time-out, deleting there and the names a peer must not slip in.
class FileRemoteTest : public QObject
{
    Q_OBJECT

    TestAnimationClock mClock;
    FileBrowserScreen mScreen;
    // Empty when the suite was skipped; cleanupTestCase() relies on that.
    std::unique_ptr<TestNetwork> mNet;
    FakeStreamIo mIo;
    FakeRemoteHost mHost;
    // Declared after mIo and mHost, with which it is opened, so that it is destroyed before them.
    std::unique_ptr<VexaProtocol> mProtocol;
    // Handed to the page in initTestCase() and kept here so that a test can make it expire by
    // hand; this class does not delete it.
    ManualTimer* mTimeout = nullptr;

    FakeDatagramSocket* Socket() const { return mIo.LastSocket(); }
    static QLabel* Status() { return FileBrowserScreen::Named<QLabel>("lblRemoteReqStatus"); }
    static QPushButton* Remote() { return FileBrowserScreen::Button("btnRemote"); }
    static QPushButton* Ok() { return FileBrowserScreen::Button("btnOk"); }
    static QStringList Files() { return FileDlg::GetInstance()->Files(); }

    // What the page sent since the last look, as text.
    QStringList Sent()
    {
        // Reading also clears, so a call whose result is ignored serves to discard the requests of
        // earlier steps.
        QStringList texts;
        for (const auto& sent : qAsConst(Socket()->sent))
            texts << QString::fromLatin1(sent.data);
        Socket()->sent.clear();
        return texts;
    }

    // Joins the fields as one datagram and delivers it as if it came from that address. The page
    // tells consoles apart by the sender, so from matters as much as the fields.
    void Answer(const QStringList& fields, const QHostAddress& from = cStage)
    {
        Socket()->Deliver(RemoteCodec::JoinDatagram(fields), from);
    }
    // A console's answer to the discovery. It becomes the row "name - show", so "Stage" with
    // "Gig.kvt" is entered as "Stage - Gig.kvt".
    void Here(const QString& name, const QString& show, const QHostAddress& from = cStage)
    {
        Answer({"Tessra", "IAmHere", name, show}, from);
    }
    // The answer to a folder request. The path repeats the folder asked for, "." being the top;
    // folders and shows are each one text with ";" between the names, and an empty text means
    // none.
    void Listing(const QString& path, const QString& folders, const QString& shows, const QHostAddress& from = cStage)
    {
        Answer({"Tessra", "ShowList", "Resp", path, folders, shows}, from);
    }

    // View Remote on, Stage answering, and its top folder entered.
    void EnterStage(FileDlg* page)
    {
        Remote()->click();
        QVERIFY(Remote()->isChecked());
        QCOMPARE(Remote()->text(), QStringLiteral("View\nLocal"));
        // One click asks for consoles twice. This read also empties the record, so the folder
        // request is the only entry at the next look.
        QCOMPARE(Sent().count("Tessra:::WhoIsThere"), 2);
        Here("Stage", "Gig.kvt");
        QVERIFY(FileBrowserScreen::Enter("Stage - Gig.kvt"));
        QCOMPARE(Sent(), QStringList{"Tessra:::ShowList:::Req:::."});
        QVERIFY(Status()->isVisible());
        QCOMPARE(Status()->text(), QStringLiteral("Waiting for response..."));
        Q_UNUSED(page)
    }

    // The base is the local shows folder in each mode, as that is where View Remote is offered.
    // Save starts from "Gig.kvt", which gives the proposals checked in saveThere().
    static int Run(FileDlg::E_Mode mode, std::function<void(FileDlg*)> steps, QString* path = nullptr)
    {
        return FileBrowserScreen::Run(
            [mode](FileDlg* page) {
                if (mode == FileDlg::eOpenMode)
                    return page->Open(ShowsPath(), "kvt");
                if (mode == FileDlg::eSaveMode)
                    return page->Save(ShowsPath(), "Gig.kvt");
                return page->Delete(ShowsPath(), "kvt");
            },
            steps, path);
    }

private slots:
    void initTestCase()
    {
        // Checked before anything is created, since the test adds and removes eth0 and must not do
        // that to the machine's own network.
        if (!TestNetwork::IsPrivateNamespace())
            QSKIP("needs the suite's own network namespace for a running eth0");
        mNet = std::make_unique<TestNetwork>();
        QVERIFY(mNet->AddInterface("eth0", "2.0.0.1/8"));
        QString why;
        QVERIFY2(mScreen.Start(&why), qPrintable(why));
        OpenProtocol(mIo, mHost, mProtocol);
        VexaProtocol::SetTrafficLog(false);
        // The page needs the protocol and the manual timer before the first run; both stay in
        // place for all tests.
        FileBrowserScreen::Page()->SetProtocol(mProtocol.get());
        mTimeout = new ManualTimer(FileDlg::cRemoteTimeoutMs);
        FileBrowserScreen::Page()->SetRemoteTimer(mTimeout);
        ShowSeam::T_Show show;
        show.displayName = [] { return QStringLiteral("Gala.kvt"); };
        // The loaded show lies on the other console for the whole suite, and
        // loadedRemoteShowRefused() depends on it.
        show.showPath = [](bool) { return QStringLiteral(":::2.0.0.9:::Stage:::/Gala.kvt"); };
        ShowSeam::Install(show);
    }

    void cleanupTestCase()
    {
        // Qt also calls this after a skip in initTestCase(), when neither the screen nor the
        // protocol was started.
        if (!mNet)
            return;
        // Taken down in the reverse order of the set-up: the screen, then the protocol the page
        // was using, then the interface.
        mScreen.Stop();
        CloseProtocol(mProtocol);
        mNet.reset();
    }

    void init()
    {
        mScreen.Reset();
        FreshFolder(ShowsPath());
        // After Reset(), so that whatever was sent while going home is not counted in the test.
        Socket()->sent.clear();
    }

    void consoleList()
    {
        QString path;
        QCOMPARE(Run(FileDlg::eOpenMode, [this](FileDlg* page) {
            QVERIFY(Remote()->isEnabled());
            Remote()->click();
            QCOMPARE(Files(), QStringList());
            QVERIFY(!Ok()->isEnabled());
            Here("Stage", "Gig.kvt");
            // The same answer twice, as two requests went out: the console must still be listed
            // once.
            Here("Stage", "Gig.kvt");
            Here("Bar", "Tour.kvt", cBar);
            QCOMPARE(Files(), (QStringList{"Stage - Gig.kvt", "Bar - Tour.kvt"}));
            // The list of consoles offers nothing to open until one of them is entered.
            QVERIFY(!Ok()->isEnabled());
            FormGeometry::Verify(page, QRect(0, 0, 800, 480));
            QVERIFY(FileBrowserScreen::Enter("Stage - Gig.kvt"));
            QCOMPARE(FileBrowserScreen::Named<QLabel>("lblPath")->text(), QStringLiteral("Stage"));
            // Answers of the discovery while a folder is shown add nothing.
            Here("Late", "x.kvt", QHostAddress(QStringLiteral("2.0.0.7")));
            // ".." is there before the answer comes, so the operator can go back from a console
            // that stays silent.
            QCOMPARE(Files(), QStringList{".."});
            Listing(".", "A", "Gig.kvt");
            QCOMPARE(Files(), (QStringList{"..", "A", "Gig.kvt"}));
            QVERIFY(!Status()->isVisible());
            // Another console's answer, a second copy: nothing changes.
            Listing(".", "X", "other.kvt", cBar);
            Listing(".", "A", "Gig.kvt");
            QCOMPARE(Files(), (QStringList{"..", "A", "Gig.kvt"}));
            FormGeometry::Verify(page, QRect(0, 0, 800, 480));
            page->ChooseFile("Gig.kvt");
        }, &path), 1);
        // The top folder adds nothing to the path, so the name follows the prefix directly.
        QCOMPARE(path, cStagePath + "Gig.kvt");
    }

    // Folders of the other console, and the ".." of its top back to the
    // list of consoles.
    void foldersThere()
    {
        QString path;
        QCOMPARE(Run(FileDlg::eOpenMode, [this](FileDlg* page) {
            EnterStage(page);
            Listing(".", "A", "");
            QVERIFY(FileBrowserScreen::Enter("A"));
            QCOMPARE(Sent(), QStringList{"Tessra:::ShowList:::Req:::A"});
            QCOMPARE(FileBrowserScreen::Named<QLabel>("lblPath")->text(), QStringLiteral("Stage/A"));
            Listing("A", "", "in-a.kvt");
            QCOMPARE(Files(), (QStringList{"..", "in-a.kvt"}));
            QVERIFY(FileBrowserScreen::Enter(".."));
            // Going up asks the console again instead of showing the earlier listing, so each step
            // needs a new answer from the test.
            QCOMPARE(Sent(), QStringList{"Tessra:::ShowList:::Req:::."});
            Listing(".", "A", "");
            QVERIFY(FileBrowserScreen::Enter(".."));
            // At the top, ".." starts a new discovery: the list and the path label are emptied,
            // and Stage has to answer again before it can be entered.
            QCOMPARE(Sent().count("Tessra:::WhoIsThere"), 2);
            QCOMPARE(Files(), QStringList());
            QVERIFY(FileBrowserScreen::Named<QLabel>("lblPath")->text().isEmpty());
            Here("Stage", "Gig.kvt");
            QVERIFY(FileBrowserScreen::Enter("Stage - Gig.kvt"));
            Listing(".", "A", "");
            QVERIFY(FileBrowserScreen::Enter("A"));
            Listing("A", "", "in-a.kvt");
            page->ChooseFile("in-a.kvt");
        }, &path), 1);
        // The folder is relative to the console's top: the prefix, then "A/", then the name.
        QCOMPARE(path, cStagePath + "A/in-a.kvt");
    }

    // An empty folder leaves "..", and saving there is still offered.
    void saveThere()
    {
        // The title puts the console's name before the show, without the extension, so it differs
        // from the title for a local file. No comes first, then Yes.
        mScreen.Answers["File Stage:::Gig exists"] = {eMsgNo, eMsgYesOk};
        QString path;
        QCOMPARE(Run(FileDlg::eSaveMode, [this](FileDlg* page) {
            EnterStage(page);
            Listing(".", "", "");
            QCOMPARE(Files(), QStringList{".."});
            QVERIFY(Ok()->isEnabled());
            // The proposal follows the folder listed: with nothing there "Gig" is free, and once
            // Gig.kvt is listed below, it turns into "Gig_copy".
            QCOMPARE(page->EnteredName(), QStringLiteral("Gig"));
            QVERIFY(FileBrowserScreen::Enter(".."));
            Here("Stage", "Gig.kvt");
            QVERIFY(FileBrowserScreen::Enter("Stage - Gig.kvt"));
            Sent();
            Listing(".", "A", "Gig.kvt");
            QCOMPARE(page->EnteredName(), QStringLiteral("Gig_copy"));
            FormGeometry::Verify(page, QRect(0, 0, 800, 480));
            page->EnterName("Gig");
            page->OnSoftBtn3();
            QVERIFY(page->IsWaiting());
            // A No leaves the page on the other console, so the second press saves to the same
            // place.
            QVERIFY(Remote()->isChecked());
            page->OnSoftBtn3();
        }, &path), 1);
        // A save at the top has a "/" after the prefix, where a choice in Open mode has none. Code
        // that takes these paths apart has to accept both.
        QCOMPARE(path, cStagePath + "/Gig.kvt");
        QCOMPARE(mScreen.Boxes.size(), 2);
    }

    // No answer within the time-out: the red text; a late answer is taken
    // and hides it.
    void timeOut()
    {
        Run(FileDlg::eOpenMode, [this](FileDlg* page) {
            EnterStage(page);
            QVERIFY(mTimeout->IsActive());
            QVERIFY(mTimeout->Expire());
            QVERIFY(Status()->isVisible());
            QCOMPARE(Status()->text(),
                     QStringLiteral("<span style='font-weight:600; color:red;'>Remote Tessra failed to respond</span>"));
            QCOMPARE(Files(), QStringList{".."});
            FormGeometry::Verify(page, QRect(0, 0, 800, 480));
            Listing(".", "", "Gig.kvt");
            QVERIFY(!Status()->isVisible());
            QCOMPARE(Files(), (QStringList{"..", "Gig.kvt"}));
            page->Cancel();
        });
    }

    // A show deleted there: one request, then its folder again; a folder
    // deleted without a question; ".." at the top after it back to the
    // consoles.
    void deleteThere()
    {
        // One Yes for the one question expected, about the show. The folder B raises none, which
        // the single box at the end confirms.
        mScreen.Answers["File Delete"] = {eMsgYesOk};
        QCOMPARE(Run(FileDlg::eDeleteMode, [this](FileDlg* page) {
            EnterStage(page);
            Listing(".", "A;B", "");
            QVERIFY(FileBrowserScreen::Enter("A"));
            // Discards the folder requests sent so far, so the next look holds only what the
            // deletion caused.
            Sent();
            Listing("A", "", "in-a.kvt;x.kvt");
            QVERIFY(FileBrowserScreen::Select("x.kvt"));
            page->OnSoftBtn3();
            // The order matters: the deletion goes out first, so the listing asked for after it
            // can show the result. The page does not remove the row itself here; the test delivers
            // the new listing.
            QCOMPARE(Sent(), (QStringList{"Tessra:::ShowDelete:::Req:::A/x.kvt", "Tessra:::ShowList:::Req:::A"}));
            Listing("A", "", "in-a.kvt");
            QVERIFY(FileBrowserScreen::Enter(".."));
            Listing(".", "A;B", "");
            QVERIFY(FileBrowserScreen::Select("B"));
            Sent();
            page->OnSoftBtn3();
            // A folder at the top is named without a leading separator, and the listing is asked
            // for again as ".".
            QCOMPARE(Sent(), (QStringList{"Tessra:::ShowDelete:::Req:::B", "Tessra:::ShowList:::Req:::."}));
            Listing(".", "A", "");
            QVERIFY(FileBrowserScreen::Enter(".."));
            QCOMPARE(Sent().count("Tessra:::WhoIsThere"), 2);
            QVERIFY(page->IsWaiting());
            page->OnSoftBtn1();
        }), 0);
        QCOMPARE(mScreen.Boxes, QStringList{"File Delete|Are you sure you wish to delete show<br>Stage:A/x.kvt?"});
    }

    // The loaded show is the other console's Gala.kvt: not deleted there.
    void loadedRemoteShowRefused()
    {
        // The Yes is queued so that a question asked by mistake would go through and send a
        // request, which the empty record after the run rules out.
        mScreen.Answers["File Delete"] = {eMsgYesOk};
        Run(FileDlg::eDeleteMode, [this](FileDlg* page) {
            EnterStage(page);
            Listing(".", "", "Gala.kvt");
            QVERIFY(FileBrowserScreen::Select("Gala.kvt"));
            Sent();
            page->OnSoftBtn3();
            QVERIFY(!page->IsWaiting());
        });
        // Nothing at all was sent, not even a new listing, because the refusal ends the run.
        QCOMPARE(Sent(), QStringList());
        QCOMPARE(mScreen.Boxes.size(), 1);
        QVERIFY(mScreen.Boxes.first().startsWith("Delete File|"));
    }

    // The name passes the same filter as a local one: "New/../Set" loses its separators and dots
    // and becomes "NewSet". The request carries it with a leading "/", and the listing is asked
    // for after it so that the new folder can appear.
    void newFolderThere()
    {
        Run(FileDlg::eSaveMode, [this](FileDlg* page) {
            EnterStage(page);
            Listing(".", "", "");
            Sent();
            page->OnBtnNewDir();
            FileBrowserScreen::Named<QLineEdit>("edtDirName")->setText("New/../Set");
            page->OnNewDirEnd();
            QCOMPARE(Sent(), (QStringList{"Tessra:::MkDir:::Req:::/NewSet", "Tessra:::ShowList:::Req:::."}));
            page->Cancel();
        });
    }

    // Names a peer must not slip in: separators, parents, the protocol's
    // own separators; only shows as shows; markup stays text.
    void hostileNamesNotListed()
    {
        Run(FileDlg::eOpenMode, [this](FileDlg* page) {
            Remote()->click();
            // Neither name gives a row, as a console's name becomes part of the label and of the
            // chosen path, where a separator or ".." would change the meaning.
            Here("Evil/Name", "x.kvt");
            Here("..", "x.kvt", cBar);
            QCOMPARE(Files(), QStringList());
            Here("Stage", "<b>Gig</b>.kvt");
            QCOMPARE(Files(), QStringList{"Stage - <b>Gig</b>.kvt"});
            QVERIFY(FileBrowserScreen::Enter("Stage - <b>Gig</b>.kvt"));
            // Of the folders only "ok" is left: "..", ".", both kinds of separator and the empty
            // names are dropped. Of the shows only "good.kvt" is left, since "notes.txt" has the
            // wrong extension and the others hold a separator or are "..".
            Listing(".", "ok;..;.;a/b;c\\d;;", "good.kvt;bad/x.kvt;..;notes.txt;..\\up.kvt");
            QCOMPARE(Files(), (QStringList{"..", "ok", "good.kvt"}));
            // The codec splits at ":::"; a name holding it is refused all
            // the same.
            FileBrowserScreen::Enter("ok");
            // Calls the page's handler directly, because names holding ":::" would be cut into
            // more fields on their way through a datagram. Address and folder match the open
            // request, so only the names can be the reason for the empty list.
            page->OnRemoteShowsList(cStage.toString(), "ok", "e:::f", "x:::y.kvt");
            QCOMPARE(Files(), QStringList{".."});
            page->Cancel();
        });
    }

    // The interface is looked at when a run starts: the same page offers View Remote in the first
    // run and has it disabled in the second, after eth0 is gone. For a base other than the shows
    // folder the button is hidden instead.
    void viewRemoteNeedsARunningInterface()
    {
        Run(FileDlg::eOpenMode, [](FileDlg* page) {
            QVERIFY(Remote()->isVisible() && Remote()->isEnabled());
            page->Cancel();
        });
        mNet->Remove("eth0");
        Run(FileDlg::eOpenMode, [](FileDlg* page) {
            QVERIFY(!Remote()->isEnabled());
            page->Cancel();
        });
        // Import, export and firmware never offer it.
        QVERIFY(QDir().mkpath(UsbPath()));
        FileBrowserScreen::Run([](FileDlg* page) { return page->Open(UsbPath(), "kvt"); },
                               [](FileDlg* page) {
                                   QVERIFY(!Remote()->isVisible());
                                   page->Cancel();
                               });
        // Puts back the interface that initTestCase() made, so the suite's network is as the other
        // tests expect it.
        QVERIFY(mNet->AddInterface("eth0", "2.0.0.1/8"));
    }
};

TESSRA_TEST_MAIN(FileRemoteTest)
#include "tst_fileremote.moc"
