/*
 * Builds a small tree of folders, files, symbolic links and a FIFO for each test and checks how
 * SafePath judges the paths in it. The same paths go through Below(), IsBelow() and
 * ShowsFolder::Resolve(), which have to agree, while KindOf(), the lists and OpenForReading() are
 * checked on the entries themselves. A second folder beside the tree holds a real file, so that a
 * link leading out has something to reach.
 */
#include "Paths.h"
#include "SafePath.h"
#include "ShowsFolder.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Paths below a folder as every request and the file page check them: no
// symbolic link below the folder is taken, wherever it points, and a file
// is read only when it is a regular file, without waiting on a FIFO.
class SafePathTest : public QObject
{
    Q_OBJECT

    QString mRoot;
    QString mOutside;

    // True just when the file opened and took all the bytes; the default text is what
    // openingForReading() reads back.
    static bool Write(const QString& path, const QByteArray& data = "show")
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }

private slots:
    void init()
    {
        QDir(ShowsPath()).removeRecursively();
        QVERIFY(QDir().mkpath(ShowsPath()));
        // Below() returns paths with links resolved above the folder, so the prefix to compare
        // with has to be resolved as well. canonicalPath() is empty for a missing folder, which is
        // why mkpath() comes first.
        mRoot = QDir(ShowsPath()).canonicalPath();
        mOutside = QDir::tempPath() + QStringLiteral("/outside");
        QDir(mOutside).removeRecursively();
        QVERIFY(QDir().mkpath(mOutside));
        QVERIFY(Write(mOutside + "/victim.kvt"));
        QVERIFY(QDir().mkpath(mRoot + "/A/B"));
        QVERIFY(Write(mRoot + "/A/in.kvt"));
        // QFile::link() takes the target first and the link second. The four links cover a folder
        // outside, a folder inside, a target that does not exist and a file inside.
        QVERIFY(QFile::link(mOutside, mRoot + "/out"));
        QVERIFY(QFile::link(mRoot + "/A", mRoot + "/alias"));
        QVERIFY(QFile::link(mOutside + "/new.kvt", mRoot + "/dang.kvt"));
        QVERIFY(QFile::link(mRoot + "/A/in.kvt", mRoot + "/A/in-link.kvt"));
        // A named pipe blocks a plain open for reading until a writer comes, which makes it the
        // test for opening without waiting.
        QVERIFY(::mkfifo(QFile::encodeName(mRoot + "/fifo.kvt").constData(), 0644) == 0);
    }

    void cleanup() { QDir(mOutside).removeRecursively(); }

    void pathsBelowTheFolder_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("taken");
        // Part of the expected message; rows whose path is accepted leave it empty and it is not
        // looked at.
        QTest::addColumn<QString>("reason");
        QTest::newRow("the folder itself") << "." << true << "";
        QTest::newRow("a show") << "A/in.kvt" << true << "";
        // The leading slash does not make the path absolute: it is still taken from the shows
        // folder.
        QTest::newRow("a new show") << "/A/B/new.kvt" << true << "";
        QTest::newRow("below a missing folder") << "missing/deeper/new.kvt" << true << "";
        // This path would end inside the folder, at x.kvt, and is refused all the same for its
        // "..".
        QTest::newRow("up") << "A/../x.kvt" << false << "\"..\"";
        QTest::newRow("folder link out") << "out/victim.kvt" << false << "out is a symbolic link";
        QTest::newRow("folder link inside") << "alias/in.kvt" << false << "alias is a symbolic link";
        QTest::newRow("dangling link") << "dang.kvt" << false << "dang.kvt is a symbolic link";
        QTest::newRow("file link inside") << "A/in-link.kvt" << false << "A/in-link.kvt is a symbolic link";
        QTest::newRow("file on the way") << "A/in.kvt/x.kvt" << false << "A/in.kvt is no folder";
        // The zero is added as a QChar because a zero inside a plain literal would end the text
        // there, leaving just "a".
        QTest::newRow("zero character") << QStringLiteral("a") + QChar(0) + "b.kvt" << false << "zero";
    }

    void pathsBelowTheFolder()
    {
        QFETCH(QString, relative);
        QFETCH(bool, taken);
        QFETCH(QString, reason);
        QString absolute;
        QString why;
        QCOMPARE(SafePath::Below(ShowsPath(), relative, &absolute, &why), taken);
        if (taken) {
            QVERIFY2(absolute.startsWith(mRoot), qPrintable(absolute));
            // IsBelow() gets the joined path instead of the two parts, so "/A/B/new.kvt" also
            // tries a doubled slash.
            QVERIFY(SafePath::IsBelow(ShowsPath(), ShowsPath() + "/" + relative));
        } else {
            QVERIFY2(why.contains(reason), qPrintable(why));
            QVERIFY(!SafePath::IsBelow(ShowsPath(), ShowsPath() + "/" + relative));
        }
        QCOMPARE(ShowsFolder::Resolve(relative, &absolute), taken);
    }

    void pathsOutsideTheFolder()
    {
        QVERIFY(!SafePath::IsBelow(ShowsPath(), mOutside + "/victim.kvt"));
        QVERIFY(!SafePath::IsBelow(ShowsPath(), QDir::tempPath()));
        QVERIFY(SafePath::IsBelow(ShowsPath(), ShowsPath()));
    }

    void kindsAndLists()
    {
        QCOMPARE(SafePath::KindOf(mRoot + "/A/in.kvt"), SafePath::E_Kind::File);
        QCOMPARE(SafePath::KindOf(mRoot + "/A"), SafePath::E_Kind::Folder);
        // The link itself is judged and not its target; otherwise this one, whose target does not
        // exist, would count as Missing.
        QCOMPARE(SafePath::KindOf(mRoot + "/dang.kvt"), SafePath::E_Kind::Link);
        QCOMPARE(SafePath::KindOf(mRoot + "/fifo.kvt"), SafePath::E_Kind::Special);
        QCOMPARE(SafePath::KindOf(mRoot + "/none.kvt"), SafePath::E_Kind::Missing);
        QVERIFY(Write(mRoot + "/.hidden.kvt"));
        QVERIFY(QDir().mkpath(mRoot + "/.hidden"));
        // The links out and alias lead to folders but are not listed, and neither is .hidden.
        QCOMPARE(SafePath::Folders(mRoot), QStringList{"A"});
        // The root does hold dang.kvt, fifo.kvt and .hidden.kvt, but a link, a FIFO and a hidden
        // file are all left out.
        QCOMPARE(SafePath::Files(mRoot), QStringList());
        QCOMPARE(SafePath::Files(mRoot + "/A"), QStringList{"in.kvt"});
    }

    // A FIFO is refused at once, though no writer ever opens it; a link is
    // not followed; a regular file reads.
    void openingForReading()
    {
        // One QFile serves all the calls, so a refusal must leave it fit for the next attempt.
        QFile file;
        QString why;
        QVERIFY(!SafePath::OpenForReading(file, mRoot + "/fifo.kvt", &why));
        QVERIFY2(why.contains("not a regular file"), qPrintable(why));
        QVERIFY(!SafePath::OpenForReading(file, mRoot + "/A/in-link.kvt", &why));
        QVERIFY2(why.contains("symbolic link"), qPrintable(why));
        QVERIFY(!SafePath::OpenForReading(file, mRoot + "/A", &why));
        QVERIFY(!SafePath::OpenForReading(file, mRoot + "/none.kvt", &why));
        QVERIFY(SafePath::OpenForReading(file, mRoot + "/A/in.kvt", &why));
        // Getting the whole text shows that the file is handed over open and at its beginning,
        // with nothing read from it by the checks.
        QCOMPARE(file.readAll(), QByteArray("show"));
    }
};

TESSRA_TEST_MAIN(SafePathTest)
#include "tst_safepath.moc"
