/*
 * Checks the two conversions between a list of channels, held as bytes counting from 0, and the
 * text an operator reads, counting from 1. Parsing accepts numbers up to the live channel count,
 * which grows with the connected wings, so parse() sets the fake wings before it converts.
 */
#include "ChannelList.h"
#include "FakeWings.h"
#include "TestMain.h"
#include "WingCtrl.h"

class ChannelListTest : public QObject
{
    Q_OBJECT

private:
    static QByteArray Channels(std::initializer_list<int> list)
    {
        QByteArray bytes;
        for (int ch : list)
            bytes.append(static_cast<char>(ch));
        return bytes;
    }

private slots:
    void cleanup()
    {
        // The wings are shared state; this runs after each data row too, so no row inherits
        // another's wings.
        WingCtrlTest::Reset();
    }

    void format_data()
    {
        QTest::addColumn<QByteArray>("channels");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << Channels({0}) << "1";
        // Two neighbours stay a pair with a comma; a dash takes three or more in a row.
        QTest::newRow("pair") << Channels({0, 1}) << "1, 2";
        QTest::newRow("run") << Channels({0, 1, 2}) << "1-3";
        QTest::newRow("descending") << Channels({4, 3, 2, 1}) << "5-2";
        QTest::newRow("mixed") << Channels({0, 2, 3, 4, 9}) << "1, 3-5, 10";
        // The run 1-3 uses up the turning point, and the 2 and 1 left over are too few for a run
        // of their own.
        QTest::newRow("run then back") << Channels({0, 1, 2, 1, 0}) << "1-3, 2, 1";
        QTest::newRow("zigzag") << Channels({3, 4, 3}) << "4, 5, 4";
        QTest::newRow("two runs") << Channels({5, 6, 8, 9, 10, 12}) << "6, 7, 9-11, 13";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("duplicates") << Channels({2, 2, 2}) << "3, 3, 3";
        QTest::newRow("top") << Channels({45, 46, 47}) << "46-48";
    }

    void format()
    {
        QFETCH(QByteArray, channels);
        QFETCH(QString, text);
        QCOMPARE(FormatChannelList(channels), text);
    }

    void parse_data()
    {
        QTest::addColumn<int>("wings");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("channels");
        QTest::newRow("ranges") << 0 << "1-3, 5" << Channels({0, 1, 2, 4});
        QTest::newRow("down") << 0 << "5-3" << Channels({4, 3, 2});
        QTest::newRow("same ends") << 0 << "3-3" << Channels({2});
        QTest::newRow("beyond 24") << 0 << "25" << QByteArray();
        // A range that goes past the limit is dropped whole, not clipped to 20-24.
        QTest::newRow("range beyond") << 0 << "20-30" << QByteArray();
        QTest::newRow("comma only") << 0 << "1,2" << QByteArray();
        // Channel 256 counting from 0 would wrap to 0 in a byte, so the number has to be checked
        // before it is stored.
        QTest::newRow("257") << 0 << "257" << QByteArray();
        QTest::newRow("empty") << 0 << "" << QByteArray();
        QTest::newRow("zero") << 0 << "0" << QByteArray();
        QTest::newRow("zero start") << 0 << "0-3" << QByteArray();
        QTest::newRow("negative") << 0 << "-5" << QByteArray();
        QTest::newRow("two dashes") << 0 << "1-3-5" << QByteArray();
        QTest::newRow("word") << 0 << "x" << QByteArray();
        // Bad entries are skipped one by one; the 4 after them still gives channel 3.
        QTest::newRow("good after bad") << 0 << "x, 0-3, 4" << Channels({3});
        // The limit is 24 without wings, 36 with one and 48 with two.
        QTest::newRow("one wing") << 1 << "36" << Channels({35});
        QTest::newRow("one wing limit") << 1 << "37" << QByteArray();
        QTest::newRow("two wings") << 2 << "25" << Channels({24});
        QTest::newRow("two wings top") << 2 << "46-48" << Channels({45, 46, 47});
    }

    void parse()
    {
        QFETCH(int, wings);
        QFETCH(QString, text);
        QFETCH(QByteArray, channels);
        WingCtrlTest::SetConnected(0, wings >= 1);
        WingCtrlTest::SetConnected(1, wings >= 2);
        const QByteArray parsed = ParseChannelList(text);
        QCOMPARE(parsed, channels);
        // Where char is signed, a byte from 128 up would be negative and pass the comparison
        // without the cast.
        for (char ch : parsed)
            QVERIFY(static_cast<unsigned char>(ch) < NumLiveChannels());
    }

    void roundTrip()
    {
        QCOMPARE(FormatChannelList(ParseChannelList("1-3, 5")), QStringLiteral("1-3, 5"));
    }
};

TESSRA_TEST_MAIN(ChannelListTest)
#include "tst_channellist.moc"
