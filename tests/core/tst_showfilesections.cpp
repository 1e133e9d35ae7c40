#include "ShowFileSections.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

// A show file split into parts reads, part by part, exactly as the whole file
// reads with QSettings: every key in one file only, with the value the whole
// file gives it. Whatever could read otherwise leaves the file whole.
class ShowFileSectionsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir mFolder;

    QString Path(const QString& name) const { return mFolder.path() + QLatin1Char('/') + name; }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void Write(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(text), qint64(text.size()));
    }

    // Sections named "Memory<n>..." go to part n (the number before a "-");
    // the rest stays.
    static int PartOf(const QString& section)
    {
        if (!section.startsWith(QLatin1String("Memory")))
            return -1;
        const uint number = section.mid(6, section.indexOf(QLatin1Char('-')) - 6).toUInt();
        return number < 300 ? int(number) : -1;
    }

    static QStringList FilesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

    // Splits a copy of text and checks it against the whole file read by
    // QSettings; the number of parts it was split into.
    int SplitAndCompare(const QByteArray& text)
    {
        const QString whole = Path("whole.kvt");
        const QString folder = Path("split");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString copy = folder + QStringLiteral("/load.kvt");
        Write(whole, text);
        Write(copy, text);
        QStringList parts;
        QString why;
        if (!ShowFileSections::Split(copy, PartOf, &parts, &why)) {
            qWarning("not split: %s", qPrintable(why));
            return -1;
        }
        QStringList files = parts;
        files << copy;
        // Nothing but the parts and the rest is left.
        QStringList expected{QStringLiteral("load.kvt")};
        for (const QString& part : qAsConst(parts))
            expected << QFileInfo(part).fileName();
        expected.sort();
        if (FilesIn(folder) != expected) {
            qWarning("files: %s", qPrintable(FilesIn(folder).join(' ')));
            return -2;
        }

        QSettings reference(whole, QSettings::IniFormat);
        const QStringList keys = reference.allKeys();
        int read = 0;
        QSet<int> numbersSeen;
        for (int f = 0; f < files.size(); ++f) {
            QSettings file(files.at(f), QSettings::IniFormat);
            const QStringList own = file.allKeys();
            read += own.size();
            for (const QString& key : own) {
                if (!reference.contains(key) || reference.value(key) != file.value(key)) {
                    qWarning("%s: %s reads %s, the whole file %s", qPrintable(QFileInfo(files.at(f)).fileName()),
                             qPrintable(key), qPrintable(file.value(key).toString()),
                             qPrintable(reference.value(key).toString()));
                    return -3;
                }
                const bool inPart = f < parts.size();
                const int number = key.contains(QLatin1Char('/')) ? PartOf(key.section(QLatin1Char('/'), 0, 0)) : -1;
                if (inPart != (number >= 0)) {
                    qWarning("%s in %s", qPrintable(key), qPrintable(QFileInfo(files.at(f)).fileName()));
                    return -4;
                }
            }
            // One number's groups in one part only.
            if (f < parts.size()) {
                QSet<int> numbers;
                for (const QString& group : file.childGroups())
                    numbers.insert(PartOf(group));
                if (numbers.intersects(numbersSeen)) {
                    qWarning("a number in two parts");
                    return -5;
                }
                numbersSeen += numbers;
            }
        }
        // Every key of the whole file once.
        if (read != keys.size()) {
            qWarning("%d keys read from the files, %d from the whole file", read, int(keys.size()));
            return -6;
        }
        return parts.size();
    }

private slots:
    // What the console writes, in its several value kinds, with the memories'
    // sections among the others: the memories go to parts of about
    // cPartBytes, a few memories each.
    void writtenShowSplitsIntoParts()
    {
        const QString source = Path("written.kvt");
        QFile::remove(source);
        {
            QSettings show(source, QSettings::IniFormat);
            show.setValue("Version", "v12858");
            show.setValue("FlashLevel", 65535);
            show.setValue("LiveScene/Channel1_Level", 255);
            show.setValue("Patch/Fixture0_Name", "Spot, left \"front\"; =1");
            show.setValue("Patch/Addresses", QStringList{"1", "17", "33"});
            for (int m = 1; m <= 150; ++m) {
                const QString memory = QStringLiteral("Memory%1").arg(m);
                show.setValue(memory + "/Name", QStringLiteral("Scene %1, é中\n[Memory%2]").arg(m).arg(m + 1));
                show.setValue(memory + "/NumScenes", 4);
                for (int c = 0; c < 4; ++c) {
                    const QString cue = QStringLiteral("%1-Cue%2/").arg(memory).arg(c);
                    for (int ch = 1; ch <= 48; ++ch)
                        show.setValue(cue + QStringLiteral("Channel%1_Level").arg(ch), (m * ch + c) % 256);
                    show.setValue(cue + "Snapshot", QByteArray(512, char(m)));
                }
            }
            show.setValue("Triggers/Trigger0_Memory", 7);
            show.setValue("Zend/Marker", 1);
        }
        const QByteArray text = Read(source);
        QVERIFY2(text.size() > 2 * ShowFileSections::cPartBytes, qPrintable(QString::number(text.size())));
        const int parts = SplitAndCompare(text);
        QVERIFY2(parts >= 2, qPrintable(QString::number(parts)));
        QVERIFY(parts < 150);
    }

    // Files not written by the console, but read by QSettings all the same:
    // split, they read the same.
    void readAsQSettingsReadsThem_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("parts");
        QTest::newRow("a quoted value over lines holding a section")
            << QByteArray("Version=1\n[Patch]\nName=\"a\n[Memory9]\nx=2\n\"\n[Memory1]\nName=one\n") << 1;
        QTest::newRow("a line continued into a section's place")
            << QByteArray("[Memory2]\nName=abc\\\n[Memory9]\nx=1\n[Patch]\ny=3\n") << 1;
        QTest::newRow("comments")
            << QByteArray("; [Memory7]\n[Patch]\na=1 ;[Memory7]\n  ;x=2\n[Memory3]\nName=\"a;b\" ; c\n") << 1;
        QTest::newRow("a section again further down, the later value wins")
            << QByteArray("[Memory5]\na=1\nb=1\n[Patch]\nc=1\n[Memory5]\na=2\n[Memory5-Cue0]\nd=1\n[Memory5]\nb=3\n") << 1;
        QTest::newRow("the top level again, in any case")
            << QByteArray("top=1\n[Memory4]\na=1\n[General]\nb=2\n[Memory4]\nc=3\n[gEnErAl]\nd=4\n") << 1;
        QTest::newRow("%General is a group")
            << QByteArray("[%General]\na=1\n[Memory1]\nb=2\n") << 1;
        QTest::newRow("a section without its bracket")
            << QByteArray("[Memory6\nx=1\n[Patch]\ny=2\n") << 1;
        QTest::newRow("an escaped name meets its plain twin")
            << QByteArray("[Memory5]\na=1\n[Memory%35]\na=2\n[%4Demory%U0036]\nb=3\n") << 1;
        QTest::newRow("line ends of both kinds")
            << QByteArray("Version=1\r\n[Memory1]\r\nName=a\r\n[Patch]\r\nb=\"x\r\ny\"\r\n[Memory2]\rc=1\r") << 1;
        QTest::newRow("one number, two spellings; live numbers stay; not a number")
            << QByteArray("[Memory05]\na=1\n[Memory5-Cue0]\nb=1\n[Memory300]\nc=1\n[Memoryx]\nd=1\n[memory5]\ne=1\n") << 1;
        QTest::newRow("no memories")
            << QByteArray("Version=1\n[Patch]\na=1\n") << 0;
        QTest::newRow("spaces around names and keys")
            << QByteArray("  [ Memory8 ]  \n  a = 1 \n\t[Patch]\n b=2\n") << 1;
    }

    void readAsQSettingsReadsThem()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, parts);
        QCOMPARE(SplitAndCompare(text), parts);
    }

    // What a part could read otherwise stays in the file, untouched.
    void whatCouldReadOtherwiseStaysWhole_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf[Memory1]\nName=a\n");
        QTest::newRow("a top-level key into a memory") << QByteArray("Memory5\\Name=x\n[Memory5]\nb=1\n");
        QTest::newRow("after [General], escaped") << QByteArray("[Memory5]\nb=1\n[General]\nMemory5%2FName=x\n");
        QTest::newRow("a slash in a section") << QByteArray("[Memory5\\Cue]\na=1\n[Memory5]\nb=1\n");
        QTest::newRow("an escaped slash in a section") << QByteArray("[Memory%2F5]\na=1\n[Memory5]\nb=1\n");
        QTest::newRow("an escape written otherwise") << QByteArray("[Memory%G5]\na=1\n[Memory5]\nb=1\n");
        QTest::newRow("a quote left open") << QByteArray("[Memory5]\nName=\"abc\n[Patch]\nx=1\n");
    }

    void whatCouldReadOtherwiseStaysWhole()
    {
        QFETCH(QByteArray, text);
        const QString folder = Path("whole");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString copy = folder + QStringLiteral("/load.kvt");
        Write(copy, text);
        QStringList parts{QStringLiteral("stale")};
        QString why;
        QVERIFY(!ShowFileSections::Split(copy, PartOf, &parts, &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(parts.isEmpty());
        QCOMPARE(Read(copy), text);
        QCOMPARE(FilesIn(folder), QStringList{QStringLiteral("load.kvt")});
    }

    // A part that cannot be written leaves the file whole and no part behind.
    void aFailedWriteLeavesTheFileWhole()
    {
        const QString folder = Path("full");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString copy = folder + QStringLiteral("/load.kvt");
        const QByteArray text("[Memory1]\na=1\n[Memory2]\nb=2\n");
        Write(copy, text);
        // The rest's staged file is in the way, as a folder.
        QVERIFY(QDir().mkpath(copy + QStringLiteral(".rest")));
        QStringList parts;
        QVERIFY(!ShowFileSections::Split(copy, PartOf, &parts));
        QVERIFY(parts.isEmpty());
        QCOMPARE(Read(copy), text);
        QCOMPARE(FilesIn(folder), QStringList{QStringLiteral("load.kvt")});
    }
};

TESSRA_TEST_MAIN(ShowFileSectionsTest)
#include "tst_showfilesections.moc"
