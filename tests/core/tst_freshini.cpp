#include "ConsoleSettingsFile.h"
#include "FreshIni.h"
#include "KeepAside.h"
#include "Paths.h"
#include "StaleFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>

// A settings file is read for what it holds now. QSettings keeps what it
// parsed by the file's name and takes it as current while the size and the
// modification time are unchanged; here a file is rewritten otherwise at the
// same size and given back its old time to the nanosecond, as a file system
// that counts whole seconds would report it, after this process parsed it.
class FreshIniTest : public QObject
{
    Q_OBJECT

    static QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Rewrites path with text (the same size as before) by other means than
    // QSettings, and gives it back the modification time it had.
    static void RewriteAtTheSameTime(const QString& path, const QByteArray& text)
    {
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        QCOMPARE(qint64(before.st_size), qint64(text.size()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(text), qint64(text.size()));
        file.close();
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    }

    // What is left of this process's links in its private folder.
    static QStringList LinksLeft()
    {
        return QDir(PrivateTempFolder()).entryList({QStringLiteral("ini-*")}, QDir::AllEntries | QDir::System);
    }

private slots:
    void init()
    {
        QDir(DataPath()).removeRecursively();
        QVERIFY(QDir().mkpath(DataPath()));
    }

    // Every way the console reads or writes a settings file by its name,
    // after a parse of the older file in this process.
    void rewrittenFileReadsAsItIsNow_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("a file read") << "read";
        QTest::newRow("the console settings read") << "console read";
        QTest::newRow("the console settings written") << "console write";
    }

    void rewrittenFileReadsAsItIsNow()
    {
        QFETCH(QString, way);
        const bool console = way.startsWith(QLatin1String("console"));
        const QString path = console ? IniFilePath() : DataPath() + QStringLiteral("gig.pg");
        // Written and parsed by this process, as an earlier save or load did.
        {
            QSettings older(path, QSettings::IniFormat);
            older.setValue(QStringLiteral("Show/last_show"), QStringLiteral("/a.kvt"));
            older.setValue(QStringLiteral("Show/untold_kept_copies"), QStringLiteral("kept\tx"));
        }
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Show/last_show")).toString(),
                 QStringLiteral("/a.kvt"));
        // Another process, the power-fail save of a run cut off, a copy:
        // the same size within the same time step.
        const QByteArray text = ReadAll(path);
        QByteArray newer = text;
        newer.replace("/a.kvt", "/b.kvt").replace("kept\\tx", "kept\\ty");
        QVERIFY(newer != text);
        RewriteAtTheSameTime(path, newer);
        // The older parse is still there under the file's own name.
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Show/last_show")).toString(),
                 QStringLiteral("/a.kvt"));

        if (way == QLatin1String("read")) {
            FreshSettings file(path);
            QCOMPARE(file.value(QStringLiteral("Show/last_show")).toString(), QStringLiteral("/b.kvt"));
        } else if (way == QLatin1String("console read")) {
            const ConsoleSettingsFile settings(ConsoleSettingsFile::eRead);
            QCOMPARE(settings.value(QStringLiteral("Show/last_show")).toString(), QStringLiteral("/b.kvt"));
            QCOMPARE(settings.value(QStringLiteral("Show/untold_kept_copies")).toString(), QStringLiteral("kept\ty"));
        } else {
            // A read-modify-write, as the note of a kept copy is: what the
            // other writer left stays, the change goes with it.
            {
                ConsoleSettingsFile settings(ConsoleSettingsFile::eWrite);
                settings.setValue(QStringLiteral("Show/untold_kept_copies"),
                                  settings.value(QStringLiteral("Show/untold_kept_copies")).toString() + "+z");
                settings.sync();
                QCOMPARE(settings.status(), QSettings::NoError);
            }
            FreshSettings file(path);
            QCOMPARE(file.value(QStringLiteral("Show/last_show")).toString(), QStringLiteral("/b.kvt"));
            QCOMPARE(file.value(QStringLiteral("Show/untold_kept_copies")).toString(), QStringLiteral("kept\ty+z"));
            // Still the owner's alone, replaced in one rename.
            QCOMPARE(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        }
        QCOMPARE(LinksLeft(), QStringList());
    }

    // Writes under a name of its own land in the file itself, with
    // QSettings' lock file beside it; the link goes, the folder it led to
    // and everything in it stay. A folder that is not there yet is made by
    // a write, as QSettings makes it for the file's own name.
    void writesLandInTheFileItself()
    {
        const QString path = DataPath() + QStringLiteral("sub/page.pg");
        {
            FreshSettings file(path);
            file.setValue(QStringLiteral("CurrentPage"), 3);
        }
        QCOMPARE(ReadAll(path), QByteArray("[General]\nCurrentPage=3\n"));
        {
            FreshSettings file(path);
            QCOMPARE(file.value(QStringLiteral("CurrentPage")).toInt(), 3);
            file.setValue(QStringLiteral("Wing1Page"), 4);
            file.sync();
            // The link is there while the object reads and writes through it.
            QCOMPARE(LinksLeft().size(), 1);
            QVERIFY(!QFileInfo::exists(path + QStringLiteral(".lock")));
        }
        QCOMPARE(ReadAll(path), QByteArray("[General]\nCurrentPage=3\nWing1Page=4\n"));
        QCOMPARE(QDir(DataPath() + QStringLiteral("sub")).entryList(QDir::Files), QStringList{"page.pg"});
        QCOMPARE(LinksLeft(), QStringList());
    }

    // A link left by a run cut off while it read (its private folder left
    // behind) is removed with that folder at the next start; nothing it led
    // to goes with it.
    void linkOfARunCutOffGoesAlone()
    {
        QProcess ended;
        ended.start(QStringLiteral("true"), QStringList());
        QVERIFY(ended.waitForStarted(TestWaits::cHangMs));
        const qint64 pid = ended.processId();
        QVERIFY(ended.waitForFinished(TestWaits::cHangMs));
        const QString folder = QDir::tempPath() + QStringLiteral("/tessra-files-%1-aB3dE9").arg(pid);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(QFileInfo(IniFilePath()).absolutePath(), folder + QStringLiteral("/ini-1")));
        {
            ConsoleSettingsFile settings(ConsoleSettingsFile::eWrite);
            settings.setValue(QStringLiteral("Show/last_show"), QStringLiteral("/a.kvt"));
        }
        const StaleFiles::T_Removed removed = StaleFiles::RemoveLeftovers(ShowsPath(), QDir::tempPath());
        QCOMPARE(removed.folders, 1);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(QFileInfo(IniFilePath()).isFile());
        QCOMPARE(ConsoleSettingsFile(ConsoleSettingsFile::eRead).value(QStringLiteral("Show/last_show")).toString(),
                 QStringLiteral("/a.kvt"));
    }

    // Names for files read back: never one given before in this run.
    void freshNamesAreNeverGivenTwice()
    {
        const QString first = FreshTempFilePath(QStringLiteral("load.kvt"));
        const QString second = FreshTempFilePath(QStringLiteral("load.kvt"));
        QVERIFY(first != second);
        QVERIFY(first.startsWith(PrivateTempFolder() + QStringLiteral("/load-")));
        QVERIFY(first.endsWith(QLatin1String(".kvt")));
        QVERIFY(second.endsWith(QLatin1String(".kvt")));
    }

    // Files kept aside within one second, the oldest removed between them
    // as the bound on kept copies does: each new one is named after the
    // others, never in the name a removed one left, and they are listed in
    // the order they were kept, whatever their own times say.
    void keptFilesListInTheOrderKept()
    {
        const QString copy = ShowsPath() + QStringLiteral("gig.kvt.sav");
        QVERIFY(QDir().mkpath(ShowsPath()));
        QStringList kept;
        for (int n = 0; n < 6; ++n) {
            QFile file(copy);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray::number(n));
            file.close();
            const QString aside = KeepAside::Move(copy, QStringLiteral("earlier"));
            QVERIFY(!aside.isEmpty());
            QVERIFY2(!kept.contains(aside), qPrintable(aside));
            kept << aside;
            if (n == 2 || n == 4) {
                QVERIFY(QFile::remove(kept.first()));
                kept.removeFirst();
            }
            QCOMPARE(KeepAside::Kept(copy, QStringLiteral("earlier")), kept);
        }
        // The same second for all of them may not hold on a slow machine;
        // the order does whatever the stamps.
        for (const QString& path : qAsConst(kept))
            QVERIFY(path.startsWith(copy + QStringLiteral(".earlier-")));
    }
};

TESSRA_TEST_MAIN(FreshIniTest)
#include "tst_freshini.moc"
