#include "EngineRig.h"
#include "FileDlg.h"
#include "FreshIni.h"
#include "FwUpdateDlg.h"
#include "GuiNavigator.h"
#include "HostJournal.h"
#include "HwApi.h"
#include "LineReader.h"
#include "MainFrame.h"
#include "MemoryStore.h"
#include "PageSeam.h"
#include "PatchStore.h"
#include "Paths.h"
#include "ServiceWiring.h"
#include "ShowFileNames.h"
#include "ShowFiles.h"
#include "ShowSeam.h"
#include "SysSettings.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>

#include <functional>

// The window's show actions as the pages ask for them (E_Action), with the
// operator's answers scripted: every message box is answered from a list
// kept per title, and the file page from a list of steps.
class ShowActionsTest : public QObject
{
    Q_OBJECT

    using PageStep = std::function<void(FileDlg*)>;

    QScopedPointer<EngineRig> mRig;
    MainFrame* mFrame = nullptr;
    FileDlg* mFiles = nullptr;
    QStringList mBoxes;                  // "title|text" of every box
    QMap<QString, QList<int>> mAnswers;  // answers by box title; Cancel when none
    QList<PageStep> mPageSteps;          // what the operator does on the file page
    QStringList mPageOffers;             // the files the page listed, visit by visit
    const QString mGig = ShowsPath() + QStringLiteral("gig.kvt");

    static PageStep Choose(const QString& name)
    {
        return [name](FileDlg* page) { page->ChooseFile(name); };
    }
    static PageStep Type(const QString& name)
    {
        return [name](FileDlg* page) {
            page->EnterName(name);
            page->Accept();
        };
    }
    static PageStep Cancel()
    {
        return [](FileDlg* page) { page->Cancel(); };
    }

    void Answer(const QString& title, QList<int> answers) { mAnswers[title] = answers; }

    int Flash() const { return int(Scene::GetFlashLevel()); }

    QString LastShow() const
    {
        FreshSettings ini(IniFilePath());
        return ini.value("Show/last_show").toString();
    }

    // The frame's show: the file at path, loaded and then changed.
    void LoadChanged(const QString& path)
    {
        QVERIFY(mFrame->LoadShow(path));
        MakeChanged();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(EngineRig::Start());
        mRig.reset(new EngineRig);
        gGuiNavigator.SetMessageResponder([this](int, const QString& title, const QString& text) {
            mBoxes << title + QLatin1Char('|') + text;
            QList<int>& answers = mAnswers[title];
            return answers.isEmpty() ? int(eMsgCancel) : answers.takeFirst();
        });
        mFrame = new MainFrame;
        ConnectShowToPages(mFrame);
        mFiles = new FileDlg;
        connect(mFiles, &FileDlg::WaitingForUser, this, [this] {
            mPageOffers << mFiles->Files().join(QLatin1Char(','));
            if (mPageSteps.isEmpty())
                mFiles->Cancel();
            // A refused name leaves the page waiting for the next step.
            while (mFiles->IsWaiting() && !mPageSteps.isEmpty())
                mPageSteps.takeFirst()(mFiles);
            if (mFiles->IsWaiting())
                mFiles->Cancel();
        });
    }

    void cleanupTestCase()
    {
        delete mFiles;
        delete mFrame;
        mRig.reset();
        EngineRig::Stop();
    }

    void init()
    {
        mRig->Reset();
        mBoxes.clear();
        mAnswers.clear();
        mPageSteps.clear();
        mPageOffers.clear();
        HostJournal::Instance().Clear();
        QDir(DataPath()).removeRecursively();
        QDir(UsbPath()).removeRecursively();
        QVERIFY(QDir().mkpath(ShowsPath()));
        QVERIFY(mFrame->LoadShow(QString()));
        gUndoStack.clear();
        mBoxes.clear();
    }

    void unknownActionsDoNothing_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("-1") << -1;
        QTest::newRow("11") << 11;
    }

    void unknownActionsDoNothing()
    {
        QFETCH(int, action);
        LoadChanged(QString());
        QSignalSpy shutDown(mFrame, &MainFrame::ShutDown);
        mFrame->OnAction(action);
        QCOMPARE(mBoxes, QStringList());
        QCOMPARE(mPageOffers, QStringList());
        QVERIFY(mFrame->CurrentShow()->IsChanged());
        QCOMPARE(shutDown.count(), 0);
    }

    // Save: an unnamed show asks for a name, and from then on is that show;
    // the unnamed show's power-fail copy goes.
    void saveUnnamedShowAsksForAName()
    {
        SaveShowWithFlash(Show::UnNamedShowPath(), 3);
        LoadChanged(QString());
        Scene::StoreFlashLevel(21);
        QSignalSpy home(&gGuiNavigator, &GuiNavigator::GoHome);
        mPageSteps << Type("gala");
        mFrame->OnAction(eActionSaveHome);
        const QString gala = ShowsPath() + "gala.kvt";
        QCOMPARE(mFrame->CurrentShowPath(true), gala);
        QVERIFY(!mFrame->CurrentShow()->IsChanged());
        QCOMPARE(mFrame->windowTitle(), QStringLiteral("Tessra - gala.kvt"));
        QCOMPARE(LastShow(), gala);
        QVERIFY(!Show::IsSuspectFile(gala, QFileInfo(gala).size()));
        QVERIFY(!QFile::exists(Show::UnNamedShowPath()));
        QVERIFY(home.count() >= 1);
    }

    // A named show is saved in place, without the file page; the power-fail
    // copy of a brown-out the console survived goes with the save, so the
    // next load gives the saved show.
    void saveNamedShowInPlace()
    {
        SaveShowWithFlash(mGig, 1);
        LoadChanged(mGig);
        SaveShowWithFlash(mGig + ".sav", 2);  // the brown-out
        Scene::StoreFlashLevel(30);
        QFile::remove(MemoryStore::PageFilePath(mGig));
        mFrame->OnAction(eActionSaveHome);
        QCOMPARE(mPageOffers, QStringList());
        QVERIFY(!mFrame->CurrentShow()->IsChanged());
        QVERIFY(!QFile::exists(mGig + ".sav"));
        QVERIFY(QFile::exists(MemoryStore::PageFilePath(mGig)));
        Scene::StoreFlashLevel(0);
        QVERIFY(mFrame->LoadShow(mGig));
        QCOMPARE(Flash(), 30);
        QVERIFY(!mFrame->CurrentShow()->IsChanged());
    }

    // A show name is held to what its companions fit: a longer one is
    // refused on the file page when typed, and the page waits for another.
    void longShowNamesRefusedWhenTyped_data()
    {
        QTest::addColumn<int>("spare");  // bytes below the longest name that fits
        QTest::addColumn<bool>("refused");
        QTest::newRow("longest that fits") << 0 << false;
        QTest::newRow("one too long") << -1 << true;
    }

    void longShowNamesRefusedWhenTyped()
    {
        QFETCH(int, spare);
        QFETCH(bool, refused);
        const int longest = FileNameLimit(ShowsPath()) - 10;  // ".pg" and its temporary ".XXXXXX"
        const QString name(longest - spare, QLatin1Char('x'));
        LoadChanged(QString());
        mPageSteps << Type(name) << Type("short");
        mFrame->OnAction(eActionSaveAs);
        const QString saved = ShowsPath() + (refused ? QStringLiteral("short") : name) + ".kvt";
        QCOMPARE(mFrame->CurrentShowPath(true), saved);
        if (refused) {
            QCOMPARE(mBoxes.size(), 1);
            QVERIFY2(mBoxes.first().startsWith(QStringLiteral("File Save|The show name is too long.<br>A show name "
                                                              "here may have at most %1 characters.")
                                                   .arg(longest)),
                     qPrintable(mBoxes.first()));
            return;
        }
        QCOMPARE(mBoxes, QStringList());
        // Every later save, and the power-fail copy, fit as well.
        MakeChanged();
        mFrame->OnAction(eActionSaveHome);
        QVERIFY(!mFrame->CurrentShow()->IsChanged());
        QVERIFY(QFile::exists(MemoryStore::PageFilePath(saved)));
        MakeChanged();
        emit gHwApi.PowerFail();
        QVERIFY(QFile::exists(saved + ".sav"));
    }

    void saveAsWithoutStorage()
    {
        QVERIFY(QDir(ShowsPath()).removeRecursively());
        mFrame->OnAction(eActionSaveAs);
        QCOMPARE(mBoxes, QStringList{"File Save|Oooops! Unable to access internal file storage."});
        QVERIFY(QDir().mkpath(ShowsPath()));
    }

    // A show read back from its power-fail copy keeps the copy until the
    // operator saves it or gives it up.
    void recoveredShowCopyAtQuit_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("copyLeft");
        QTest::newRow("cancel") << int(eMsgCancel) << true;
        QTest::newRow("no") << int(eMsgNo) << false;
        QTest::newRow("yes") << int(eMsgYesOk) << false;
    }
    void recoveredShowCopyAtQuit()
    {
        QFETCH(int, answer);
        QFETCH(bool, copyLeft);
        SaveShowWithFlash(mGig, 1);
        SaveShowWithFlash(mGig + ".sav", 2);
        QVERIFY(mFrame->LoadLastShow(mGig));
        QCOMPARE(Flash(), 2);
        Answer("Show File Changed", {answer});
        mFrame->OnAction(eActionQuit);
        QCOMPARE(QFile::exists(mGig + ".sav"), copyLeft);
    }

    // The save question that every action leaving the show asks, here on
    // quitting: Cancel keeps the console running; No quits without saving;
    // Yes saves, and a save that does not happen keeps it running.
    void quitAsksToSave_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<int>("flashOnDisk");
        QTest::newRow("cancel") << true << int(eMsgCancel) << false << 1;
        QTest::newRow("no") << true << int(eMsgNo) << true << 1;
        QTest::newRow("yes") << true << int(eMsgYesOk) << true << 44;
        QTest::newRow("yes, name page left") << false << int(eMsgYesOk) << false << -1;
    }

    void quitAsksToSave()
    {
        QFETCH(bool, named);
        QFETCH(int, answer);
        QFETCH(bool, quits);
        QFETCH(int, flashOnDisk);
        SaveShowWithFlash(mGig, 1);
        LoadChanged(named ? mGig : QString());
        Scene::StoreFlashLevel(44);
        Answer("Show File Changed", {answer});
        QSignalSpy shutDown(mFrame, &MainFrame::ShutDown);
        QFile::remove(MemoryStore::PageFilePath(mGig));
        mFrame->OnAction(eActionQuit);
        // The page file of a named show is written whatever the answer, unless
        // the operator cancelled.
        QCOMPARE(QFile::exists(MemoryStore::PageFilePath(mGig)), named && answer != int(eMsgCancel));
        QCOMPARE(mBoxes.first(), QStringLiteral("Show File Changed|The show file has been changed.<br>Do you wish to "
                                                "save changes?"));
        QCOMPARE(shutDown.count(), quits ? 1 : 0);
        if (flashOnDisk >= 0) {
            FreshSettings file(mGig);
            QCOMPARE(file.value("FlashLevel").toInt(), flashOnDisk);
        }
        QCOMPARE(mFrame->CurrentShow()->IsChanged(), answer != int(eMsgYesOk) || !named);
    }

    // New show: after "No" to the save question a patched show without a
    // default show asks whether the patch may go.
    void newShow_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("patched");
        QTest::addColumn<bool>("defaultShow");
        QTest::addColumn<int>("saveAnswer");
        QTest::addColumn<int>("patchAnswer");
        QTest::addColumn<bool>("patchAsked");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("unchanged") << false << true << false << 0 << 0 << false << true;
        QTest::newRow("cancel") << true << true << false << int(eMsgCancel) << 0 << false << false;
        QTest::newRow("no, patch kept") << true << true << false << int(eMsgNo) << int(eMsgNo) << true << false;
        QTest::newRow("no, patch given up") << true << true << false << int(eMsgNo) << int(eMsgYesOk) << true << true;
        QTest::newRow("no, default show") << true << true << true << int(eMsgNo) << 0 << false << true;
        QTest::newRow("no, nothing patched") << true << false << false << int(eMsgNo) << 0 << false << true;
    }

    void newShow()
    {
        QFETCH(bool, changed);
        QFETCH(bool, patched);
        QFETCH(bool, defaultShow);
        QFETCH(int, saveAnswer);
        QFETCH(int, patchAnswer);
        QFETCH(bool, patchAsked);
        QFETCH(bool, replaced);
        if (defaultShow) {
            QVERIFY(QDir().mkpath(DataPath()));
            SaveShowWithFlash(DefaultShowPath(), 50);
        }
        SaveShowWithFlash(mGig, 1);
        QVERIFY(mFrame->LoadShow(mGig));
        if (patched)
            QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        if (changed)
            MakeChanged();
        Answer("Show File Changed", {saveAnswer});
        Answer("WARNING: Patch will be lost", {patchAnswer});
        QSignalSpy home(&gGuiNavigator, &GuiNavigator::GoHome);
        mFrame->OnAction(eActionNewShow);
        QCOMPARE(mBoxes.filter("WARNING: Patch will be lost|").size(), patchAsked ? 1 : 0);
        QCOMPARE(mFrame->CurrentShowPath(true), replaced ? QString() : mGig);
        QCOMPARE(home.count(), replaced ? 1 : 0);
        if (replaced) {
            QVERIFY(!gPatchStore.IsPatched(0));
            QCOMPARE(Flash(), defaultShow ? 50 : 65535);
            QCOMPARE(mFrame->windowTitle(), QStringLiteral("Tessra - <new show>"));
        }
    }

    // Open: the chosen show is read from its own file; a power-fail copy
    // and a previous version beside a whole show go first. Beside a show
    // cut short they are its good copies: the whole power-fail copy is
    // taken up (and so goes), the previous version stays.
    void openShow_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("flash");
        QTest::addColumn<bool>("backupLeft");
        QTest::newRow("whole") << false << 1 << false;
        QTest::newRow("cut short") << true << 2 << true;
    }

    void openShow()
    {
        QFETCH(bool, cut);
        QFETCH(int, flash);
        QFETCH(bool, backupLeft);
        SaveShowWithFlash(mGig, 1);
        SaveShowWithFlash(mGig + ".sav", 2);
        WriteWholeShow(mGig + ".bak", 3);
        if (cut)
            WriteText(mGig, ReadAll(mGig).left(20));
        mPageSteps << Choose("gig.kvt");
        mFrame->OnAction(eActionLoad);
        QCOMPARE(mPageOffers, QStringList{"gig.kvt"});
        QCOMPARE(mFrame->CurrentShowPath(true), mGig);
        QCOMPARE(Flash(), flash);
        // A cut show is read from its whole power-fail copy, which stays
        // until the show is saved.
        QCOMPARE(QFile::exists(mGig + ".sav"), cut);
        QCOMPARE(QFile::exists(mGig + ".bak"), backupLeft);
        QCOMPARE(mFrame->CurrentShow()->IsChanged(), cut);
    }

    void openShowLeftOrUnavailable()
    {
        SaveShowWithFlash(mGig, 1);
        mPageSteps << Cancel();
        mFrame->OnAction(eActionLoad);
        QCOMPARE(mFrame->CurrentShowPath(true), QString());
        QCOMPARE(mBoxes, QStringList());
        QVERIFY(QDir(ShowsPath()).removeRecursively());
        mFrame->OnAction(eActionLoad);
        QCOMPARE(mBoxes, QStringList{"File Open|Oooops! Unable to access internal file storage."});
        QVERIFY(QDir().mkpath(ShowsPath()));
    }

    // Import from the USB stick: replacing a show of the same name, or
    // another name; a file cut short asks first; whatever lay beside the
    // replaced show goes, so the imported show is what loads.
    void importShow_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("replaceAnswer");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("loadAnyway");
        QTest::addColumn<QString>("loaded");  // file name; "" when nothing loads
        QTest::newRow("new name") << false << 0 << false << 0 << "gig.kvt";
        QTest::newRow("replaced") << true << int(eMsgYesOk) << false << 0 << "gig.kvt";
        QTest::newRow("other name") << true << int(eMsgNo) << false << 0 << "other.kvt";
        QTest::newRow("cut, not loaded") << false << 0 << true << int(eMsgNo) << "";
        QTest::newRow("cut, loaded anyway") << false << 0 << true << int(eMsgYesOk) << "gig.kvt";
    }

    void importShow()
    {
        QFETCH(bool, exists);
        QFETCH(int, replaceAnswer);
        QFETCH(bool, cut);
        QFETCH(int, loadAnyway);
        QFETCH(QString, loaded);
        QVERIFY(QDir().mkpath(UsbPath()));
        const QString source = UsbPath() + "gig.kvt";
        SaveShowWithFlash(source, 60);
        if (cut)
            WriteText(source, ReadAll(source).left(ReadAll(source).size() - 5));
        if (exists) {
            SaveShowWithFlash(mGig, 1);
            SaveShowWithFlash(mGig + ".sav", 2);
            WriteWholeShow(mGig + ".bak", 3);
        }
        Answer("Show Import", {replaceAnswer ? replaceAnswer : loadAnyway, loadAnyway});
        mPageSteps << Choose("gig.kvt") << Type("other");
        QSignalSpy back(&gGuiNavigator, &GuiNavigator::GoBack);
        mFrame->OnAction(eActionImport);

        if (exists)
            QCOMPARE(mBoxes.first(), QStringLiteral("Show Import|gig.kvt<br>already exists.<br>Do you want to "
                                                    "replace it?"));
        if (cut)
            QCOMPARE(mBoxes.filter("Show Import|gig.kvt<br><b><span style='font-weight:600; "
                                   "color:#ff0000;'>This Show File may be corrupted</span></b>")
                         .size(),
                     1);
        if (loaded.isEmpty()) {
            QCOMPARE(mFrame->CurrentShowPath(true), QString());
            QCOMPARE(QDir(ShowsPath()).entryList(QDir::Files), QStringList{"gig.kvt.tmp"});
            QVERIFY(back.count() >= 1);
            return;
        }
        const QString path = ShowsPath() + loaded;
        QCOMPARE(mFrame->CurrentShowPath(true), path);
        QCOMPARE(mFrame->windowTitle(), QStringLiteral("Tessra - ") + loaded + (cut ? "*" : ""));
        QCOMPARE(Flash(), 60);
        QVERIFY(!QFile::exists(path + ".tmp"));
        QVERIFY(!QFile::exists(path + ".sav"));
        QVERIFY(!QFile::exists(path + ".bak"));
        if (loaded == "other.kvt") {
            FreshSettings kept(mGig);
            QCOMPARE(kept.value("FlashLevel").toInt(), 1);
        }
    }

    void importWithoutStick()
    {
        mFrame->OnAction(eActionImport);
        QCOMPARE(mBoxes, QStringList{"File Import|No external disks detected.<br/>Please check if the external "
                                     "drive had been plugged in properly.<br/>"});
    }

    // Export to the USB stick: a changed show must be saved first. A show
    // the card cannot read is said to be so, not the stick.
    void exportShow_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("saveAnswer");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<bool>("exported");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("unchanged") << false << 0 << false << true << QStringList();
        QTest::newRow("changed, saved") << true << int(eMsgYesOk) << false << true << QStringList();
        QTest::newRow("changed, not saved") << true << int(eMsgNo) << false << false << QStringList();
        QTest::newRow("show unreadable")
            << false << 0 << true << false
            << QStringList{"File Export|The show file<br/>gig.kvt<br/>could not be read: the storage reported a read "
                           "error.<br/>Nothing was exported."};
    }

    void exportShow()
    {
        QFETCH(bool, changed);
        QFETCH(int, saveAnswer);
        QFETCH(bool, unreadable);
        QFETCH(bool, exported);
        QFETCH(QStringList, boxes);
        QVERIFY(QDir().mkpath(UsbPath()));
        SaveShowWithFlash(mGig, 1);
        QVERIFY(mFrame->LoadShow(mGig));
        if (changed) {
            Scene::StoreFlashLevel(70);
            MakeChanged();
        }
        Answer("Show File Changed", {saveAnswer});
        mPageSteps << Type("gig");
        if (unreadable)
            LineReader::InjectReadErrorForTest(QStringLiteral("/SHOWS/gig.kvt"), 200);
        const auto healed = qScopeGuard([] { LineReader::InjectReadErrorForTest(QString(), -1); });
        mFrame->OnAction(eActionExport);
        LineReader::InjectReadErrorForTest(QString(), -1);
        mBoxes.removeAll(QStringLiteral("Show File Changed|The show file has changed and must be saved before it "
                                        "can be exported.<br>Do you wish to save changes?"));
        QCOMPARE(mBoxes, boxes);
        QCOMPARE(QFile::exists(UsbPath() + "gig.kvt"), exported);
        if (exported) {
            QCOMPARE(ReadAll(UsbPath() + "gig.kvt"), ReadAll(mGig));
            FreshSettings copy(UsbPath() + "gig.kvt");
            QCOMPARE(copy.value("FlashLevel").toInt(), changed ? 70 : 1);
        }
    }

    void exportWithoutStick()
    {
        SaveShowWithFlash(mGig, 1);
        QVERIFY(mFrame->LoadShow(mGig));
        mFrame->OnAction(eActionExport);
        QCOMPARE(mBoxes, QStringList{"File Export|No external disks detected.<br/>Please check if the external "
                                     "drive had been plugged in properly.<br/>"});
    }

    // Reboot goes through the platform layer; when it returns the console's
    // own message box says so, titled with the edition word.
    void rebootAfterTheSaveQuestion()
    {
        LoadChanged(QString());
        Answer("Show File Changed", {eMsgCancel, eMsgNo});
        mFrame->OnAction(eActionReboot);
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::Reboot).size(), 0);
        mBoxes.clear();
        mFrame->OnAction(eActionReboot);
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::Reboot).size(), 1);
        QVERIFY(!mBoxes.isEmpty());
        QCOMPARE(mBoxes.last(), ProductNameLower() + "|This message indicates that something went wrong with the "
                                                     "reset.<br>Please cycle power.");
        QVERIFY(!mFrame->findChild<QMessageBox*>());
    }

    // Firmware from the USB stick: what the stick holds decides.
    void firmwareUpdate_data()
    {
        QTest::addColumn<bool>("stick");
        QTest::addColumn<QStringList>("images");
        QTest::addColumn<QString>("minVersion");
        QTest::addColumn<QString>("box");     // the first box, its start
        QTest::addColumn<QString>("chosen");  // handed to the update page
        QTest::addColumn<int>("pageVisits");
        QTest::newRow("no stick") << false << QStringList() << QString()
                                  << "Firmware Update|No USB disks detected.<br>Please insert USB disk" << QString()
                                  << 0;
        QTest::newRow("no image") << true << QStringList() << QString()
                                  << "Firmware Update|No firmware files detected.<br><br>Please make sure you have "
                                     "placed a file named<br>valmora_vX.YY.img <br>in a top level directory named "
                                     "'Strond' on the USB disk."
                                  << QString() << 0;
        QTest::newRow("too old") << true << QStringList{"valmora_v3.01.img"} << "3.10"
                                 << "Firmware Update|No suitable firmware files detected.<br><br>This console "
                                    "requires software version 3.10 or greater."
                                 << QString() << 0;
        QTest::newRow("one suitable") << true << QStringList{"valmora_v3.12.img", "valmora_v3.01.img"} << "3.10"
                                      << "Firmware Update|Updating firmware with<br><br>valmora_v3.12.img<br><br>Are "
                                         "you sure you wish to proceed?"
                                      << "valmora_v3.12.img" << 0;
        QTest::newRow("two, chosen on the file page")
            << true << QStringList{"valmora_v3.12.img", "valmora_v3.20.img"} << QString()
            << "Firmware Update|Updating firmware with<br><br>valmora_v3.20.img" << "valmora_v3.20.img" << 1;
    }

    void firmwareUpdate()
    {
        QFETCH(bool, stick);
        QFETCH(QStringList, images);
        QFETCH(QString, minVersion);
        QFETCH(QString, box);
        QFETCH(QString, chosen);
        QFETCH(int, pageVisits);
        if (stick)
            QVERIFY(QDir().mkpath(PartnerUsbPath()));
        for (const QString& image : images)
            WriteText(PartnerUsbPath() + "/" + image, "image");
        if (!minVersion.isEmpty()) {
            QVERIFY(QDir().mkpath(DataPath()));
            WriteText(DataPath() + "min_version", minVersion.toLatin1() + "\n");
        }
        FwUpdateDlg::SetFile(QString());
        Answer("Firmware Update", {eMsgYesOk});
        mPageSteps << Choose("valmora_v3.20.img");
        mFrame->OnAction(eActionFirmwareUpdate);
        QVERIFY(!mBoxes.isEmpty());
        QVERIFY2(mBoxes.first().startsWith(box), qPrintable(mBoxes.first()));
        QCOMPARE(mPageOffers.size(), pageVisits);
        if (chosen.isEmpty()) {
            QCOMPARE(FwUpdateDlg::File(), QString());
            return;
        }
        QCOMPARE(FwUpdateDlg::File(), PartnerUsbPath() + "/" + chosen);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eFwUpdatePage);
        FwUpdateDlg::SetFile(QString());
    }

    void lock()
    {
        mFrame->OnAction(eActionLock);
        QCOMPARE(mBoxes, QStringList{"Lock|Under construction."});
    }

    // The test program starts detached through the platform layer and the
    // console closes; without the program nothing happens.
    void hardwareTest()
    {
        const QString program = QCoreApplication::applicationDirPath() + "/TessraTest";
        QFile::remove(program);
        QSignalSpy shutDown(mFrame, &MainFrame::ShutDown);
        LoadChanged(QString());
        Answer("Show File Changed", {eMsgNo, eMsgNo});
        mFrame->OnAction(eActionStartTestProgram);
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::StartProgram).size(), 0);
        QCOMPARE(shutDown.count(), 0);

        WriteText(program, "#!/bin/sh\n");
        mFrame->OnAction(eActionStartTestProgram);
        QFile::remove(program);
        const QList<T_HostRequest> starts = HostJournal::Instance().Entries(E_HostAction::StartProgram);
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.first().program, program);
        QCOMPARE(starts.first().arguments, QStringList());
        QCOMPARE(shutDown.count(), 1);
        QCOMPARE(gUndoStack.count(), 0);
        QCOMPARE(mBoxes.size(), 2);  // the save question, once per start
    }

    // What the pages see of the show through the show seam follows the
    // window: its name and path after a load, a save-as and a new show, and
    // word of every load and new show.
    void showSeamFollowsTheShow_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");  // below the shows folder; "" for none
        QTest::addColumn<int>("loads");
        QTest::newRow("load") << "load" << "gig.kvt" << "gig.kvt" << 1;
        QTest::newRow("save-as") << "save-as" << "gala.kvt" << "gala.kvt" << 0;
        QTest::newRow("new show") << "new" << "<new show>" << "" << 1;
    }

    void showSeamFollowsTheShow()
    {
        QFETCH(QString, step);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(int, loads);
        SaveShowWithFlash(mGig, 1);
        QVERIFY(mFrame->LoadShow(mGig));
        QSignalSpy loaded(ShowSeam::GetInstance(), &ShowSeam::ShowLoaded);
        if (step == "load") {
            QVERIFY(mFrame->LoadShow(QString()));
            loaded.clear();
            QVERIFY(mFrame->LoadShow(mGig));
        } else if (step == "save-as") {
            mPageSteps << Type("gala");
            mFrame->OnAction(eActionSaveAs);
        } else {
            mFrame->OnAction(eActionNewShow);
        }
        QCOMPARE(ShowSeam::DisplayName(), name);
        QCOMPARE(ShowSeam::ShowPath(true), path.isEmpty() ? QString() : ShowsPath() + path);
        QCOMPARE(ShowSeam::ShowPath(false), mFrame->CurrentShowPath(false));
        QCOMPARE(loaded.count(), loads);
        MakeChanged();
        QCOMPARE(ShowSeam::DisplayName(), name + "*");
    }

    // The default show keeps the show's own name and changed state. An empty
    // PIN keeps the lock as it is, four digits replace it once the show is
    // saved; any other PIN saves nothing.
    void saveDefaultShow_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("lockAfter");  // the PIN that opens the lock afterwards
        QTest::newRow("empty keeps the lock") << "" << true << "4321";
        QTest::newRow("4 digits") << "1234" << true << "1234";
        QTest::newRow("3 digits") << "123" << false << "4321";
        QTest::newRow("5 digits") << "12345" << false << "4321";
        QTest::newRow("4 letters") << "abcd" << false << "4321";
    }

    void saveDefaultShow()
    {
        QFETCH(QString, pin);
        QFETCH(bool, saved);
        QFETCH(QString, lockAfter);
        QVERIFY(QDir().mkpath(DataPath()));
        SysSettings::GetInstance()->SetDefaultShowPin("4321");
        SaveShowWithFlash(mGig, 1);
        LoadChanged(mGig);
        QString why;
        QCOMPARE(ShowSeam::SaveDefaultShow(pin, &why), saved);
        QCOMPARE(why.isEmpty(), saved);
        QCOMPARE(QFile::exists(DefaultShowPath()), saved);
        QCOMPARE(mFrame->CurrentShowPath(true), mGig);
        QVERIFY(mFrame->CurrentShow()->IsChanged());
        QVERIFY(SysSettings::CheckDefaultShowPin(lockAfter));
    }

    // A save that fails sets no new PIN: the lock stays as it was.
    void failedDefaultSaveKeepsTheLock()
    {
        QVERIFY(QDir().mkpath(DefaultShowPath()));  // a folder in the way
        SysSettings::GetInstance()->SetDefaultShowPin("4321");
        LoadChanged(QString());
        QString why;
        QVERIFY(!ShowSeam::SaveDefaultShow("1234", &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(SysSettings::CheckDefaultShowPin("4321"));
        QVERIFY(!SysSettings::CheckDefaultShowPin("1234"));
        QVERIFY(QFileInfo(DefaultShowPath()).isDir());
        QVERIFY(mBoxes.first().startsWith("Save Error|"));
    }

    // Last: once the window is gone the seam has no show to tell of.
    // Shows that other consoles send while the current show has unsaved
    // changes are told in one box, however many arrive while it waits: their
    // count and the latest name. "Sent" is said only of a show a peer sent.
    void receivedShowsAreToldInOneBox()
    {
        QStringList titles;
        QString text;
        bool waiting = false;
        int arriving = 0; // shows that arrive while the next box waits
        PageSeam::T_Pages pages;
        pages.showMsgBox = [&](E_MsgKind, const QString& title, const QString& shown) {
            titles << title;
            text = shown;
            waiting = true;
            for (int i = 2; i <= arriving + 1; ++i)
                LoadReceivedShow(ShowsPath() + QStringLiteral("s%1.kvt").arg(i), true);
            waiting = false;
            return int(eMsgYesOk);
        };
        pages.updateMsgBox = [&](const QString& title, const QString& shown) {
            if (!waiting || titles.isEmpty() || titles.last() != title)
                return false;
            text = shown;
            return true;
        };
        PageSeam::Install(pages);
        const auto restore = qScopeGuard([] { PageSeam::Install(PageSeam::T_Pages()); });
        MakeChanged();

        arriving = 29;
        LoadReceivedShow(ShowsPath() + QStringLiteral("s1.kvt"), true);
        QCOMPARE(titles, QStringList{"Show Received"});
        QVERIFY2(text.contains("30 shows") && text.contains("s30.kvt"), qPrintable(text));

        // After the answer, the next show has a box of its own.
        arriving = 0;
        LoadReceivedShow(ShowsPath() + QStringLiteral("fetched.kvt"), false);
        QCOMPARE(titles.size(), 2);
        QVERIFY2(text.contains("fetched") && !text.contains("sent"), qPrintable(text));
        LoadReceivedShow(ShowsPath() + QStringLiteral("sent.kvt"), true);
        QCOMPARE(titles.size(), 3);
        QVERIFY2(text.contains("sent the show") && text.contains("sent.kvt"), qPrintable(text));
        QVERIFY(mBoxes.isEmpty());
    }

    void seamWithoutWindow()
    {
        delete mFrame;
        mFrame = nullptr;
        QCOMPARE(ShowSeam::DisplayName(), QString());
        QCOMPARE(ShowSeam::ShowPath(true), QString());
        QString why;
        QVERIFY(!ShowSeam::SaveDefaultShow(QString(), &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!QFile::exists(DefaultShowPath()));
    }
};

TESSRA_TEST_MAIN(ShowActionsTest)
#include "tst_showactions.moc"
