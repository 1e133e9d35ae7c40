/*
 * Plays the same calls into two writers and compares the files byte for byte. A case is a function
 * that takes a ShowWriter: WrittenByQSettings runs it on a real settings file, WrittenInOnePass on
 * a ShowFileWriter that writes to memory. Both set the end marker after the case's own calls,
 * because it holds the length of the finished file, its own digits included. ShowFileCheck then
 * judges the one-pass bytes by that marker.
 */
#include "ShowFileCheck.h"
#include "ShowFileWriter.h"
#include "TestMain.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointF>
#include <QRect>
#include <QSettings>
#include <QtTest>

#include <functional>

namespace
{
using T_Writes = std::function<void(ShowWriter&)>;

// Taken from ShowFileCheck, whose IsWholeData judges the result; in the file they read as the
// section [ZZ_FileEnd] and its key Size.
const QString cEndGroup = QLatin1String(ShowFileCheck::cEndGroup);
const QString cEndKey = QLatin1String(ShowFileCheck::cEndKey);

// A file that cannot be opened reads as empty, which then shows up as a difference in the
// comparison.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file as the show was written before the one-pass writer: the
// components' calls on QSettings, synced, then the end marker in two passes
// ("0" first, then the length that file gives).
QByteArray WrittenByQSettings(const T_Writes& writes)
{
    const QString path = QDir::tempPath() + QStringLiteral("/qsettings.kvt");
    // QSettings loads a file that exists and merges new keys into it, so the previous case's keys
    // would turn up in this one.
    QFile::remove(path);
    {
        QSettings show(path, QSettings::IniFormat);
        SettingsShowWriter writer(show);
        writes(writer);
        show.sync();
        const QString endKey = cEndGroup + QLatin1Char('/') + cEndKey;
        // The size is read from the disk, so the marker must be there first, with one digit. If
        // that file has 99 bytes, 98 are not digits of the number, and the final marker has to say
        // 101: 98 and its own three digits.
        show.setValue(endKey, QStringLiteral("0"));
        show.sync();
        show.setValue(endKey, QString::number(ShowFileWriter::EndMarkerSize(QFileInfo(path).size())));
        show.sync();
    }
    return ReadAll(path);
}

QByteArray WrittenInOnePass(const T_Writes& writes, qint64* announced = nullptr)
{
    ShowFileWriter show;
    writes(show);
    show.SetEndMarker(cEndGroup, cEndKey);
    if (announced)
        *announced = show.Size();
    // The size is asked for before anything is written, so the caller can compare the announced
    // length with the bytes that really came out.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The text returned for a failed write matches no show file, so the comparison fails instead
    // of passing on a partial result.
    return show.WriteTo(buffer) ? bytes : QByteArray("write failed");
}

// Every kind of value the components write, and the texts an operator can
// type into names and messages.
QList<QPair<QString, T_Writes>> Cases()
{
    // The value is captured by copy, since the returned function runs after Cases() has ended.
    const auto value = [](const QVariant& v) {
        return [v](ShowWriter& w) {
            w.beginGroup(QStringLiteral("Memory3"));
            w.setValue(QStringLiteral("Name"), v);
            w.endGroup();
        };
    };
    QList<QPair<QString, T_Writes>> cases;
    const auto add = [&cases](const char* name, const T_Writes& writes) { cases.append({QString::fromLatin1(name), writes}); };
    add("plain text", value(QStringLiteral("Front wash")));
    add("empty text", value(QString()));
    add("text with = ; , and quotes", value(QStringLiteral("a=b; c, \"d\"")));
    // A single backslash at the end of a line would join the next line to the value, so the last
    // one has to be doubled.
    add("text with backslashes", value(QStringLiteral("back\\side\\")));
    // QSettings trims blanks around an unquoted value; only quotes keep them.
    add("leading and trailing blanks", value(QStringLiteral("  blank  ")));
    add("a trailing blank only", value(QStringLiteral("end ")));
    // The two QChars are a surrogate pair that makes one character, U+1F600.
    add("non-ASCII", value(QStringLiteral("Bühne – Licht € ") + QChar(0xD83D) + QChar(0xDE00)));
    // A \x escape reads on through any hex digits after it. QSettings therefore escapes those
    // digits too: é1aF becomes \xe9\x31\x61\x46.
    add("non-ASCII before hex digits", value(QStringLiteral("é1aF zé9")));
    add("newlines and controls", value(QStringLiteral("one\ntwo\r\tthree\a\b\f\v") + QChar(0x1F) + QStringLiteral("x")));
    // NUL is written as \0, and the hex digits 1 and b after it are escaped for the same reason.
    add("a NUL character", value(QStringLiteral("a") + QChar(0) + QStringLiteral("1b")));
    // QSettings marks typed values with @, so a text that begins with one gets a second:
    // @@Invalid() is text, @Invalid() an invalid value.
    add("a leading @", value(QStringLiteral("@Invalid()")));
    add("DEL", value(QStringLiteral("a") + QChar(0x7F) + QStringLiteral("b")));
    add("integers", [](ShowWriter& w) {
        // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
        // applied.
        w.setValue(QStringLiteral("Int"), -2147483647 - 1);
        w.setValue(QStringLiteral("UInt"), 4294967295u);
        w.setValue(QStringLiteral("Long"), qlonglong(-9223372036854775807LL));
        w.setValue(QStringLiteral("ULong"), qulonglong(18446744073709551615ULL));
        w.setValue(QStringLiteral("Zero"), 0);
    });
    add("booleans and floating point", [](ShowWriter& w) {
        w.setValue(QStringLiteral("Yes"), true);
        w.setValue(QStringLiteral("No"), false);
        w.setValue(QStringLiteral("Double"), 0.1);
        w.setValue(QStringLiteral("Big"), 1e300);
        w.setValue(QStringLiteral("Float"), 2.5f);
    });
    add("text lists", [](ShowWriter& w) {
        // An empty list is written as @Invalid(), which keeps it apart from a list holding one
        // empty text.
        w.setValue(QStringLiteral("Empty"), QStringList());
        w.setValue(QStringLiteral("One"), QStringList{QStringLiteral("only")});
        w.setValue(QStringLiteral("OneEmpty"), QStringList{QString()});
        w.setValue(QStringLiteral("Many"), QStringList{QStringLiteral("a,b"), QStringLiteral(" c"), QStringLiteral("@d"),
                                                        QStringLiteral("é")});
    });
    add("value lists", [](ShowWriter& w) {
        // A value list with exactly one entry is streamed as @Variant instead of being written
        // with commas, since a lone 7 would not read back as a list.
        w.setValue(QStringLiteral("One"), QVariantList{7});
        w.setValue(QStringLiteral("Two"), QVariantList{7, QStringLiteral("x;y")});
        w.setValue(QStringLiteral("None"), QVariantList());
    });
    // The literal is split because \xff would take the following a as another hex digit. The
    // length is given because the first byte is NUL, where a C string would end.
    add("bytes", value(QByteArray("\x00\x01\x7f\x80\xff" "a=1\"\\", 10)));
    add("geometry", [](ShowWriter& w) {
        // QPoint, QRect and QSize have a short text form, such as @Point(-3 40); QPointF has none
        // and is streamed.
        w.setValue(QStringLiteral("Point"), QPoint(-3, 40));
        w.setValue(QStringLiteral("PointF"), QPointF(50.0, 12.5));
        w.setValue(QStringLiteral("Rect"), QRect(1, 2, 3, 4));
        w.setValue(QStringLiteral("Size"), QSize(800, 480));
    });
    add("streamed values", [](ShowWriter& w) {
        w.setValue(QStringLiteral("Colour"), QColor(255, 128, 0));
        w.setValue(QStringLiteral("Time"), QTime(21, 35, 7));
        w.setValue(QStringLiteral("Date"), QDate(2026, 12, 17));
        w.setValue(QStringLiteral("DateTime"), QDateTime(QDate(2026, 12, 17), QTime(1, 2, 3), Qt::UTC));
        w.setValue(QStringLiteral("Invalid"), QVariant());
    });
    add("key names", [](ShowWriter& w) {
        // On Unix QSettings sorts keys as text: Channel10_Level comes before Channel1_Level, as 0
        // sorts before the underscore, and B before a.
        w.setValue(QStringLiteral("Channel10_Level"), 1);
        w.setValue(QStringLiteral("Channel2_Level"), 2);
        w.setValue(QStringLiteral("Channel1_attr_val_Gobo Rotation"), 3);
        w.setValue(QStringLiteral("Channel1_Level"), 4);
        w.setValue(QStringLiteral("a"), 5);
        w.setValue(QStringLiteral("B"), 6);
        // Key names are escaped with percent signs, unlike values: ü becomes %FC, and Ω below
        // becomes %U03A9.
        w.setValue(QStringLiteral("Tür%=;#[x]"), 7);
        w.setValue(QStringLiteral("Ω"), 8);
        // Doubled and trailing slashes are dropped, so this is the key b\c in section [a].
        w.setValue(QStringLiteral("a/b//c/"), 9);
    });
    add("groups in QSettings' order", [](ShowWriter& w) {
        // As text, Memory10 sorts before Memory2, and lower comes after all the capitals. Version
        // is set last but belongs to [General], which is written first.
        for (const char* group : {"Triggers", "Memory10", "Memory2-Cue0", "Memory2", "LiveScene", "lower", "Patch"}) {
            w.beginGroup(QString::fromLatin1(group));
            w.setValue(QStringLiteral("Name"), QString::fromLatin1(group));
            w.endGroup();
        }
        w.setValue(QStringLiteral("Version"), QStringLiteral("v12858"));
    });
    add("nested and odd groups", [](ShowWriter& w) {
        w.beginGroup(QStringLiteral("Outer"));
        // One beginGroup with a slash is undone by one endGroup, so the next Key lands directly in
        // Outer.
        w.beginGroup(QStringLiteral("Inner/Deeper"));
        w.setValue(QStringLiteral("Key"), 1);
        w.endGroup();
        w.setValue(QStringLiteral("Key"), 2);
        w.endGroup();
        // A group of this name is written as [%General], because [General] holds the keys without
        // a group.
        w.beginGroup(QStringLiteral("General"));
        w.setValue(QStringLiteral("Key"), 3);
        w.endGroup();
        w.beginGroup(QStringLiteral("/Sp ace/"));
        w.setValue(QStringLiteral("Key"), 4);
        w.endGroup();
        // A group without keys leaves no section in the file.
        w.beginGroup(QStringLiteral("Empty"));
        w.endGroup();
        w.setValue(QStringLiteral("Version"), QStringLiteral("v12858"));
    });
    add("a key set twice", [](ShowWriter& w) {
        w.beginGroup(QStringLiteral("Patch"));
        w.setValue(QStringLiteral("NumPatchItems"), 1);
        w.setValue(QStringLiteral("Item0_Make"), QStringLiteral("old"));
        w.setValue(QStringLiteral("NumPatchItems"), 2);
        w.endGroup();
        // The full path from the top level names the same key as the group did above, so this
        // value replaces the old one.
        w.setValue(QStringLiteral("Patch/Item0_Make"), QStringLiteral("new"));
    });
    add("removed keys and groups", [](ShowWriter& w) {
        w.beginGroup(QStringLiteral("TriggersOld"));
        w.setValue(QStringLiteral("Count"), 1);
        w.setValue(QStringLiteral("Sub/Key"), 1);
        w.endGroup();
        // The same name is now a key and a group; the later remove has to take both.
        w.setValue(QStringLiteral("TriggersOld"), 1);
        w.setValue(QStringLiteral("Kept"), 1);
        w.beginGroup(QStringLiteral("Triggers"));
        w.setValue(QStringLiteral("PanicDmx"), QByteArray(4, '\0'));
        w.setValue(QStringLiteral("PanicDmxMore"), 1);
        w.setValue(QStringLiteral("PanicDmx/Below"), 1);
        // Takes the key and what lies below it, but not PanicDmxMore, which only shares the
        // beginning of the name.
        w.remove(QStringLiteral("PanicDmx"));
        w.endGroup();
        w.remove(QStringLiteral("TriggersOld"));
        w.beginGroup(QStringLiteral("Gone"));
        w.setValue(QStringLiteral("Key"), 1);
        // An empty name inside a group removes everything in that group.
        w.remove(QString());
        w.endGroup();
    });
    add("an end marker set by a component", [](ShowWriter& w) {
        // The end marker later replaces this Size with the real length, while Other stays in the
        // section.
        w.setValue(QStringLiteral("ZZ_FileEnd/Size"), 5);
        w.setValue(QStringLiteral("ZZ_FileEnd/Other"), 5);
    });
    // Longer than the blocks the writer keeps its lines in, escaped to
    // several times its length, after a line that filled most of one.
    add("a value longer than a block", [](ShowWriter& w) {
        w.setValue(QStringLiteral("Filler"), QString(1000 * 1000, QLatin1Char('f')));
        QString text;
        for (int i = 0; i < 300 * 1000; ++i)
            text += QStringLiteral("é=1\n");
        w.setValue(QStringLiteral("Long"), text);
        // Set after the long value, yet sorted before both others in the file.
        w.setValue(QStringLiteral("After"), 1);
    });
    // The test still adds the version and the end marker, so the file is not empty.
    add("nothing", [](ShowWriter&) {});
    return cases;
}
} // namespace

// The one-pass show file writer against QSettings, which wrote the show file
// before it and still reads it: for every kind of value, key and group the
// components write, the same bytes, and an end marker that holds the file's
// length.
class ShowFileWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void writesWhatQSettingsWrites_data()
    {
        // The row carries only a position, and the test calls Cases() again to get the function,
        // so the list must come out in the same order on every call.
        QTest::addColumn<int>("index");
        const auto cases = Cases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(qPrintable(cases.at(i).first)) << i;
    }

    void writesWhatQSettingsWrites()
    {
        QFETCH(int, index);
        const T_Writes part = Cases().at(index).second;
        // The import check wants a version to judge the marker by.
        const T_Writes writes = [part](ShowWriter& w) {
            // The case has to close its groups, or the version would land inside the one left
            // open. Cases that set this version themselves end up with the same value.
            part(w);
            w.setValue(QStringLiteral("Version"), QStringLiteral("v12858"));
        };
        // No file has this length, so a size that was never filled in cannot pass.
        qint64 announced = -1;
        const QByteArray ours = WrittenInOnePass(writes, &announced);
        const QByteArray theirs = WrittenByQSettings(writes);
        QCOMPARE(ours, theirs);
        QCOMPARE(announced, qint64(ours.size()));
        QString why;
        QVERIFY2(ShowFileCheck::IsWholeData(ours, &why), qPrintable(why));
    }

    // Each length around a power of ten: the marker's own digits counted.
    void endMarkerAroundPowersOfTen()
    {
        // All but the padding and the number takes 50 bytes. Padding 47 gives 97 and two digits,
        // 99. Padding 48 gives 98, where two digits would make 100, which needs three, so the
        // marker says 101. Padding 947 jumps from 999 to 1001 in the same way.
        for (int padding = 0; padding < 1100; ++padding) {
            const T_Writes writes = [padding](ShowWriter& w) {
                w.setValue(QStringLiteral("Version"), QStringLiteral("v12858"));
                w.setValue(QStringLiteral("Pad"), QString(padding, QLatin1Char('p')));
            };
            const QByteArray ours = WrittenInOnePass(writes);
            QString why;
            QVERIFY2(ShowFileCheck::IsWholeData(ours, &why), qPrintable(QString::number(padding) + why));
            QVERIFY(ours.endsWith("\n[ZZ_FileEnd]\nSize=" + QByteArray::number(ours.size()) + "\n"));
        }
    }

    // A device that takes less than all of the file fails the write.
    void aShortWriteFails()
    {
        ShowFileWriter show;
        show.setValue(QStringLiteral("Version"), QStringLiteral("v12858"));
        show.SetEndMarker(cEndGroup, cEndKey);
        QFile readOnly(QDir::tempPath() + QStringLiteral("/read-only.kvt"));
        // Opening for writing creates the file, since opening for reading alone would fail if it
        // did not exist. Reopened read-only, it accepts no bytes.
        QVERIFY(readOnly.open(QIODevice::WriteOnly));
        readOnly.close();
        QVERIFY(readOnly.open(QIODevice::ReadOnly));
        QString why;
        QVERIFY(!show.WriteTo(readOnly, &why));
        QVERIFY(!why.isEmpty());
    }
};

TESSRA_TEST_MAIN(ShowFileWriterTest)
#include "tst_showfilewriter.moc"
