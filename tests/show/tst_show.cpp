#include "FileTransferServer.h"
#include "FreshIni.h"
#include "GuiNavigator.h"
#include "HostJournal.h"
#include "HwApi.h"
#include "MemoryStore.h"
#include "OrvDevice.h"
#include "Paths.h"
#include "ReadOnlyFolder.h"
#include "RemoteNode.h"
#include "RtThread.h"
#include "ShowFileNames.h"
#include "ShowFiles.h"
#include "SysSettings.h"
#include "TestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

// The show file: writing with its end marker and backup, reading (and the
// power-fail copy it prefers), a show's start, and the power-fail save.
class ShowTest : public QObject
{
    Q_OBJECT

    QStringList mBoxes;  // "title|text" of every message box

    // A stand-in for another console on this machine's transfer port, once
    // listening: it answers every request with file (and calls served).
    static void Serve(QTcpServer& other, const QByteArray& file, const std::function<void()>& served = {})
    {
        connect(&other, &QTcpServer::newConnection, &other, [&other, file, served] {
            QTcpSocket* peer = other.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, peer, [file, served, peer] {
                peer->readAll();
                if (served)
                    served();
                peer->write(QCryptographicHash::hash(file, QCryptographicHash::Md5).toHex() + file);
                peer->disconnectFromHost();
            });
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(ShowsPath()));
        gGuiNavigator.SetMessageResponder([this](int, const QString& title, const QString& text) {
            mBoxes << title + QLatin1Char('|') + text;
            return int(eMsgCancel);
        });
    }

    void init()
    {
        mBoxes.clear();
        gUndoStack.clear();
        HostJournal::Instance().Clear();
        QDir(ShowsPath()).removeRecursively();
        QVERIFY(QDir().mkpath(ShowsPath()));
        QFile::remove(DefaultShowPath());
        QFile::remove(IniFilePath());
        Scene::StoreFlashLevel(65535);
        Scene::StoreDefaultFadeTime(2000);
    }

    // "Size" holds the file's length, its own digits included, also when
    // those digits make the file one character longer.
    void endMarkerSize_data()
    {
        QTest::addColumn<qint64>("provisional");
        QTest::addColumn<qint64>("size");
        QTest::newRow("one digit") << qint64(9) << qint64(9);
        QTest::newRow("two digits at once") << qint64(10) << qint64(11);
        QTest::newRow("stays three digits") << qint64(997) << qint64(999);
        QTest::newRow("crosses to four") << qint64(998) << qint64(1001);
        QTest::newRow("crosses to five") << qint64(9999) << qint64(10003);
    }

    void endMarkerSize()
    {
        QFETCH(qint64, provisional);
        QFETCH(qint64, size);
        QCOMPARE(Show::EndMarkerSize(provisional), size);
    }

    void saveWritesVersionValuesAndExactLength()
    {
        Show show{QString()};
        Scene::StoreDefaultFadeTime(3500);
        QString path;
        SaveShowWithFlash(ShowsPath() + "a.kvt", 1234, &path);
        const QByteArray text = ReadAll(path);
        QVERIFY(text.startsWith("[General]\n"));
        QVERIFY(text.endsWith(QByteArray("[ZZ_FileEnd]\nSize=") + QByteArray::number(text.size()) + "\n"));
        FreshSettings file(path);
        QCOMPARE(file.value("Version").toString(), QStringLiteral("v12858"));
        QCOMPARE(file.value("FlashLevel").toInt(), 1234);
        QCOMPARE(file.value("FadeTime").toInt(), 3500);
        QVERIFY(!Show::IsSuspectFile(path, text.size()));
        // Nothing is left beside the show or in the temporary folder.
        QVERIFY(!QFile::exists(path + ".bak"));
        QVERIFY(!QFile::exists(QDir::tempPath() + "/show.kvt"));
        QVERIFY(!QFile::exists(PrivateTempFilePath("show.kvt")));

        // Read back into the components.
        Scene::StoreFlashLevel(1);
        Scene::StoreDefaultFadeTime(1);
        QVERIFY(show.Load(path));
        QCOMPARE(int(Scene::GetFlashLevel()), 1234);
        QCOMPARE(int(Scene::GetDefaultFadeTime()), 3500);
        QVERIFY(!show.IsChanged());
    }

    // Only a named show file saved under its own name counts as saved.
    void saveNamesAndChangedState_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("changedAfter");
        const QString shows = ShowsPath();
        QTest::newRow("show file") << shows + "gig.kvt" << shows + "gig.kvt" << false;
        QTest::newRow("no extension") << shows + "gig" << shows + "gig.kvt" << true;
        QTest::newRow("trailing dots") << shows + "gig..." << shows + "gig.kvt" << true;
        QTest::newRow("power-fail copy") << shows + "gig.kvt.sav" << shows + "gig.kvt.sav" << true;
        QTest::newRow("default show") << DefaultShowPath() << DefaultShowPath() << true;
    }

    void saveNamesAndChangedState()
    {
        QFETCH(QString, given);
        QFETCH(QString, written);
        QFETCH(bool, changedAfter);
        QVERIFY(QDir().mkpath(DataPath()));
        Show show{QString()};
        MakeChanged();
        QString path = given;
        QVERIFY(show.Save(path));
        QCOMPARE(path, written);
        QVERIFY(QFile::exists(written));
        QCOMPARE(show.IsChanged(), changedAfter);
    }

    // A failed save leaves the old show as it was and tells the operator.
    void saveFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("backup in the way") << "busy.kvt" << "Unable to remove backup show file:";
        QTest::newRow("folder is a file") << "notafolder/x.kvt" << "Unable to save show file to";
    }

    void saveFailures()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString path = ShowsPath() + name;
        // A folder that cannot be removed stands where the backup goes;
        // a plain file stands where the show's folder should be.
        QVERIFY(QDir().mkpath(ShowsPath() + "busy.kvt.bak/keep"));
        WriteText(ShowsPath() + "busy.kvt", "old show");
        WriteText(ShowsPath() + "notafolder", "a file");
        Show show{QString()};
        MakeChanged();
        QString target = path;
        QVERIFY(!show.Save(target));
        QCOMPARE(mBoxes.size(), 1);
        QVERIFY2(mBoxes.first().startsWith("Save Error|<br/>" + reason + "<br/>SHOWS :: "), qPrintable(mBoxes.first()));
        QCOMPARE(ReadAll(ShowsPath() + "busy.kvt"), QByteArray("old show"));
        QVERIFY(show.IsChanged());
        QVERIFY(!QFile::exists(QDir::tempPath() + "/show.kvt"));
        QVERIFY(!QFile::exists(PrivateTempFilePath("show.kvt")));
    }

    // The power-fail copy wins over the show when it is whole; reading it
    // makes the show changed, and the copy stays until the show is saved.
    // A copy cut short that the show stands in for goes aside under a name
    // of its own (nothing else would keep it from the next save).
    void loadPrefersWholePowerFailCopy_data()
    {
        QTest::addColumn<bool>("showExists");
        QTest::addColumn<bool>("copyWhole");
        QTest::addColumn<int>("flash");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("copyLeft");
        QTest::newRow("whole copy") << true << true << 2 << true << true;
        QTest::newRow("copy without show") << false << true << 2 << true << true;
        QTest::newRow("cut copy") << true << false << 1 << false << false;
        QTest::newRow("cut copy, nothing else") << false << false << 2 << true << true;
    }

    void loadPrefersWholePowerFailCopy()
    {
        QFETCH(bool, showExists);
        QFETCH(bool, copyWhole);
        QFETCH(int, flash);
        QFETCH(bool, changed);
        QFETCH(bool, copyLeft);
        const QString path = ShowsPath() + "gig.kvt";
        Show show{QString()};
        // The show as last saved, then the brown-out's copy.
        if (showExists)
            SaveShowWithFlash(path, 1);
        SaveShowWithFlash(path + ".sav", 2);
        if (!copyWhole) {
            QByteArray text = ReadAll(path + ".sav");
            text.chop(12);  // the supply went while the end was written
            WriteText(path + ".sav", text);
        }
        gUndoStack.clear();
        Scene::StoreFlashLevel(0);

        QVERIFY(show.Load(path));
        QCOMPARE(int(Scene::GetFlashLevel()), flash);
        QCOMPARE(show.IsChanged(), changed);
        if (changed)
            QCOMPARE(gUndoStack.text(0), QStringLiteral("Recovery from power failure"));
        QCOMPARE(QFile::exists(path + ".sav"), copyLeft);
        const QStringList aside = QDir(ShowsPath()).entryList({"gig.kvt.sav.incomplete-*"}, QDir::Files);
        QCOMPARE(aside.size(), !copyLeft ? 1 : 0);
        QCOMPARE(show.LoadWarning().contains("It is kept as"), !copyLeft);
    }

    // A recovered show is lost to nothing: a second cut before a save
    // brings back the same copy; a save (under any name) retires it.
    void recoveredShowSurvivesASecondCut_data()
    {
        QTest::addColumn<QString>("savedAs");
        QTest::newRow("saved in place") << "gig.kvt";
        QTest::newRow("saved under another name") << "other.kvt";
    }
    void recoveredShowSurvivesASecondCut()
    {
        QFETCH(QString, savedAs);
        const QString path = ShowsPath() + "gig.kvt";
        SaveShowWithFlash(path, 1);
        SaveShowWithFlash(path + ".sav", 2);
        for (int start = 0; start < 2; ++start) {
            gUndoStack.clear();
            Scene::StoreFlashLevel(0);
            Show show{QString()};
            QVERIFY(show.Load(path));
            QCOMPARE(int(Scene::GetFlashLevel()), 2);
            QVERIFY(show.IsChanged());
            QVERIFY(QFile::exists(path + ".sav"));
        }
        Show show{QString()};
        QVERIFY(show.Load(path));
        QVERIFY(show.SaveAs(ShowsPath() + savedAs));
        QVERIFY(!QFile::exists(path + ".sav"));
    }

    // A save cut short after moving the show aside leaves only its previous
    // version: that is loaded (as changed) and kept until a save succeeds.
    void onlyThePreviousVersionLeft()
    {
        const QString path = ShowsPath() + "gig.kvt";
        Show show{QString()};
        SaveShowWithFlash(path, 3);
        QVERIFY(QFile::rename(path, path + ".bak"));
        Scene::StoreFlashLevel(0);

        QVERIFY(show.Load(path));
        QCOMPARE(int(Scene::GetFlashLevel()), 3);
        QVERIFY(show.IsChanged());
        QVERIFY(QFile::exists(path + ".bak"));

        QString target = path;
        QVERIFY(show.Save(target));
        QVERIFY(QFile::exists(path));
        QVERIFY(!QFile::exists(path + ".bak"));
        QVERIFY(!show.IsChanged());
    }

    void initWithoutDefaultShowStartsEmpty()
    {
        Scene::StoreFlashLevel(5);
        Show show{QString()};
        QVERIFY(show.Init());
        QCOMPARE(int(Scene::GetFlashLevel()), 65535);
        QCOMPARE(show.FileName(true), QString());
        QVERIFY(!show.IsChanged());
    }

    void initLoadsDefaultShowForANewShow()
    {
        QVERIFY(QDir().mkpath(DataPath()));
        {
            Show writer{QString()};
            SaveShowWithFlash(DefaultShowPath(), 777);
        }
        Scene::StoreFlashLevel(1);
        Show show{QString()};
        QVERIFY(show.Init());
        QCOMPARE(int(Scene::GetFlashLevel()), 777);
        QCOMPARE(show.FileName(true), QString());
        QVERIFY(!show.IsChanged());
        QVERIFY(!RtThread::GetInstance()->mPaused);
        FreshSettings ini(IniFilePath());
        QCOMPARE(ini.value("Show/last_show", "unset").toString(), QString());

        QVERIFY(!show.Init());
        QCOMPARE(mBoxes, QStringList{"Show Error|Show already initialised."});
    }

    void initOfAMissingShowLeavesAnEmptyShow()
    {
        Scene::StoreFlashLevel(5);
        MakeChanged();
        Show show(ShowsPath() + "gone.kvt");
        QString why;
        QVERIFY(!show.Init(&why));
        QCOMPARE(why, QStringLiteral("Failed to load show gone.kvt"));
        QCOMPARE(show.FileName(true), QString());
        QCOMPARE(int(Scene::GetFlashLevel()), 65535);  // cleared
        QVERIFY(!show.IsChanged());
        QVERIFY(!RtThread::GetInstance()->mPaused);
    }

    void initOfARemoteShowThatCannotBeFetched()
    {
        Show show(":::10.0.0.7:::SHOWS:::/gig.kvt");
        QVERIFY(!show.Init());
        QCOMPARE(mBoxes.size(), 1);
        QVERIFY(mBoxes.first().startsWith("Remote Show Load|Failed to load remote show /gig.kvt"));
        QCOMPARE(show.FileName(true), QString());
        QVERIFY(!RtThread::GetInstance()->mPaused);
    }

    // While the remote show is on its way the engine keeps ticking: only the
    // local load of what arrived pauses it. (A stand-in for the other
    // console on this machine's transfer port.)
    void remoteShowIsFetchedWhileTheEngineRuns()
    {
        QByteArray file = "[General]\nVersion=v12858\nFlashLevel=321\n\n[ZZ_FileEnd]\nSize=";
        file += QByteArray::number(file.size() + 3) + "\n";
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, FileTransferServer::cPort));
        QList<bool> pausedWhileServing;
        Serve(other, file, [&] { pausedWhileServing << RtThread::GetInstance()->mPaused; });
        Scene::StoreFlashLevel(5);
        Show show(":::127.0.0.1:::SHOWS:::/remote.kvt");
        QVERIFY(show.Init());
        QCOMPARE(pausedWhileServing, QList<bool>{false});
        QCOMPARE(int(Scene::GetFlashLevel()), 321);
        QCOMPARE(gRemoteShowNode, QStringLiteral("127.0.0.1"));
        QVERIFY(!RtThread::GetInstance()->mPaused);
        gRemoteShowNode.clear();
        gRemoteShowFile.clear();
    }

    // Two loads in a row of shows of one size: the second is read as it
    // is, whichever way it reaches the stage. (Registered a second time
    // with the file times cut to whole seconds, where both loads' copies
    // get one time and size.)
    void twoLoadsInARowReadTheSecondShow_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("by its name") << "name";
        QTest::newRow("from its power-fail copy") << "copy";
        QTest::newRow("from its previous version") << "previous";
        QTest::newRow("the unnamed show's power-fail copy") << "unnamed";
        QTest::newRow("the default show for a new show") << "default";
        QTest::newRow("fetched from another console") << "fetched";
    }

    void twoLoadsInARowReadTheSecondShow()
    {
        QFETCH(QString, way);
        QString first;
        SaveShowWithFlash(ShowsPath() + "first.kvt", 11, &first);
        QString second;
        SaveShowWithFlash(ShowsPath() + "second.kvt", 12, &second);
        QCOMPARE(QFileInfo(second).size(), QFileInfo(first).size());
        QTcpServer other;
        Serve(other, ReadAll(second));
        QString path = second;
        if (way == "copy") {
            QVERIFY(QFile::rename(second, second + ".sav"));
        } else if (way == "previous") {
            QVERIFY(QFile::rename(second, second + ".bak"));
        } else if (way == "unnamed") {
            QVERIFY(QFile::rename(second, Show::UnNamedShowPath()));
            path = Show::UnNamedShowPath();
        } else if (way == "default") {
            QVERIFY(QFile::rename(second, DefaultShowPath()));
            path.clear();
        } else if (way == "fetched") {
            QVERIFY(other.listen(QHostAddress::LocalHost, FileTransferServer::cPort));
            path = ":::127.0.0.1:::SHOWS:::/second.kvt";
        }
        {
            Show show(first);
            QVERIFY(show.Init());
        }
        QCOMPARE(int(Scene::GetFlashLevel()), 11);
        {
            Show show(path);
            QVERIFY(show.Init());
        }
        QCOMPARE(int(Scene::GetFlashLevel()), 12);
        gRemoteShowNode.clear();
        gRemoteShowFile.clear();
        gUndoStack.clear();
    }

    // A show's page file, copied over with another of the same size (from a
    // stick, from another console's folder) within one time step, is read
    // as it is now at the next load.
    void pageFileReadAsItIsNow()
    {
        QString gig;
        SaveShowWithFlash(ShowsPath() + "gig.kvt", 11, &gig);
        const QString pages = MemoryStore::PageFilePath(gig);
        WriteText(pages, "[General]\nCurrentPage=1\n");
        {
            Show show(gig);
            QVERIFY(show.Init());
        }
        QCOMPARE(int(gMemoryStore.GetPage(eSurface)), 1);
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(pages).constData(), &before), 0);
        WriteText(pages, "[General]\nCurrentPage=2\n");
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(pages).constData(), times, 0), 0);
        {
            Show show(gig);
            QVERIFY(show.Init());
        }
        QCOMPARE(int(gMemoryStore.GetPage(eSurface)), 2);
    }

    void initRefusesMalformedRemotePath()
    {
        Show show(":::10.0.0.7:::only-three");
        QVERIFY(!show.Init());
        QCOMPARE(show.FileName(true), QString());
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shortName");
        QTest::newRow("local") << "/home/op/TESSRA/SHOWS/a.kvt" << "/home/op/TESSRA/SHOWS/a.kvt";
        QTest::newRow("remote, no sub-folder") << ":::10.0.0.7:::f:::/a.kvt" << ":::f:::a.kvt";
        QTest::newRow("remote, sub-folder") << ":::10.0.0.7:::f:::sub/a.kvt" << ":::f:::sub/a.kvt";
        QTest::newRow("remote, nested") << ":::10.0.0.7:::f:::/sub/a.kvt" << ":::f:::/sub/a.kvt";
    }

    void fileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, shortName);
        Show show(path);
        QCOMPARE(show.FileName(false), shortName);
        QCOMPARE(show.FileName(true), path);
    }

    void saveAsRemembersTheFileWritten()
    {
        Show show{QString()};
        QVERIFY(show.SaveAs(ShowsPath() + "named"));
        QCOMPARE(show.FileName(true), ShowsPath() + "named.kvt");
        QVERIFY(show.SaveAs(ShowsPath() + "named.kvt.sav"));
        QCOMPARE(show.FileName(true), ShowsPath() + "named.kvt");
    }

    void exportCopiesTheShowFile()
    {
        Show show{QString()};
        QVERIFY(show.SaveAs(ShowsPath() + "out.kvt"));
        QVERIFY(QDir().mkpath(UsbPath()));
        QVERIFY(show.Export(UsbPath() + "out.kvt"));
        QCOMPARE(ReadAll(UsbPath() + "out.kvt"), ReadAll(ShowsPath() + "out.kvt"));
    }

    // The import check: a file without a version, or one whose marker or
    // (before the marker existed) network and rig-view keys do not hold.
    void suspectFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("lengthDelta");
        QTest::addColumn<bool>("suspect");
        QTest::newRow("no version") << QByteArray("[General]\nFlashLevel=1\n") << 0 << true;
        QTest::newRow("marker holds") << QByteArray("[General]\nVersion=v12858\n[ZZ_FileEnd]\nSize=%1\n") << 0 << false;
        QTest::newRow("marker off") << QByteArray("[General]\nVersion=v12858\n[ZZ_FileEnd]\nSize=%1\n") << 5 << true;
        QTest::newRow("old, whole") << QByteArray("[General]\nVersion=v8000\n[Network]\nIsDhcp=true\n[RigView]\nZoom=3\n")
                                    << 0 << false;
        QTest::newRow("old, no zoom") << QByteArray("[General]\nVersion=v8000\n[Network]\nIsDhcp=false\n") << 0 << true;
        QTest::newRow("not a number") << QByteArray("[General]\nVersion=vx\n[Network]\nIsDhcp=1\n[RigView]\nZoom=3\n")
                                      << 0 << true;
    }

    void suspectFiles()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, lengthDelta);
        QFETCH(bool, suspect);
        const QString path = ShowsPath() + "import.kvt";
        if (text.contains("%1")) {
            const QByteArray sized = QString::fromLatin1(text).arg(Show::EndMarkerSize(text.size() - 1)).toLatin1();
            text = sized;
        }
        WriteText(path, text);
        QCOMPARE(Show::IsSuspectFile(path, text.size() + lengthDelta), suspect);
    }

    // Power failure: a changed show kept as its power-fail copy
    // (or the unnamed copy, recorded as the last show), the card unmounted.
    void panicSave_data()
    {
        QTest::addColumn<QString>("showPath");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("copy");
        QTest::newRow("unchanged") << ShowsPath() + "gig.kvt" << false << QString();
        QTest::newRow("changed, named") << ShowsPath() + "gig.kvt" << true << ShowsPath() + "gig.kvt.sav";
        QTest::newRow("changed, unnamed") << QString() << true << Show::UnNamedShowPath();
    }

    void panicSave()
    {
        QFETCH(QString, showPath);
        QFETCH(bool, changed);
        QFETCH(QString, copy);
        Show show(showPath);
        if (changed)
            MakeChanged();
        // Nothing waits before the copy is in place: the boards' LEDs go
        // dark (all but NAV) and the card is unmounted after it.
        gHwApi.timerEvent(nullptr);
        const QByteArray leds = gKz4.LedImage();
        QByteArray ledsAtCopy;
        int mountsAtCopy = -1;
        Show::SetFileStepHookForTest([&](const QString& step) {
            if (step != QLatin1String("renamed"))
                return;
            ledsAtCopy = gKz4.LedImage();
            mountsAtCopy = HostJournal::Instance().Entries(E_HostAction::Mount).size();
        });
        const auto unhook = qScopeGuard([] { Show::SetFileStepHookForTest({}); });
        emit gHwApi.PowerFail();
        if (!copy.isEmpty()) {
            QCOMPARE(ledsAtCopy, leds);
            QCOMPARE(mountsAtCopy, 0);
        }
        QVERIFY(!gHwApi.mAllLedsOff);  // the LEDs come back after the save
        const QDir shows(ShowsPath());
        if (copy.isEmpty()) {
            QCOMPARE(shows.entryList(QDir::Files), QStringList());
        } else {
            QVERIFY(QFile::exists(copy));
            QVERIFY(!Show::IsSuspectFile(copy, QFileInfo(copy).size()));
            QCOMPARE(show.FileName(true), showPath);
            QVERIFY(show.IsChanged());  // still unsaved under its own name
        }
        FreshSettings ini(IniFilePath());
        QCOMPARE(ini.value("Show/last_show").toString(), showPath.isEmpty() && changed ? copy : QString());
        const QList<T_HostRequest> mounts = HostJournal::Instance().Entries(E_HostAction::Mount);
        QCOMPARE(mounts.size(), 1);
        QCOMPARE(mounts.first().program, QStringLiteral("umount"));
        QCOMPARE(mounts.first().arguments, QStringList{"/dev/mmcblk0p1"});
    }

    // A save that fails while the supply dies asks nobody: the card is
    // still unmounted.
    void panicSaveFailureWaitsForNobody()
    {
        WriteText(ShowsPath() + "notafolder", "a file");
        Show show(ShowsPath() + "notafolder/gig.kvt");
        MakeChanged();
        emit gHwApi.PowerFail();
        QCOMPARE(mBoxes, QStringList());
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::Mount).size(), 1);
        QVERIFY(!gHwApi.mAllLedsOff);
    }

    void changedSignalFollowsTheUndoStack()
    {
        Show show{QString()};
        QSignalSpy changes(&show, &Show::ShowChanged);
        MakeChanged();
        MakeChanged();
        gUndoStack.undo();
        gUndoStack.undo();
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.at(0).at(0).toBool(), true);
        QCOMPARE(changes.at(1).at(0).toBool(), false);
    }

    // "Size" is the file's exact length also where the marker's own digits
    // carry the file over a power of ten: the live scene's name pads a real
    // save to just below, at and just past the boundary.
    void endMarkerOnRealFilesAtTheDigitBoundary()
    {
        Scene* live = GetLiveScene();
        live->SetName(QString());
        QString path = ShowsPath() + "pad.kvt";
        Show show{QString()};
        QVERIFY(show.Save(path));
        const qint64 base = QFileInfo(path).size();  // ends "Size=<3 digits>\n"
        QVERIFY2(base < 990, "the empty show grew: pick a larger boundary");
        // Provisional length (with "Size=0") is base - 2; 998 gives 1001.
        for (qint64 provisional : {996, 997, 998, 999, 1000}) {
            live->SetName(QString(int(provisional - (base - 2)), QLatin1Char('n')));
            QVERIFY(show.Save(path));
            const QByteArray text = ReadAll(path);
            FreshSettings file(path);
            QCOMPARE(file.value("ZZ_FileEnd/Size").toLongLong(), qint64(text.size()));
            QCOMPARE(qint64(text.size()), Show::EndMarkerSize(provisional));
        }
        live->SetName(QString());
    }

    // A power-fail copy never beats a newer save: the save removes it, and
    // the unnamed show's copy once that show has a name.
    void saveRemovesOlderPowerFailCopies()
    {
        const QString gig = ShowsPath() + "gig.kvt";
        SaveShowWithFlash(gig + ".sav", 7);  // the brown-out's copy
        SaveShowWithFlash(Show::UnNamedShowPath(), 8);
        Show show{QString()};
        Scene::StoreFlashLevel(9);
        MakeChanged();
        QVERIFY(show.SaveAs(gig));
        QVERIFY(!QFile::exists(gig + ".sav"));
        QVERIFY(!QFile::exists(Show::UnNamedShowPath()));

        // The next load gives the saved show, unchanged.
        Scene::StoreFlashLevel(0);
        Show next(gig);
        QVERIFY(next.Init());
        QCOMPARE(int(Scene::GetFlashLevel()), 9);
        QVERIFY(!next.IsChanged());
        QCOMPARE(mBoxes, QStringList());
    }

    // A show file cut short or empty is not taken as whole: its whole
    // previous version stands in, the show counts as changed, the operator
    // is told, and the previous version stays until a save has written a
    // whole show.
    void cutOrEmptyShowFallsBackToItsBackup_data()
    {
        QTest::addColumn<int>("keep");  // bytes of the show left; -1 none
        QTest::addColumn<bool>("backup");
        QTest::addColumn<int>("flash");
        QTest::addColumn<QString>("box");
        const QString previous = "Show Load|The show file<br/>%1<br/>is incomplete. Its previous version was loaded";
        const QString asFar = "Show Load|The show file<br/>%1<br/>is incomplete and was loaded as far as it goes.";
        QTest::newRow("cut, backup") << 30 << true << 3 << previous;
        QTest::newRow("empty, backup") << 0 << true << 3 << previous;
        QTest::newRow("cut, no backup") << 30 << false << 65535 << asFar;
        QTest::newRow("whole, backup left over") << -1 << true << 4 << QString();
    }

    void cutOrEmptyShowFallsBackToItsBackup()
    {
        QFETCH(int, keep);
        QFETCH(bool, backup);
        QFETCH(int, flash);
        QFETCH(QString, box);
        const QString gig = ShowsPath() + "gig.kvt";
        SaveShowWithFlash(gig, 4);
        if (backup)
            WriteWholeShow(gig + ".bak", 3);
        if (keep >= 0)
            WriteText(gig, ReadAll(gig).left(keep));
        const QByteArray cut = ReadAll(gig);
        gUndoStack.clear();
        Scene::StoreFlashLevel(0);

        Show show(gig);
        QVERIFY(show.Init());
        QCOMPARE(int(Scene::GetFlashLevel()), flash);
        QCOMPARE(show.FileName(true), gig);
        if (box.isEmpty()) {
            QCOMPARE(mBoxes, QStringList());
            QVERIFY(!show.IsChanged());
            return;
        }
        QCOMPARE(mBoxes.size(), 1);
        QVERIFY2(mBoxes.first().startsWith(box.arg(gig)), qPrintable(mBoxes.first()));
        QVERIFY(show.IsChanged());
        // Nothing is deleted by the load.
        QCOMPARE(QFile::exists(gig + ".bak"), backup);
        QCOMPARE(ReadAll(gig), cut);

        // The next save writes a whole show, and only then do the others go.
        Scene::StoreFlashLevel(5);
        QVERIFY(show.SaveAs(gig));
        QVERIFY(!QFile::exists(gig + ".bak"));
        QVERIFY(!Show::IsSuspectFile(gig, QFileInfo(gig).size()));
        QVERIFY(!show.IsChanged());
    }

    // A save that fails while the show is cut short keeps the whole
    // previous version, never the cut file.
    void failedSaveKeepsTheWholeBackup()
    {
        const QString gig = ShowsPath() + "gig.kvt";
        WriteWholeShow(gig + ".bak", 3);
        WriteText(gig, "[General]\nVersion=v12858\n");
        const QByteArray good = ReadAll(gig + ".bak");
        // The folder takes no change at all: the cut file cannot go.
        Show show{QString()};
        {
            ReadOnlyFolder readOnly(ShowsPath());
            QString target = gig;
            QVERIFY(!show.Save(target));
        }
        QCOMPARE(ReadAll(gig + ".bak"), good);
    }

    // A read-only shows folder: the save fails with the "Save Error" box,
    // the old show stays as it was.
    void readOnlyShowsFolder_data()
    {
        QTest::addColumn<bool>("showExists");
        QTest::addColumn<QString>("reason");
        QTest::newRow("new show") << false << "Unable to save show file to";
        QTest::newRow("existing show") << true << "Unable to rename existing show file to";
    }

    void readOnlyShowsFolder()
    {
        QFETCH(bool, showExists);
        QFETCH(QString, reason);
        const QString gig = ShowsPath() + "gig.kvt";
        if (showExists)
            SaveShowWithFlash(gig, 3);
        const QByteArray old = ReadAll(gig);
        Show show{QString()};
        MakeChanged();
        bool saved = true;
        {
            ReadOnlyFolder readOnly(ShowsPath());
            saved = show.SaveAs(gig);
        }
        QVERIFY(!saved);
        QCOMPARE(mBoxes, QStringList{"Save Error|<br/>" + reason + "<br/>SHOWS :: gig.kvt"});
        QCOMPARE(ReadAll(gig), old);
        QCOMPARE(QFile::exists(gig), showExists);
        QVERIFY(!QFile::exists(gig + ".bak"));
        QVERIFY(show.IsChanged());
    }

    // A name whose ".bak" or ".sav" would not fit the file system is
    // refused before anything is written.
    void saveRefusesNamesWhoseCompanionsDoNotFit()
    {
        const int limit = FileNameLimit(ShowsPath());
        const QString fits = ShowsPath() + QString(limit - 10, QLatin1Char('a')) + ".kvt";
        const QString tooLong = ShowsPath() + QString(limit - 9, QLatin1Char('b')) + ".kvt";
        Show show{QString()};
        QVERIFY(show.SaveAs(fits));
        QVERIFY(show.SaveAs(fits));  // the second save moves the first aside
        MakeChanged();
        show.SaveRecoveryCopy();
        QVERIFY(QFile::exists(fits + ".sav"));
        QVERIFY(!show.SaveAs(tooLong));
        QCOMPARE(mBoxes.size(), 1);
        QVERIFY2(mBoxes.first().startsWith("Save Error|<br/>Show name too long to save to"), qPrintable(mBoxes.first()));
        QVERIFY(!QFile::exists(tooLong));
    }

    // Saving a remote show to this console's own address stores nothing,
    // reports the failure and keeps the undo history.
    void remoteSaveToThisConsoleFails()
    {
        // This console's server, or another console's on this machine when
        // one already holds the port: either way the address is this
        // machine's own and nothing may be stored.
        FileTransferServer::GetInstance();
        Show show{QString()};
        MakeChanged();
        MakeChanged();
        QVERIFY(!show.SaveAs(":::127.0.0.1:::SHOWS:::/mine.kvt"));
        QCOMPARE(mBoxes, QStringList{"Remote Show Save|Failed to save remote show SHOWS:/mine.kvt"});
        QCOMPARE(gUndoStack.index(), 2);
        QVERIFY(!QFile::exists(ShowsPath() + "mine.kvt"));
        QCOMPARE(show.FileName(true), QString());
    }
};

TESSRA_TEST_MAIN(ShowTest)
#include "tst_show.moc"
