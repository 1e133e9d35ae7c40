/*
 * Checks the free functions that give paths, product names, time texts, file contents and firmware
 * images. Paths and time texts are tested from data rows, the rest against files the tests write
 * themselves. Those files lie in the temporary folder and in DataPath(), so a "min_version" left
 * there would change what a later firmware search finds.
 */
#include "Paths.h"
#include "TestMain.h"
#include "TextUtils.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTextCodec>

class TextUtilsTest : public QObject
{
    Q_OBJECT

private:
    // Creates the file or empties an existing one, then writes content. A failed QVERIFY returns
    // from this helper only: the test is marked as failed, but its caller runs on.
    static void Touch(const QString& path, const QByteArray& content = QByteArray())
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private slots:
    void pathsLieBelowHome_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("relative");
        // Folder paths carry their trailing slash, so a file name can be appended directly, as
        // findFirmwareImage() does with DataPath(); the partner folder has none.
        QTest::newRow("shows") << ShowsPath() << "TESSRA/SHOWS/";
        QTest::newRow("usb") << UsbPath() << "USB/";
        QTest::newRow("data") << DataPath() << "TESSRA/";
        QTest::newRow("ini") << IniFilePath() << "TESSRA/tessra.ini";
        QTest::newRow("default show") << DefaultShowPath() << "TESSRA/default.kvt";
        QTest::newRow("library update") << FixtureUpdatePath() << "TESSRA/fixturesUpdate.dbe";
        QTest::newRow("partner usb") << PartnerUsbPath() << "USB/Strond";
    }

    void pathsLieBelowHome()
    {
        QFETCH(QString, path);
        QFETCH(QString, relative);
        QCOMPARE(path, QDir::homePath() + "/" + relative);
    }

    void productWords()
    {
        QCOMPARE(ProductName(), QStringLiteral("Valmora"));
        QCOMPARE(ProductNameLower(), QStringLiteral("valmora"));
    }

    void formatTime_data()
    {
        QTest::addColumn<uint>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0u << "0 sec";
        // Hundredths are cut off, not rounded: 999 ms holds 99 whole hundredths, so it must not
        // read as 1 second.
        QTest::newRow("999") << 999u << "0.99 sec";
        QTest::newRow("1050") << 1050u << "1.05 sec";
        QTest::newRow("1500") << 1500u << "1.50 sec";
        QTest::newRow("59990") << 59990u << "59.99 sec";
        QTest::newRow("60000") << 60000u << "1:00 min";
        // 65500 ms is 1 minute, 5 seconds and 50 hundredths. From a minute on the seconds take two
        // digits, and a fraction of zero is left out, as in "1:00 min".
        QTest::newRow("65500") << 65500u << "1:05.50 min";
        // Minutes do not roll over into hours: 3600000 / 60000 stays 60.
        QTest::newRow("3600000") << 3600000u << "60:00 min";
        QTest::newRow("below a hundredth") << 5u << "0 sec";
    }

    void formatTime()
    {
        QFETCH(uint, ms);
        QFETCH(QString, text);
        QCOMPARE(FormatTime(ms), text);
    }

    void readTextFile()
    {
        const QString path = QDir::tempPath() + "/text.txt";
        Touch(path, "line one\nline two\n");
        QCOMPARE(ReadTextFile(path), QStringLiteral("line one\nline two\n"));
        QCOMPARE(ReadTextFile(QDir::tempPath() + "/missing.txt"), QString());
        // UTF-8 whatever the locale says.
        QTextCodec* locale = QTextCodec::codecForLocale();
        // The locale codec is global to the process. The guard puts it back even when a failing
        // check returns early.
        const auto restore = qScopeGuard([locale] { QTextCodec::setCodecForLocale(locale); });
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
        // The literal is split because a hex escape takes every hex digit after it, and the "a" of
        // "ais" is one.
        Touch(path, "Fran\xc3\xa7" "ais \xe4\xb8\xad\xe6\x96\x87\n");
        QCOMPARE(ReadTextFile(path), QStringLiteral(u"Fran\u00e7ais \u4e2d\u6587\n"));
    }

    void findFirmwareImage()
    {
        const QString folder = QDir::tempPath() + "/usb";
        QVERIFY(QDir().mkpath(folder));
        for (const char* name : {"valmora_v3.04.img", "valmora_v3.10.img", "valmora_v3.03.img", "valmora_v2.99.img",
                                 "other_v9.99.img", "valmora_v3.10.txt"})
            Touch(folder + "/" + name);

        // Sorted before comparing, so the check does not rest on the order in which files are
        // found.
        QStringList all = FindFirmwareImage(folder, false);
        all.sort();
        QCOMPARE(all,
                 QStringList({"valmora_v2.99.img", "valmora_v3.03.img", "valmora_v3.04.img", "valmora_v3.10.img"}));

        // No "min_version": no lower bound.
        QCOMPARE(FindFirmwareImage(folder, true).size(), 4);

        QVERIFY(QDir().mkpath(DataPath()));
        Touch(DataPath() + "min_version", "3.04\n");
        // The bound is inclusive: with 3.04 the images 3.04 and 3.10 stay, 3.03 and 2.99 go.
        QStringList kept = FindFirmwareImage(folder, true);
        kept.sort();
        QCOMPARE(kept, QStringList({"valmora_v3.04.img", "valmora_v3.10.img"}));

        // An empty first line means no lower bound.
        Touch(DataPath() + "min_version", "\n");
        QCOMPARE(FindFirmwareImage(folder, true).size(), 4);
        QFile::remove(DataPath() + "min_version");

        QVERIFY(FindFirmwareImage(folder + "/missing", true).isEmpty());
    }
};

TESSRA_TEST_MAIN(TextUtilsTest)
#include "tst_textutils.moc"
