#include "GuiNavigator.h"
#include "HostJournal.h"
#include "HwApi.h"
#include "Paths.h"
#include "RtThread.h"
#include "ShowFiles.h"
#include "SysSettings.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

// The show file: writing with its end marker and backup, reading (and the
// power-fail copy it prefers), a show's start, and the power-fail save.
class ShowTest : public QObject
{
    Q_OBJECT

    QStringList mBoxes;  // "title|text" of every message box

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
        QSettings file(path, QSettings::IniFormat);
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
    // makes the show changed and removes the copy.
    void loadPrefersWholePowerFailCopy_data()
    {
        QTest::addColumn<bool>("showExists");
        QTest::addColumn<bool>("copyWhole");
        QTest::addColumn<int>("flash");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("copyLeft");
        QTest::newRow("whole copy") << true << true << 2 << true << false;
        QTest::newRow("copy without show") << false << true << 2 << true << false;
        QTest::newRow("cut copy") << true << false << 1 << false << true;
        QTest::newRow("cut copy, nothing else") << false << false << 2 << true << false;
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
        SaveShowWithFlash(path + ".sav", 2);
        if (!copyWhole) {
            QByteArray text = ReadAll(path + ".sav");
            text.chop(12);  // the supply went while the end was written
            WriteText(path + ".sav", text);
        }
        if (showExists)
            SaveShowWithFlash(path, 1);
        gUndoStack.clear();
        Scene::StoreFlashLevel(0);

        QVERIFY(show.Load(path));
        QCOMPARE(int(Scene::GetFlashLevel()), flash);
        QCOMPARE(show.IsChanged(), changed);
        if (changed)
            QCOMPARE(gUndoStack.text(0), QStringLiteral("Recovery from power failure"));
        QCOMPARE(QFile::exists(path + ".sav"), copyLeft);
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
        QSettings ini(IniFilePath(), QSettings::IniFormat);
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
        emit gHwApi.PowerFail();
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
        QSettings ini(IniFilePath(), QSettings::IniFormat);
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
};

TESSRA_TEST_MAIN(ShowTest)
#include "tst_show.moc"
