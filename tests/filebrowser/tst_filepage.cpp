/*
 * Runs the file page through whole Open, Save and Delete runs on folders on disk and checks the
 * result code, the chosen path, the rows listed and the boxes raised. A test hands its steps to
 * Open, Save or Delete below, which pass them with the page's entry point to
 * FileBrowserScreen::Run. The steps run inside that entry call, once the page waits, so results
 * kept in locals are compared after it returns. Answers to boxes and mLoaded must be set before
 * the run that needs them. init() empties the shows folder, the folder beside it, the boxes and
 * the answers, but files that a test puts elsewhere in the data folder are its own to remove.
 */
#include "FileBrowserRig.h"
#include "LogMsg.h"
#include "TestMain.h"

#include <QLabel>
#include <QDirIterator>
#include <QLineEdit>

#include <functional>

#include <sys/stat.h>

// The file page on this console's folders below the test's HOME: the paths
// it gives back, the names it proposes and lets type, the questions before
// it overwrites or deletes, what it refuses, and the firmware listing.
class FilePageTest : public QObject
{
    Q_OBJECT

    TestAnimationClock mClock;
    // Holds the window, the boxes raised and the queued answers. Boxes and Answers are emptied by
    // Reset() before each test, so a test can compare Boxes as a whole.
    FileBrowserScreen mScreen;
    // The seam installed in initTestCase() reads this at the moment of the call, so a test changes
    // the loaded show by assigning here. Empty between tests.
    QString mLoaded;      // the loaded show's path as the window gives it
    // Kept without a trailing separator, so the names from Outside() begin with "/".
    QString mOutside;     // a folder beside the shows folder

    static QLineEdit* NameField() { return FileBrowserScreen::Named<QLineEdit>("edtFileName"); }
    static QLineEdit* DirField() { return FileBrowserScreen::Named<QLineEdit>("edtDirName"); }
    static QPushButton* Ok() { return FileBrowserScreen::Button("btnOk"); }
    static QStringList Files() { return FileDlg::GetInstance()->Files(); }

    // Returns the entry point's result: 1 when a choice ended the run, 0 when the operator left or
    // the page refused. A 1 alone does not prove a usable path, because a failed run also gives 1
    // with the path "error". A QVERIFY or QCOMPARE that fails inside the steps leaves only the
    // lambda; Run() then cancels a page that still waits, and the test goes on to its later
    // checks.
    static int Open(const QString& dir, const QString& ext, std::function<void(FileDlg*)> steps, QString* path)
    {
        return FileBrowserScreen::Run([&](FileDlg* page) { return page->Open(dir, ext); }, steps, path);
    }
    // The base is the shows folder in each save test; current is the name or path from which the
    // page derives its proposal, and an empty one gives no proposal.
    static int Save(const QString& current, std::function<void(FileDlg*)> steps, QString* path)
    {
        return FileBrowserScreen::Run([&](FileDlg* page) { return page->Save(ShowsPath(), current); }, steps, path);
    }
    // Takes no path, since the delete tests look at the disk, the rows and the boxes instead.
    static int Delete(std::function<void(FileDlg*)> steps)
    {
        return FileBrowserScreen::Run([](FileDlg* page) { return page->Delete(ShowsPath(), "kvt"); }, steps);
    }

    // What lies in the folder beside the shows folder, all of it.
    QStringList Outside() const
    {
        // Names are relative to mOutside, as in "/victim.kvt", and sorted, because the iterator
        // gives no fixed order and two calls are compared as lists.
        QStringList names;
        // Hidden entries and sub-folders are included so that a stray file at any depth shows up.
        // Without the FollowSymlinks flag the iterator does not descend through links.
        QDirIterator it(mOutside, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next().mid(mOutside.size());
        names.sort();
        return names;
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(mScreen.Start(&why), qPrintable(why));
        // The page must exist already, since the static helpers dereference GetInstance() without
        // a check.
        QVERIFY(FileDlg::GetInstance());
        ShowSeam::T_Show show;
        show.displayName = [] { return QStringLiteral("show"); };
        // Captures the test object, not the string, so one installed seam serves each test with
        // its own value of mLoaded.
        show.showPath = [this](bool) { return mLoaded; };
        ShowSeam::Install(show);
    }

    void cleanupTestCase() { mScreen.Stop(); }

    // Runs before each test and each data row. Reset() comes first, so the page is off screen and
    // idle before the folders it may have listed are removed.
    void init()
    {
        mScreen.Reset();
        FreshFolder(ShowsPath());
        mOutside = FreshFolder(QDir(DataPath()).absoluteFilePath("../outside"));
        // The file a wrong path or a followed link would reach; Outside() shows whether it is
        // still there and still alone.
        QVERIFY(MakeFile(mOutside + "/victim.kvt", "keep"));
        mLoaded.clear();
    }

    // Checks the first look of Save and Delete: texts, visible fields and layout in the 800x480
    // window. The Save run comes first, while the folder is still empty, so "Gig" is proposed
    // without "_copy".
    void firstShown()
    {
        QString path;
        Save("Gig.kvt", [](FileDlg* page) {
            FormGeometry::Verify(page, QRect(0, 0, 800, 480));
            QCOMPARE(FileBrowserScreen::Named<QLabel>("lblTitle")->text(), QStringLiteral("Save Show"));
            QCOMPARE(Ok()->text(), QStringLiteral("&Save"));
            QCOMPARE(NameField()->text(), QStringLiteral("Gig"));
            // The whole proposal is selected, so the first key typed replaces it.
            QCOMPARE(NameField()->selectedText(), QStringLiteral("Gig"));
            // View Remote keeps its large square.
            QCOMPARE(FileBrowserScreen::Button("btnRemote")->size(), QSize(80, 80));
            // The new-folder entry, with the keyboard's field in view.
            page->OnSoftBtn2();
            QVERIFY(DirField()->isVisible());
            QCOMPARE(FileBrowserScreen::Button("btnNewDir")->text(), QStringLiteral("Confirm"));
            // While a folder name is being entered, OK is off although the show name "Gig" is
            // still filled in.
            QVERIFY(!Ok()->isEnabled());
            FormGeometry::Verify(page, QRect(0, 0, 800, 480));
            // Soft key 1 backs out one level at a time: here it closes only the folder entry and
            // the run goes on waiting.
            page->OnSoftBtn1();
            QVERIFY(!DirField()->isVisible());
            QVERIFY(page->IsWaiting());
            page->Cancel();
        }, &path);

        QVERIFY(MakeFile(ShowsPath() + "A/x.kvt"));
        QVERIFY(MakeFile(ShowsPath() + "y.kvt"));
        Delete([](FileDlg* page) {
            FormGeometry::Verify(page, QRect(0, 0, 800, 480));
            QCOMPARE(FileBrowserScreen::Named<QLabel>("lblTitle")->text(), QStringLiteral("Delete Show"));
            QCOMPARE(Ok()->text(), QStringLiteral("&Delete"));
            // Folders are listed before files, and the base folder has no ".." row.
            QCOMPARE(Files(), (QStringList{"A", "y.kvt"}));
            QVERIFY(!NameField()->isVisible());
            QVERIFY(!FileBrowserScreen::Button("btnNewDir")->isVisible());
        });
    }

    // Three spellings, each at the base and in folder A. For example "x." in A must come back as
    // the shows path followed by "A/x.kvt": the bare dot is dropped and the extension is added
    // once.
    void savePaths_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sub");
        QTest::newRow("x") << "x" << "";
        QTest::newRow("x.") << "x." << "";
        QTest::newRow("x.kvt") << "x.kvt" << "";
        QTest::newRow("x in A") << "x" << "A";
        QTest::newRow("x. in A") << "x." << "A";
        QTest::newRow("x.kvt in A") << "x.kvt" << "A";
    }

    // Every spelling of the name gives one file, joined with one separator.
    void savePaths()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sub);
        // A is made for the rows at the base too, so its presence there must not change the path.
        QVERIFY(QDir().mkpath(ShowsPath() + "A"));
        QString path;
        const int result = Save(QString(), [&](FileDlg* page) {
            if (!sub.isEmpty())
                QVERIFY(FileBrowserScreen::Enter(sub));
            page->EnterName(typed);
            // Soft key 3 stands for OK, and works here because the entered name has enabled the
            // button.
            page->OnSoftBtn3();
        }, &path);
        QCOMPARE(result, 1);
        QCOMPARE(path, ShowsPath() + (sub.isEmpty() ? QString() : sub + "/") + "x.kvt");
    }

    // Open and Delete name a show in a sub-folder by its folder; ".." leads
    // back, never above the base folder.
    void openInASubFolder()
    {
        QVERIFY(MakeFile(ShowsPath() + "A/x.kvt"));
        QVERIFY(MakeFile(ShowsPath() + "top.kvt"));
        QString path;
        QCOMPARE(Open(ShowsPath(), "kvt", [](FileDlg* page) {
            QCOMPARE(Files(), (QStringList{"A", "top.kvt"}));
            // Row 0 counts as tapped once: one more tap enters it.
            page->OnItemPressed(FileBrowserScreen::List()->item(0));
            // Below the base the first row is "..", and the label shows the path relative to the
            // base, here "A".
            QCOMPARE(Files(), (QStringList{"..", "x.kvt"}));
            QCOMPARE(FileBrowserScreen::Named<QLabel>("lblPath")->text(), QStringLiteral("A"));
            QVERIFY(FileBrowserScreen::Enter(".."));
            QCOMPARE(Files(), (QStringList{"A", "top.kvt"}));
            QVERIFY(FileBrowserScreen::Enter("A"));
            // Select() only marks the row; the choice is made by soft key 3 below, the other way
            // to end a run than tapping a file twice.
            QVERIFY(FileBrowserScreen::Select("x.kvt"));
            QVERIFY(Ok()->isEnabled());
            page->OnSoftBtn3();
        }, &path), 1);
        QCOMPARE(path, ShowsPath() + "A/x.kvt");

        // A folder selected in Open mode is no choice.
        QCOMPARE(Open(ShowsPath(), "kvt", [](FileDlg* page) {
            QVERIFY(FileBrowserScreen::Select("A"));
            QVERIFY(!Ok()->isEnabled());
            // Both the soft key and a direct Accept() must leave the run waiting, as the folder
            // gives no path to return. Soft key 1 then ends it with 0.
            page->OnSoftBtn3();
            page->Accept();
            QVERIFY(page->IsWaiting());
            page->OnSoftBtn1();
        }, &path), 0);
    }

    // A run started while another is still active ends that one first: the
    // new run is the operator's, the ended one returns cancelled once the
    // new one is over, and the page goes back once, for the new run.
    void newRunEndsTheActiveOne()
    {
        QVERIFY(MakeFile(ShowsPath() + "top.kvt"));
        // Counts the GoBack signals of both runs together. Two would mean that the ended run also
        // left the page, taking the operator one page too far.
        int backs = 0;
        const auto counter = connect(&gGuiNavigator, &GuiNavigator::GoBack, this, [&backs] { ++backs; });
        int second = -1;
        QString secondPath;
        QString firstPath;
        const int first = Open(ShowsPath(), "kvt", [&](FileDlg* page) {
            // Run() has dropped its own connection before these steps begin, so the inner run
            // needs its own handler for WaitingForUser. The shared pointer lets the lambda
            // disconnect itself, so it acts once.
            auto choose = std::make_shared<QMetaObject::Connection>();
            *choose = connect(page, &FileDlg::WaitingForUser, page, [page, choose] {
                QObject::disconnect(*choose);
                QVERIFY(FileBrowserScreen::Select("top.kvt"));
                page->OnSoftBtn3();
            });
            // Blocks here, inside the steps of the first run, until the inner choice is made. Only
            // then can the outer Open() return, with 0.
            second = page->Open(ShowsPath(), "kvt");
            // Read at once, because both runs share one page and its selected path.
            secondPath = page->GetSelectedPath();
        }, &firstPath);
        disconnect(counter);
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
        QCOMPARE(secondPath, ShowsPath() + "top.kvt");
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        QVERIFY(!FileDlg::GetInstance()->IsWaiting());
        QCOMPARE(backs, 1);
    }

    // One file at most, Show.kvt, is on disk. A name ending in "_copy" is first taken back to its
    // stem: Show_copy.kvt gives "Show", which is offered as it is when free and as "Show_copy"
    // when Show.kvt exists. The suffix is therefore never doubled. For a show from another console
    // only the last part of its path counts.
    void copyProposals_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("Show, present") << true << "Show.kvt" << "Show_copy";
        QTest::newRow("Show_copy, present") << true << "Show_copy.kvt" << "Show_copy";
        QTest::newRow("Show, absent") << false << "Show.kvt" << "Show";
        QTest::newRow("Show_copy, absent") << false << "Show_copy.kvt" << "Show";
        QTest::newRow("remote show") << true << ":::10.0.0.3:::Stage:::/Show.kvt" << "Show_copy";
        QTest::newRow("none") << false << "" << "";
    }

    // The steps end without a choice, so Run() cancels the page; the proposal is copied out while
    // the run is still active.
    void copyProposals()
    {
        QFETCH(bool, present);
        QFETCH(QString, current);
        QFETCH(QString, proposed);
        if (present)
            QVERIFY(MakeFile(ShowsPath() + "Show.kvt"));
        QString offered;
        Save(current, [&](FileDlg* page) {
            offered = page->EnteredName();
            // OK follows the name: with nothing proposed there is nothing to save, so it starts
            // disabled.
            QCOMPARE(Ok()->isEnabled(), !proposed.isEmpty());
        }, nullptr);
        QCOMPARE(offered, proposed);
    }

    // Only letters, digits, blanks, "-" and "_" are typed; an empty name
    // leaves nothing to save.
    void typedNameIsFiltered()
    {
        QString path;
        const int result = Save(QString(), [](FileDlg* page) {
            NameField()->setFocus();
            // Sent key by key, as the operator types, so each refused character is dropped on its
            // own: "?", "." and "/" go, leaving "MyShow2".
            QTest::keyClicks(NameField(), "My?Show.2/");
            QCOMPARE(NameField()->text(), QStringLiteral("MyShow2"));
            QVERIFY(Ok()->isEnabled());
            NameField()->selectAll();
            QTest::keyClick(NameField(), Qt::Key_Backspace);
            QVERIFY(!Ok()->isEnabled());
            // With the field empty OK is off, and the soft key must do nothing rather than end the
            // run.
            page->OnSoftBtn3();
            QVERIFY(page->IsWaiting());
            QTest::keyClicks(NameField(), "Gig 2");
            page->OnSoftBtn3();
        }, &path);
        QCOMPARE(result, 1);
        QCOMPARE(path, ShowsPath() + "Gig 2.kvt");
    }

    // The limit is on the whole title: "File " is 5 characters and " exists" 7, so a name of 28
    // makes 40 and stays on one line, while 29 makes 41 and is broken into three.
    void overwriteTitle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("40 characters") << QString(28, 'a') << "File " + QString(28, 'a') + " exists";
        QTest::newRow("41 characters") << QString(29, 'a') << "File\n" + QString(29, 'a') + "\nexists";
    }

    // OverwriteTitle() is static and needs no run. Its text is also the key under which the other
    // tests queue their answers.
    void overwriteTitle()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(FileDlg::OverwriteTitle(name), title);
    }

    // Saving over a show asks first; No leaves the page waiting.
    void overwriteAsks()
    {
        QVERIFY(MakeFile(ShowsPath() + "A/x.kvt"));
        // Answers are looked up by the exact title, which names the show relative to the base
        // folder. They are taken in order: No for the first Accept(), Yes for the second.
        mScreen.Answers["File A/x.kvt exists"] = {eMsgNo, eMsgYesOk};
        QString path;
        QCOMPARE(Save(QString(), [](FileDlg* page) {
            QVERIFY(FileBrowserScreen::Enter("A"));
            page->EnterName("x");
            page->Accept();
            QVERIFY(page->IsWaiting());
            page->Accept();
        }, &path), 1);
        QCOMPARE(path, ShowsPath() + "A/x.kvt");
        const QString box = QStringLiteral("File A/x.kvt exists|Are you sure you wish to overwrite existing file?");
        // Two equal boxes show that a No is not remembered: the second attempt asks again.
        QCOMPARE(mScreen.Boxes, (QStringList{box, box}));
    }

    // The characters outside the name filter are dropped, not replaced: "../x" becomes "x" and
    // "a/b" becomes "ab". "../.." leaves nothing and "link" is already taken, so for these two no
    // folder may appear.
    void newFolders_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("made");
        QTest::newRow("parent") << "../x" << "x";
        QTest::newRow("absolute") << "/abs" << "abs";
        QTest::newRow("separator") << "a/b" << "ab";
        QTest::newRow("nothing left") << "../.." << "";
        QTest::newRow("link out") << "link" << "";
    }

    // A new folder's name passes the name filter and is made where the
    // operator stands; nothing is made outside, not through a link.
    void newFolders()
    {
        QFETCH(QString, typed);
        QFETCH(QString, made);
        // Leads from inside the shows folder to the folder beside it. Anything made through it
        // would show up in Outside().
        QVERIFY(QFile::link(mOutside, ShowsPath() + "link"));
        // Taken before the run and compared after it, so the check does not depend on what init()
        // put there.
        const QStringList outside = Outside();
        Save("Gig", [&](FileDlg* page) {
            QVERIFY(!Files().contains("link"));  // leads out: not offered
            page->OnBtnNewDir();
            DirField()->setText(typed);
            page->OnNewDirEnd();
            // The button is back to its first text, so the entry is closed even when no folder was
            // made.
            QCOMPARE(FileBrowserScreen::Button("btnNewDir")->text(), QStringLiteral("New &Directory"));
            if (!made.isEmpty())
                QVERIFY(Files().contains(made));
            // Saving goes into the folder listed, never through the link.
            page->EnterName("link/x");
            page->Accept();
        }, nullptr);
        QDir shows(ShowsPath());
        // The page only returns a path and writes no show, so the link and the new folder are all
        // that may be here.
        QStringList expected{"link"};
        if (!made.isEmpty())
            expected << made;
        expected.sort();
        QCOMPARE(shows.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), expected);
        QCOMPARE(Outside(), outside);
        // No box in any row: a folder name that yields nothing is dropped silently, and the save
        // raises no question.
        QVERIFY(mScreen.Boxes.isEmpty());
    }

    // Links and special files in the shows folder are not offered, wherever
    // a link points; a typed name that is one is refused on the page, which
    // waits for another, and the log says why.
    void linksAndSpecialFilesAreNotOffered()
    {
        QVERIFY(MakeFile(ShowsPath() + "real.kvt"));
        QVERIFY(QDir().mkpath(ShowsPath() + "A"));
        QVERIFY(QFile::link(ShowsPath() + "real.kvt", ShowsPath() + "alias.kvt"));
        // The target does not exist, so a plain existence check through the link would find
        // nothing, and a save to it would create new.kvt in the outside folder. The last check of
        // this test would see that file.
        QVERIFY(QFile::link(mOutside + "/new.kvt", ShowsPath() + "dang.kvt"));
        QVERIFY(QFile::link(ShowsPath() + "A", ShowsPath() + "B"));
        // A named pipe with a show's extension: its name alone would pass as a show.
        QVERIFY(::mkfifo(QFile::encodeName(ShowsPath() + "fifo.kvt").constData(), 0644) == 0);
        // The log is removed first, so the line looked for below can only come from this test.
        QFile::remove(LogFilePath());
        // The two lambdas have different types, so both are wrapped in std::function to form one
        // list. Open and Delete must give the same rows.
        for (auto entry :
             {std::function<int(FileDlg*)>([](FileDlg* page) { return page->Open(ShowsPath(), "kvt"); }),
              std::function<int(FileDlg*)>([](FileDlg* page) { return page->Delete(ShowsPath(), "kvt"); })})
            FileBrowserScreen::Run(entry, [](FileDlg* page) {
                QCOMPARE(Files(), (QStringList{"A", "real.kvt"}));
                page->Cancel();
            });

        QString path;
        QCOMPARE(Save(
                     "Gig",
                     [](FileDlg* page) {
                         page->EnterName("dang");
                         page->Accept();
                         // The refusal keeps the run going, so the operator can type another name
                         // without starting again.
                         QVERIFY(page->IsWaiting());
                         page->EnterName("fine");
                         page->Accept();
                     },
                     &path),
                 1);
        QCOMPARE(path, ShowsPath() + "fine.kvt");
        // One box for "dang" and none for "fine", which is accepted directly.
        QCOMPARE(mScreen.Boxes.size(), 1);
        QVERIFY2(mScreen.Boxes.first().startsWith("File|dang.kvt<br>is a link or a special file"),
                 qPrintable(mScreen.Boxes.first()));
        QFile log(LogFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("[FileDlg] dang.kvt refused: dang.kvt is a symbolic link"));
        QCOMPARE(Outside(), QStringList{"/victim.kvt"});
    }

    // A disabled OK also blocks soft key 3, but Accept() called directly in Save mode does end the
    // run. It then returns 1 with the path "error", so a caller has to look at the path as well as
    // the result.
    void softKeyThreeFollowsOk()
    {
        QString path;
        QCOMPARE(Save(QString(), [](FileDlg* page) {
            QVERIFY(!Ok()->isEnabled());
            page->OnSoftBtn3();
            QVERIFY(page->IsWaiting());
            // The button itself, as built: an empty name is no path.
            page->Accept();
        }, &path), 1);
        QCOMPARE(path, QStringLiteral("error"));
    }

    // The x.pg file belongs to x.kvt by its base name and goes with it; y.kvt in the same folder
    // must stay.
    void deleteShowWithItsPages()
    {
        QVERIFY(MakeFile(ShowsPath() + "A/x.kvt"));
        QVERIFY(MakeFile(ShowsPath() + "A/x.pg"));
        QVERIFY(MakeFile(ShowsPath() + "A/y.kvt"));
        // No first, then Yes: the file is checked between the two key presses to show that nothing
        // is deleted before the consent.
        mScreen.Answers["File Delete"] = {eMsgNo, eMsgYesOk};
        QCOMPARE(Delete([](FileDlg* page) {
            QVERIFY(FileBrowserScreen::Enter("A"));
            QVERIFY(FileBrowserScreen::Select("x.kvt"));
            page->OnSoftBtn3();
            QVERIFY(QFile::exists(ShowsPath() + "A/x.kvt"));
            page->OnSoftBtn3();
            QVERIFY(page->IsWaiting());
            // After a deletion the page lists the folder again and keeps waiting, so several shows
            // can be deleted in one run.
            QCOMPARE(Files(), (QStringList{"..", "y.kvt"}));
            page->OnSoftBtn1();
        }), 0);
        QVERIFY(!QFile::exists(ShowsPath() + "A/x.kvt"));
        QVERIFY(!QFile::exists(ShowsPath() + "A/x.pg"));
        QVERIFY(QFile::exists(ShowsPath() + "A/y.kvt"));
        const QString box = QStringLiteral("File Delete|Are you sure you wish to delete show<br>A/x.kvt?");
        QCOMPARE(mScreen.Boxes, (QStringList{box, box}));
    }

    // An empty folder goes without a question; one holding anything (even
    // an empty folder) is refused and the run ends.
    void deleteFolders()
    {
        // Both outcomes in one run: Empty goes and the run continues, then Full is refused. The
        // single box counted at the end belongs to Full, so Empty raised none.
        QVERIFY(QDir().mkpath(ShowsPath() + "Empty"));
        QVERIFY(QDir().mkpath(ShowsPath() + "Full/Inner"));
        QCOMPARE(Delete([](FileDlg* page) {
            QVERIFY(FileBrowserScreen::Select("Empty"));
            page->OnSoftBtn3();
            QCOMPARE(Files(), QStringList{"Full"});
            QVERIFY(FileBrowserScreen::Select("Full"));
            page->OnSoftBtn3();
            QVERIFY(!page->IsWaiting());
        }), 0);
        QVERIFY(!QFileInfo::exists(ShowsPath() + "Empty"));
        QVERIFY(QFileInfo::exists(ShowsPath() + "Full/Inner"));
        QCOMPARE(mScreen.Boxes.size(), 1);
        QVERIFY(mScreen.Boxes.first().startsWith("Delete Directory|You are trying to delete a directory which is "
                                                 "not empty."));
    }

    // Four spellings of one file, all below the data folder. A plain text comparison with the
    // selected path would match only the first.
    void loadedShowRefused_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::newRow("same") << "SHOWS/x.kvt";
        QTest::newRow("doubled separator") << "SHOWS//x.kvt";
        QTest::newRow("through a dot") << "SHOWS/./A/../x.kvt";
        QTest::newRow("through a link") << "alias/x.kvt";
    }

    // The loaded show is never deleted, however its path is spelt.
    void loadedShowRefused()
    {
        QFETCH(QString, loaded);
        QVERIFY(MakeFile(ShowsPath() + "x.kvt"));
        // The third spelling passes through A, and a path is resolved on disk only if each folder
        // in it exists.
        QVERIFY(QDir().mkpath(ShowsPath() + "A"));
        // init() does not clean the data folder, and QFile::link() fails when the link's name is
        // taken, so a leftover is removed first.
        QFile::remove(DataPath() + "alias");
        QVERIFY(QFile::link(QDir(ShowsPath()).canonicalPath(), DataPath() + "alias"));
        mLoaded = DataPath() + loaded;
        // A Yes is queued on purpose: if the refusal did not come first, the question would be
        // answered and the show deleted.
        mScreen.Answers["File Delete"] = {eMsgYesOk};
        QCOMPARE(Delete([](FileDlg* page) {
            QVERIFY(FileBrowserScreen::Select("x.kvt"));
            page->OnSoftBtn3();
            QVERIFY(!page->IsWaiting());
        }), 0);
        QVERIFY(QFile::exists(ShowsPath() + "x.kvt"));
        // The one box is the refusal, so the question was not reached and its answer stays unused.
        QCOMPARE(mScreen.Boxes.size(), 1);
        QVERIFY(mScreen.Boxes.first().startsWith("Delete File|You are trying to delete the currently loaded Show"));
        QFile::remove(DataPath() + "alias");
    }

    // A pulled stick: "error" and no row of an earlier run.
    void missingBaseFolder()
    {
        QVERIFY(MakeFile(ShowsPath() + "x.kvt"));
        // Fills the list with x.kvt first, so the empty list checked at the end shows that the old
        // row was cleared.
        Open(ShowsPath(), "kvt", [](FileDlg* page) { page->Cancel(); }, nullptr);
        QString path;
        // The steps run only when the page starts to wait, so QFAIL here catches a run that begins
        // without its folder.
        QCOMPARE(Open(UsbPath(), "kvt", [](FileDlg*) { QFAIL("no run without a folder"); }, &path), 1);
        QCOMPARE(path, QStringLiteral("error"));
        QCOMPARE(Files(), QStringList());
    }

    // Only this edition's images not older than "min_version"; sub-folders
    // are listed and can be entered.
    void firmwareListing()
    {
        const QString folder = FreshFolder(PartnerUsbPath());
        for (const char* name : {"valmora_v3.10.img", "valmora_v2.90.img", "valmora_v3.20.txt", "other_v3.50.img",
                                 "valmora_v3.30.IMG", "sub/valmora_v3.40.img", "readme.txt"})
            QVERIFY(MakeFile(folder + "/" + name));
        QVERIFY(MakeFile(DataPath() + "min_version", "3.00\n"));
        QString path;
        QCOMPARE(Open(folder, "img", [](FileDlg* page) {
            QCOMPARE(FileBrowserScreen::Named<QLabel>("lblTitle")->text(), QStringLiteral("Select Firmware Update"));
            QVERIFY(!FileBrowserScreen::Button("btnRemote")->isVisible());
            QCOMPARE(Files(), (QStringList{"sub", "valmora_v3.10.img"}));
            QVERIFY(FileBrowserScreen::Enter("sub"));
            QCOMPARE(Files(), (QStringList{"..", "valmora_v3.40.img"}));
            // ChooseFile() ends the run with the name joined to the folder now listed. The base
            // was given without a trailing separator, and the path still has one between its
            // parts.
            page->ChooseFile("valmora_v3.40.img");
        }, &path), 1);
        QCOMPARE(path, folder + "/sub/valmora_v3.40.img");
        // Removed because init() leaves the data folder alone, and a later listing would otherwise
        // be filtered by it.
        QFile::remove(DataPath() + "min_version");
    }

    // NAV leaves the page unless the new-folder field has the focus.
    void navDuringTheNewFolderEntry()
    {
        QCOMPARE(Save("Gig", [](FileDlg* page) {
            QVERIFY(page->CanGoBack());
            page->OnBtnNewDir();
            QVERIFY(DirField()->hasFocus());
            QVERIFY(!page->CanGoBack());
            // The first OnCancel() closes only the folder entry and makes going back possible
            // again; the second ends the run with 0.
            page->OnCancel();
            QVERIFY(page->IsWaiting());
            QVERIFY(page->CanGoBack());
            page->OnCancel();
        }, nullptr), 0);
    }
};

TESSRA_TEST_MAIN(FilePageTest)
#include "tst_filepage.moc"
