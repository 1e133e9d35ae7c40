/*
 * Builds show files, passes them through BoundedShowFile::Copy and reads the copy back with
 * QSettings, so that name lengths are judged in decoded characters and not in the bytes of the
 * file. Copy also fills a list with a note for what it cut, and the tests hold that list against
 * the values found. The last test covers the rule that decides which keys hold names.
 */
#include "BoundedShowFile.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

// The copy of a show the loader reads: names cut to what the console can
// use and lines to what a whole show holds, however QSettings wrote them
// (quoted, escaped, in several bytes a character), and nothing else changed.
class BoundedShowFileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir mFolder;

    QString Path(const QString& name) const { return mFolder.path() + QLatin1Char('/') + name; }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Names as QSettings writes them come back cut to the bound, character
    // for character, and every other value as it was.
    void namesAreCutAsTheyRead_data()
    {
        QTest::addColumn<QString>("name");
        // 40 characters past the bound of 255, so 295.
        const int over = BoundedShowFile::cMaxNameLength + 40;
        QTest::newRow("plain") << QString(over, QLatin1Char('n'));
        // 73 + 8 + 295 = 376 characters; the cut falls after 174 of the d's, past the commas that
        // make QSettings quote the value.
        QTest::newRow("with commas (quoted)")
            << QString(over / 4, QLatin1Char('a')) + QStringLiteral(", b, c, ") + QString(over, QLatin1Char('d'));
        QTest::newRow("accents (escaped)") << QString(over, QChar(0xE9));
        QTest::newRow("other scripts (escaped)") << QString(over, QChar(0x4E2D));
        // 147 quotes, then 295 backslashes: the cut falls after 108 backslashes. Both characters
        // are escaped in the file, so a cut in the middle of an escape would change what is read
        // back.
        QTest::newRow("quotes and backslashes")
            << QString(over / 2, QLatin1Char('"')) + QString(over, QLatin1Char('\\'));
        QTest::newRow("short stays") << QStringLiteral("Gala, act 1");
        QTest::newRow("exactly the bound") << QString(BoundedShowFile::cMaxNameLength, QLatin1Char('x'));
    }

    void namesAreCutAsTheyRead()
    {
        QFETCH(QString, name);
        const QString show = Path("names.kvt");
        const QString copy = Path("copy.kvt");
        {
            // QSettings would merge into the file of the previous row, so it goes first. The
            // writer's scope ends before the copy is made, because its destructor is what writes
            // the file out.
            QFile::remove(show);
            QSettings writer(show, QSettings::IniFormat);
            writer.setValue("Version", "v12858");
            writer.setValue("Memory3/Name", name);
            writer.setValue("Memory3/FadeTime", 1200);
            writer.setValue("CustomFixtures/Fixture0_Att1_Name", name);
            writer.setValue("CustomFixtures/Fixture0_Comment", name);
        }
        QStringList cuts;
        QString why;
        QVERIFY2(BoundedShowFile::Copy(show, copy, &cuts, &why), qPrintable(why));
        QSettings reader(copy, QSettings::IniFormat);
        // left() returns a shorter name whole, so the same expectation serves the rows that are
        // not cut.
        const QString kept = name.left(BoundedShowFile::cMaxNameLength);
        QCOMPARE(reader.value("Memory3/Name").toString(), kept);
        QCOMPARE(reader.value("CustomFixtures/Fixture0_Att1_Name").toString(), kept);
        // The comment holds the same long text but its key is not a name key, so it stays whole.
        QCOMPARE(reader.value("CustomFixtures/Fixture0_Comment").toString(), name);
        QCOMPARE(reader.value("Memory3/FadeTime").toInt(), 1200);
        QCOMPARE(reader.value("Version").toString(), QStringLiteral("v12858"));
        if (name.size() > BoundedShowFile::cMaxNameLength) {
            QVERIFY2(cuts.contains("Memory3/Name cut to 255 characters"), qPrintable(cuts.join('|')));
            // Two of the three long values are under name keys, hence two notes.
            QCOMPARE(cuts.size(), 2);
        } else {
            QCOMPARE(cuts, QStringList());
            // With nothing to cut, the copy is the same byte for byte.
            QCOMPARE(Read(copy), Read(show));
        }
    }

    // A line longer than any a whole show holds is kept up to the bound; the
    // lines after it read as before.
    void overlongLinesAreCut()
    {
        const QString show = Path("lines.kvt");
        const QString copy = Path("copy.kvt");
        QFile file(show);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[General]\nVersion=v12858\n[Memory0]\nJunk=");
        file.write(QByteArray(3 * BoundedShowFile::cMaxLineBytes, 'j'));
        file.write("\nFadeTime=900\n");
        file.close();
        QStringList cuts;
        QVERIFY(BoundedShowFile::Copy(show, copy, &cuts));
        QCOMPARE(
            cuts,
            QStringList{QStringLiteral("line 4 (Memory0/Junk) cut to %1 bytes").arg(BoundedShowFile::cMaxLineBytes)});
        QSettings reader(copy, QSettings::IniFormat);
        QCOMPARE(reader.value("Memory0/FadeTime").toInt(), 900);
        // The bound covers the whole line, so the five bytes of "Junk=" come off what is left for
        // the value.
        QCOMPARE(reader.value("Memory0/Junk").toString().size(), BoundedShowFile::cMaxLineBytes - 5);
        QVERIFY(QFileInfo(copy).size() < 2 * BoundedShowFile::cMaxLineBytes);
    }

    void nameKeys()
    {
        // A name key is the bare word or has it as the last part after an underscore; "NetName"
        // below ends in the word without the underscore and is refused.
        for (const char* key : {"Name", "Trigger0_Name", "Fixture2_Vendor", "Patch0_Make", "Patch0_Model"})
            QVERIFY2(BoundedShowFile::IsNameKey(QLatin1String(key)), key);
        for (const char* key : {"NameX", "NumScenes", "Trigger0_Message", "NetName"})
            QVERIFY2(!BoundedShowFile::IsNameKey(QLatin1String(key)), key);
    }
};

TESSRA_TEST_MAIN(BoundedShowFileTest)
#include "tst_boundedshowfile.moc"
