#include "ShowFileSections.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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

    // A folder never used before: QSettings keeps what it parsed by the
    // file's name, and a file of the same size written within one time step
    // would read as the one parsed before it.
    QString FreshFolder(const QString& stem = QStringLiteral("split"))
    {
        const QString folder = Path(QStringLiteral("%1-%2").arg(stem).arg(++mFolders));
        QDir().mkpath(folder);
        return folder;
    }

    // Splits a copy of text in folder and checks it against the whole file
    // read by QSettings: the number of parts it was split into, -1 when it
    // was not split (*failure says why), -2 when a part reads otherwise
    // (*failure says how).
    int SplitAndCompare(const QByteArray& text, QString* failure, const QString& folder)
    {
        const QString whole = folder + QStringLiteral("/whole.kvt");
        const QString copy = folder + QStringLiteral("/load.kvt");
        Write(whole, text);
        Write(copy, text);
        QStringList parts;
        if (!ShowFileSections::Split(copy, PartOf, &parts, failure)) {
            *failure = QStringLiteral("not split: ") + *failure;
            return -1;
        }
        QStringList files = parts;
        files << copy;
        // Nothing but the parts and the rest is left.
        QStringList expected{QStringLiteral("load.kvt"), QStringLiteral("whole.kvt")};
        for (const QString& part : qAsConst(parts))
            expected << QFileInfo(part).fileName();
        expected.sort();
        if (FilesIn(folder) != expected) {
            *failure = QStringLiteral("files: ") + FilesIn(folder).join(' ');
            return -2;
        }

        // Read the same way from both: a key QSettings lists but cannot
        // look up (an empty name in a group) reads as nothing in both.
        const auto read = [](QSettings& file) {
            QMap<QString, QVariant> values;
            for (const QString& key : file.allKeys()) {
                const bool named = !key.split(QLatin1Char('/'), Qt::SkipEmptyParts).isEmpty();
                values.insert(key, named ? file.value(key) : QVariant(QStringLiteral("(no name)")));
            }
            return values;
        };
        QSettings reference(whole, QSettings::IniFormat);
        const QMap<QString, QVariant> keys = read(reference);
        int keysRead = 0;
        QSet<int> numbersSeen;
        for (int f = 0; f < files.size(); ++f) {
            QSettings file(files.at(f), QSettings::IniFormat);
            const QMap<QString, QVariant> own = read(file);
            keysRead += own.size();
            for (auto it = own.begin(); it != own.end(); ++it) {
                const QString& key = it.key();
                if (!keys.contains(key) || keys.value(key) != it.value()) {
                    *failure = QStringLiteral("%1: %2 reads %3, the whole file %4")
                                   .arg(QFileInfo(files.at(f)).fileName(), key, it.value().toString(),
                                        keys.contains(key) ? keys.value(key).toString() : QStringLiteral("nothing"));
                    return -2;
                }
                const bool inPart = f < parts.size();
                const int number = key.contains(QLatin1Char('/')) ? PartOf(key.section(QLatin1Char('/'), 0, 0)) : -1;
                if (inPart != (number >= 0)) {
                    *failure = key + QStringLiteral(" in ") + QFileInfo(files.at(f)).fileName();
                    return -2;
                }
            }
            // One number's groups in one part only.
            if (f < parts.size()) {
                QSet<int> numbers;
                for (const QString& group : file.childGroups())
                    numbers.insert(PartOf(group));
                if (numbers.intersects(numbersSeen)) {
                    *failure = QStringLiteral("a number in two parts");
                    return -2;
                }
                numbersSeen += numbers;
            }
        }
        // Every key of the whole file once.
        if (keysRead != keys.size()) {
            *failure =
                QStringLiteral("%1 keys read from the files, %2 from the whole file").arg(keysRead).arg(keys.size());
            return -2;
        }
        return parts.size();
    }

    int SplitAndCompare(const QByteArray& text)
    {
        QString failure;
        const int parts = SplitAndCompare(text, &failure, FreshFolder());
        if (parts < 0)
            qWarning("%s", qPrintable(failure));
        return parts;
    }

    // A text as a C string, every byte that is not plain shown escaped.
    static QString Shown(const QByteArray& text)
    {
        QString shown;
        for (const char c : text) {
            if (c == '\\')
                shown += QStringLiteral("\\\\");
            else if (c >= 0x20 && c < 0x7f)
                shown += QLatin1Char(c);
            else
                shown += QStringLiteral("\\x%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0'));
        }
        return shown;
    }

    // A random show-like text: sections of memories, cues and others (some
    // escaped, spaced, repeated or without their bracket), keys whose values
    // hold quotes, backslashes, ";", "=", "[", "%" and line ends of every
    // kind (LF, CR, CR LF, LF CR, none at the end), comments and blank lines.
    static QByteArray RandomText(QRandomGenerator& random)
    {
        const auto pick = [&random](const QList<QByteArray>& from) { return from.at(random.bounded(from.size())); };
        const QList<QByteArray> ends{"\n", "\n", "\r", "\r\n", "\n\r", "\r\r", "\n\n"};
        const QList<QByteArray> pieces{"a",   "b c",   "\\",   "\\\\", "\"",      ";",        "=",
                                       "[",   "]",     "%",    "%2",   ",",       " ",        "\t",
                                       "\\n", "\\x41", "\\\"", "\\;",  "Memory3", "[Memory4]"};
        const QList<QByteArray> keys{"a", "Name", "NumScenes", "Note", "x y"};
        QByteArray text;
        const int lines = 1 + random.bounded(14);
        // Most files begin with a section: top-level keys that could name a
        // group make the file read whole.
        const bool topLevel = random.bounded(4) == 0;
        for (int l = 0; l < lines; ++l) {
            if (random.bounded(8) == 0)
                text += pick({" ", "\t", "  "});
            const int kind = l == 0 && !topLevel ? 0 : random.bounded(10);
            if (kind < 3) {
                const QList<QByteArray> sections{"Memory1",   "Memory2",   "Memory2-Cue0", "Memory12-Cue3", "Memory300",
                                                 "Patch",     "LiveScene", "General",      "%General",      "Memory%32",
                                                 " Memory5 ", "memory1",   "Memory05"};
                text += '[' + pick(sections) + (random.bounded(12) == 0 ? "" : "]");
            } else if (kind < 4) {
                text += ';' + pick(pieces) + pick(pieces);
            } else if (kind < 5) {
                // A blank line.
            } else {
                text += random.bounded(10) == 0 ? pick({"%41", "k%2Fl", "a\\b"}) : pick(keys);
                text += pick({"=", " = ", "="});
                const bool quoted = random.bounded(4) == 0;
                if (quoted)
                    text += '"';
                const int length = random.bounded(5);
                for (int i = 0; i < length; ++i)
                    text += random.bounded(6) == 0 ? pick(ends) : pick(pieces);
                if (quoted && random.bounded(8) != 0)
                    text += '"';
                // A value that continues over its line end.
                if (random.bounded(4) == 0)
                    text += '\\';
            }
            if (l + 1 < lines || random.bounded(3) != 0)
                text += pick(ends);
        }
        return text;
    }

    int mFolders = 0;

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
        // A backslash takes the line end after it; the line ends at the next
        // one, which must not pair with it in the part (CR LF, LF CR).
        QTest::newRow("a backslash and CR, then CR")
            << QByteArray("[Memory2]\nNote=a\\\r\rNumScenes=3\n[Patch]\nx=1\n") << 1;
        QTest::newRow("a backslash and LF, then LF")
            << QByteArray("[Memory2]\nNote=a\\\n\nNumScenes=3\n[Patch]\ny=2\n") << 1;
        QTest::newRow("a backslash and CR at the end of the file")
            << QByteArray("[Memory2]\nNumScenes=3\n[Patch]\nNote=a\\\r") << 1;
        QTest::newRow("a backslash and CR before a comment")
            << QByteArray("[Memory2]\nNote=a\\\r;c\nNumScenes=3\n") << 1;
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
        QTest::newRow("a backslash as the last byte") << QByteArray("[Memory5]\nName=a\n[Patch]\nx=1\\");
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

    // Parts are named after the file in its own folder, whatever the
    // folder's name holds: "%1" and its like are no placeholders there.
    void splitInAFolderNamedWithPercents()
    {
        const QString folder = FreshFolder(QStringLiteral("temp %1 %2 %3 %%"));
        QByteArray text("Version=1\n[Memory1]\nName=one\n[Patch]\na=1\n");
        for (int m = 2; m < 200; ++m)
            text += QStringLiteral("[Memory%1]\nName=%2\n").arg(m).arg(QString(4000, QLatin1Char('x'))).toLatin1();
        QString failure;
        const int parts = SplitAndCompare(text, &failure, folder);
        QVERIFY2(parts >= 2, qPrintable(failure));
        const QStringList files = FilesIn(folder);
        QCOMPARE(files.size(), parts + 2);
        for (const QString& file : files)
            QVERIFY2(file == QLatin1String("whole.kvt") || file.startsWith(QLatin1String("load.kvt")),
                     qPrintable(file));
    }

    // A few thousand random texts of everything QSettings reads in its own
    // way: split, every part and the rest read key for key as the whole
    // file reads; not split, the file is as it was. Seeded: the same texts
    // every run.
    void randomTextsReadAsQSettingsReadsThem()
    {
        QRandomGenerator random(104);
        const int cTexts = 3000;
        int split = 0;
        int whole = 0;
        for (int t = 0; t < cTexts; ++t) {
            const QByteArray text = RandomText(random);
            const QString folder = FreshFolder(QStringLiteral("random"));
            QString failure;
            const int parts = SplitAndCompare(text, &failure, folder);
            QVERIFY2(parts != -2, qPrintable(QStringLiteral("text %1 \"%2\": %3").arg(t).arg(Shown(text), failure)));
            if (parts < 0) {
                ++whole;
                QCOMPARE(Read(folder + QStringLiteral("/load.kvt")), text);
                QCOMPARE(FilesIn(folder), (QStringList{QStringLiteral("load.kvt"), QStringLiteral("whole.kvt")}));
            } else if (parts > 0) {
                ++split;
            }
            QDir(folder).removeRecursively();
        }
        // Most of them hold a memory and split.
        QVERIFY2(split > cTexts / 2, qPrintable(QStringLiteral("%1 split, %2 read whole").arg(split).arg(whole)));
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
