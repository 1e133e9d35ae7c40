#include "GuiNavigator.h"
#include "Paths.h"
#include "ShowFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
QMutex sSyncedMutex;
QStringList sSynced;

QStringList Synced()
{
    QMutexLocker lock(&sSyncedMutex);
    return sSynced;
}

void ClearSynced()
{
    QMutexLocker lock(&sSyncedMutex);
    sSynced.clear();
}
}

// Stands in for the C library's fsync in this program: notes which file
// was flushed, then flushes it.
extern "C" int fsync(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length > 0) {
        QMutexLocker lock(&sSyncedMutex);
        sSynced << QString::fromLocal8Bit(target, int(length));
    }
    return int(::syscall(SYS_fsync, fd));
}

// What the show files must survive: a foreign or stale file in the shared
// temporary folder, and a power cut or a pulled stick right after the
// console reported a file as written.
class ShowFileSafetyTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(ShowsPath()));
        QVERIFY(QDir().mkpath(UsbPath()));
        gGuiNavigator.SetMessageResponder([](int, const QString& title, const QString& text) {
            qWarning("message box: %s: %s", qPrintable(title), qPrintable(text));
            return int(eMsgCancel);
        });
    }

    // The save file and QSettings' lock file beside it live in the
    // process's own folder: names left in the shared folder by another user
    // or an earlier run do not matter, and the shared folder gets nothing.
    void saveIgnoresTheSharedTemporaryFolder()
    {
        const QDir shared(QDir::tempPath());
        QVERIFY(shared.mkpath("show.kvt")); // can be neither removed nor written
        QVERIFY(shared.mkpath("ddd.kvt"));
        WriteText(shared.filePath("show.kvt.lock"), "99999\nforeign\nhost\n");
        PrivateTempFolder(); // made before the listing, as at any earlier save
        const QStringList before = shared.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        Show show{QString()};
        QString path = ShowsPath() + "gala.kvt";
        QVERIFY(show.Save(path));
        QVERIFY(ReadAll(path).startsWith("[General]\n"));

        QStringList after = shared.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        after.removeAll("Tessra.log");
        QStringList expected = before;
        expected.removeAll("Tessra.log");
        QCOMPARE(after, expected);
        QCOMPARE(ReadAll(shared.filePath("show.kvt.lock")), QByteArray("99999\nforeign\nhost\n"));
        QVERIFY(PrivateTempFolder().startsWith(QDir::tempPath() + "/"));
    }

    // An export reports success only once the copy on the stick is flushed
    // to it, as a save is.
    void exportIsOnTheStickBeforeSuccess()
    {
        Show show{QString()};
        QVERIFY(show.SaveAs(ShowsPath() + "tour.kvt"));
        const QString destination = UsbPath() + "tour.kvt";
        QFile::remove(destination);
        ClearSynced();
        QVERIFY(show.Export(destination));
        QCOMPARE(ReadAll(destination), ReadAll(ShowsPath() + "tour.kvt"));
        QVERIFY2(Synced().contains(QFileInfo(destination).canonicalFilePath()), qPrintable(Synced().join(", ")));
    }
};

TESSRA_TEST_MAIN(ShowFileSafetyTest)
#include "tst_showfilesafety.moc"
