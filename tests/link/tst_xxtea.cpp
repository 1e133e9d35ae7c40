/*
 * Checks the XXTEA word cipher against a separate Python implementation, then the choice of its
 * key and the encryption of whole files. Random plain bytes go through the cipher in place, and
 * the result is compared with the script's output or decrypted back to the start. The key in use
 * is state shared by the tests: it changes only through the settings file followed by
 * LinkKey::Reload(), so a test that stores another key must remove it and reload.
 */
#include "FreshIni.h"
#include "LinkKey.h"
#include "Paths.h"
#include "TestMain.h"
#include "Xxtea.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>

#include <vector>

class XxteaTest : public QObject
{
    Q_OBJECT

private:
    // Key and data travel as hex on the command line, which suits short inputs only. An empty
    // result means that the script did not start, ran over 20 s or returned an error.
    static QByteArray Reference(const char* mode, const QByteArray& keyHex, const QByteArray& data)
    {
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral(XXTEA_REFERENCE), QString::fromLatin1(mode),
                                                 QString::fromLatin1(keyHex), QString::fromLatin1(data.toHex())});
        if (!python.waitForFinished(20000) || python.exitCode() != 0)
            return QByteArray();
        // fromHex() skips characters that are not hex digits, so a line end after the output does
        // no harm.
        return QByteArray::fromHex(python.readAllStandardOutput());
    }

    static QByteArray RandomBytes(int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char(QRandomGenerator::global()->bounded(256));
        return bytes;
    }

    // A failed check returns from this helper only: the test is marked as failed, but its next
    // lines still run.
    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }

    // An empty array stands both for an empty file and for one that cannot be opened.
    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Qt Test calls this before each test function and each data row.
    void init() { LinkKey::Reload(); }

    void matchesAnIndependentImplementation_data()
    {
        QTest::addColumn<int>("words");
        QTest::newRow("two words") << 2;
        QTest::newRow("frame block") << 16;
        QTest::newRow("odd count") << 33;
    }

    void matchesAnIndependentImplementation()
    {
        QFETCH(int, words);
        const QByteArray plain = RandomBytes(words * 4);
        QByteArray cipher = plain;
        // The length counts 32-bit words, not bytes: 16 words are a 64-byte block.
        xxtea_encrypt(reinterpret_cast<quint32*>(cipher.data()), quint32(words));
        // This key must equal the one in force after init(), or every row fails.
        const QByteArray expected = Reference("encrypt", "5b2e9c07d41a6e83b7c05f2a98e14d36", plain);
        QVERIFY2(!expected.isEmpty(), "reference implementation did not run");
        QCOMPARE(cipher.toHex(), expected.toHex());

        xxtea_decrypt(reinterpret_cast<quint32*>(cipher.data()), quint32(words));
        QCOMPARE(cipher, plain);
    }

    void shortArraysStayAsTheyAre()
    {
        quint32 one[1] = {0x12345678};
        xxtea_encrypt(one, 1);
        QCOMPARE(one[0], 0x12345678u);
        xxtea_encrypt(one, 0);
        QCOMPARE(one[0], 0x12345678u);
    }

    void keyCanComeFromTheSettingsFile()
    {
        const QByteArray otherKey = "00112233445566778899aabbccddeeff";
        QVERIFY(QDir().mkpath(DataPath()));
        {
            // The inner block ends the settings object before Reload(), as the test needs the new
            // value stored by then.
            FreshSettings settings(IniFilePath());
            settings.setValue("Settings/LinkKey", QString::fromLatin1(otherKey));
        }
        LinkKey::Reload();
        const QByteArray plain = RandomBytes(64);
        QByteArray cipher = plain;
        xxtea_encrypt(reinterpret_cast<quint32*>(cipher.data()), 16);
        QCOMPARE(cipher.toHex(), Reference("encrypt", otherKey, plain).toHex());

        // A malformed key keeps the default: the boards would not answer.
        {
            FreshSettings settings(IniFilePath());
            settings.setValue("Settings/LinkKey", "not a key");
        }
        LinkKey::Reload();
        QVERIFY(LinkKey::Get() == LinkKey::Default());
        QFile::remove(IniFilePath());
        LinkKey::Reload();
    }

    // Sizes around the 102400-byte chunk: 3 bytes over leave no whole word in the final chunk, 5
    // leave one word and a byte.
    void filesRoundTripInChunks_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("small") << 1000;
        QTest::newRow("chunk + 3") << 102400 + 3;
        QTest::newRow("chunk + 5") << 102400 + 5;
        QTest::newRow("two chunks") << 2 * 102400;
    }

    void filesRoundTripInChunks()
    {
        QFETCH(int, size);
        const QString plainPath = QDir::tempPath() + "/plain.bin";
        const QString cipherPath = QDir::tempPath() + "/cipher.bin";
        const QString backPath = QDir::tempPath() + "/back.bin";
        const QByteArray plain = RandomBytes(size);
        WriteFile(plainPath, plain);
        QVERIFY(CryptFile(true, plainPath, cipherPath));
        const QByteArray cipher = ReadFile(cipherPath);
        QCOMPARE(cipher.size(), plain.size());
        // With 102405 bytes the final chunk has 5, so tail is 1 and, 5 being below 8, all five
        // must be unchanged. With two full chunks tail is 0 and the comparison is of empty arrays.
        if (size > 102400) {
            // The bytes beyond the last whole word of the final chunk pass
            // unchanged; a one-word final chunk is left as it is.
            const int tail = (size - 102400) % 4;
            QCOMPARE(cipher.right(tail), plain.right(tail));
            if (size - 102400 < 8)
                QCOMPARE(cipher.mid(102400), plain.mid(102400));
        }
        QVERIFY(DecryptFile(cipherPath, backPath));
        QCOMPARE(ReadFile(backPath), plain);
    }

    void missingSourceLeavesTheDestination()
    {
        const QString destination = QDir::tempPath() + "/keep.bin";
        WriteFile(destination, "unchanged");
        QString why;
        QVERIFY(!DecryptFile(QDir::tempPath() + "/missing.dbe", destination, &why));
        QCOMPARE(ReadFile(destination), QByteArray("unchanged"));
        // The failure says which file and why, for the log of a refused update.
        QVERIFY2(why.startsWith("cannot open " + QDir::tempPath() + "/missing.dbe: "), qPrintable(why));

        // A destination that cannot be made.
        WriteFile(QDir::tempPath() + "/plain.bin", "abcd");
        // The source exists here, so only the missing folder can cause the failure.
        QVERIFY(!CryptFile(true, QDir::tempPath() + "/plain.bin", QDir::tempPath() + "/no/such/folder.bin", &why));
        // Only the start is compared, as the reason after the colon may differ between systems.
        QVERIFY2(why.startsWith("cannot create " + QDir::tempPath() + "/no/such/folder.bin: "), qPrintable(why));
    }
};

TESSRA_TEST_MAIN(XxteaTest)
#include "tst_xxtea.moc"
