/*
 * Checks how a comma-separated list of kind=path entries becomes board ports, each a device path
 * with a USB product id. One test feeds strings straight to the parser, row by row. The other puts
 * the list into an environment variable, has it read, and asks a host platform which serial ports
 * it finds for each product.
 */
#include "BoardPorts.h"
#include "HostPlatform.h"
#include "LinkProtocol.h"
#include "TestMain.h"

// QTest's data table stores the "ports" column by meta-type, so the list type has to be declared
// before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(QList<T_BoardPort>)

// Board ports named at run time: what the list accepts, and that the named
// ports are the only ones the device threads can find.
class BoardPortsTest : public QObject
{
    Q_OBJECT

private slots:
    void Parse_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<T_BoardPort>>("ports");

        QTest::newRow("empty") << "" << true << QList<T_BoardPort>();
        // Blanks around the kind and the path are dropped, and a kind may repeat: " wing =
        // /dev/pts/5" gives a second wing after /dev/pts/4, in list order.
        QTest::newRow("surface and two wings")
            << "surface=/dev/pts/3,wing=/dev/pts/4, wing = /dev/pts/5" << true
            << QList<T_BoardPort>{{"/dev/pts/3", LinkProtocol::cProductSurface},
                                  {"/dev/pts/4", LinkProtocol::cProductWing},
                                  {"/dev/pts/5", LinkProtocol::cProductWing}};
        QTest::newRow("older wing") << "oldwing=/dev/ttyACM1" << true
                                    << QList<T_BoardPort>{{"/dev/ttyACM1", LinkProtocol::cProductWingOld}};
        QTest::newRow("unknown kind") << "dimmer=/dev/pts/3" << false << QList<T_BoardPort>();
        QTest::newRow("no kind") << "/dev/pts/3" << false << QList<T_BoardPort>();
        QTest::newRow("outside /dev") << "wing=/tmp/port" << false << QList<T_BoardPort>();
        // The text starts with /dev/ but the path leads out of it, so a prefix comparison alone
        // would accept this row.
        QTest::newRow("climbing out of /dev") << "wing=/dev/../etc/passwd" << false << QList<T_BoardPort>();
        // An empty path fails the whole list, although its first entry is valid.
        QTest::newRow("one bad of two") << "surface=/dev/pts/3,wing=" << false << QList<T_BoardPort>();
    }

    void Parse()
    {
        QFETCH(QString, list);
        QFETCH(bool, ok);
        QFETCH(QList<T_BoardPort>, ports);
        // Starts with an entry in place, so a successful parse must replace the contents: the
        // "empty" row expects no ports left.
        QList<T_BoardPort> parsed{{"/dev/untouched", 1}};
        QString why;
        QCOMPARE(BoardPorts::Parse(list, &parsed, &why), ok);
        if (ok)
            QCOMPARE(parsed, ports);
        else
            QVERIFY(!why.isEmpty());
    }

    // The named ports replace whatever the machine has; a bad list changes
    // nothing.
    void FromEnvironment()
    {
        HostPlatform host;
        Platform::SetInstance(&host);
        qputenv(BoardPorts::cVariable, "surface=/dev/pts/7,wing=/dev/pts/8");
        QVERIFY(BoardPorts::ListFromEnvironment());
        QCOMPARE(host.FindSerialPorts(LinkProtocol::cVendorId, LinkProtocol::cProductSurface),
                 QStringList{"/dev/pts/7"});
        QCOMPARE(host.FindSerialPorts(LinkProtocol::cVendorId, LinkProtocol::cProductWing), QStringList{"/dev/pts/8"});

        qputenv(BoardPorts::cVariable, "wing=/home/port");
        QString why;
        QVERIFY(!BoardPorts::ListFromEnvironment(&why));
        QVERIFY(why.contains(BoardPorts::cVariable));
        QCOMPARE(host.FindSerialPorts(LinkProtocol::cVendorId, LinkProtocol::cProductWing), QStringList{"/dev/pts/8"});

        // An unset variable counts as success, unlike a malformed one.
        qunsetenv(BoardPorts::cVariable);
        QVERIFY(BoardPorts::ListFromEnvironment());
        // The registered platform is a local of this function, so it is deregistered before it
        // goes out of scope.
        Platform::SetInstance(nullptr);
    }
};

TESSRA_TEST_MAIN(BoardPortsTest)
#include "tst_boardports.moc"
