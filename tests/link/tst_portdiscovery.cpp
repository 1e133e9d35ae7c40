#include "SerialPortFinder.h"
#include "SerialPortMonitor.h"
#include "SerialPortTable.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

// The table of present ports, the sysfs scan that fills it and the hot-plug
// monitor that keeps it up to date, against a sysfs tree and a device
// folder built in a temporary folder.
class PortDiscoveryTest : public QObject
{
    Q_OBJECT

private:
    // A sysfs tree and a device folder that ports can be plugged into.
    struct Machine
    {
        QTemporaryDir root;
        QString Sys() const { return root.path() + "/sys"; }
        QString Dev() const { return root.path() + "/dev"; }

        Machine()
        {
            QDir().mkpath(Sys() + "/class/tty");
            QDir().mkpath(Dev());
            // What every machine has: a virtual console and an on-board UART.
            AddTty("tty0", "virtual/tty/tty0");
            AddTty("ttyS0", "platform/serial8250/tty/ttyS0");
        }

        static void Write(const QString& path, const QByteArray& text)
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }

        // The class entry of a tty, linked as the kernel links it, and its
        // device node.
        void AddTty(const QString& name, const QString& deviceBelowDevices, bool node = true)
        {
            QVERIFY(QDir().mkpath(Sys() + "/devices/" + deviceBelowDevices));
            QVERIFY(QFile::link("../../devices/" + deviceBelowDevices, Sys() + "/class/tty/" + name));
            if (node)
                Write(Dev() + "/" + name, QByteArray());
        }

        // A USB board with these ids whose tty is name: ACM boards carry it
        // in the interface, USB-serial converters one level further down.
        void Plug(const QString& name, const QString& usbPort, const QByteArray& vendor, const QByteArray& product,
                  bool node = true)
        {
            const QString usbDevice = "pci0000:00/0000:00:14.0/usb1/" + usbPort;
            QVERIFY(QDir().mkpath(Sys() + "/devices/" + usbDevice));
            Write(Sys() + "/devices/" + usbDevice + "/idVendor", vendor + "\n");
            Write(Sys() + "/devices/" + usbDevice + "/idProduct", product + "\n");
            const QString interface = usbDevice + "/" + usbPort + ":1.0";
            AddTty(name,
                   name.startsWith("ttyUSB") ? interface + "/" + name + "/tty/" + name : interface + "/tty/" + name,
                   node);
        }

        void Unplug(const QString& name)
        {
            QVERIFY(QFile::remove(Sys() + "/class/tty/" + name));
            QVERIFY(QFile::remove(Dev() + "/" + name));
        }
    };

    static T_UsbSerialPort Port(const QString& path, quint16 vendor, quint16 product)
    {
        return T_UsbSerialPort{path, vendor, product};
    }

private slots:
    void scanListsOnlyUsbTtysWithTheirIds()
    {
        Machine machine;
        machine.Plug("ttyUSB0", "1-2", "dddd", "dd04");
        machine.Plug("ttyACM0", "1-1", "dddd", "DD05");
        machine.Plug("ttyACM1", "1-3", "0403", "6001");
        // A dangling class entry and a USB device with an unreadable id.
        QVERIFY(QFile::link("../../devices/gone", machine.Sys() + "/class/tty/ttyGone"));
        machine.Plug("ttyACM7", "1-4", "zz", "dd05");

        const QString dev = machine.Dev();
        const QList<T_UsbSerialPort> expected{Port(dev + "/ttyACM0", 0xDDDD, 0xDD05),
                                              Port(dev + "/ttyACM1", 0x0403, 0x6001),
                                              Port(dev + "/ttyUSB0", 0xDDDD, 0xDD04)};
        QCOMPARE(ScanUsbSerialPorts(machine.Sys(), dev), expected);
        QVERIFY(ScanUsbSerialPorts(machine.root.path() + "/nothing", dev).isEmpty());
    }

    void tableFindsAndWakesWaiters()
    {
        SerialPortTable table;
        table.Add(Port("/dev/ttyACM1", 0xDDDD, 0xDD04));
        table.Add(Port("/dev/ttyACM0", 0xDDDD, 0xDD04));
        table.Add(Port("/dev/ttyACM2", 0xDDDD, 0xDD05));
        // Plug order, as the events came.
        QCOMPARE(table.Find(0xDDDD, 0xDD04), (QStringList{"/dev/ttyACM1", "/dev/ttyACM0"}));
        QCOMPARE(table.Find(0xDDDD, 0xDD05), QStringList{"/dev/ttyACM2"});
        QVERIFY(table.Find(0xDDDD, 0xDD06).isEmpty());

        // Only real changes move the generation.
        const quint64 before = table.Generation();
        table.Replace(table.Ports());
        table.Remove("/dev/ttyACM9");
        table.Add(Port("/dev/ttyACM2", 0xDDDD, 0xDD05));
        QCOMPARE(table.Generation(), before);
        table.Add(Port("/dev/ttyACM1", 0xDDDD, 0xDD04));
        QCOMPARE(table.Generation(), before + 1);  // plugged again: now last
        QCOMPARE(table.Find(0xDDDD, 0xDD04), (QStringList{"/dev/ttyACM0", "/dev/ttyACM1"}));
        QCOMPARE(table.Wait(before + 1, 0, [] { return false; }), before + 1);

        // A waiter wakes on a change, and on an interrupt meant for it.
        std::atomic<quint64> woke{0};
        std::thread waiter([&] { woke = table.Wait(table.Generation(), 60000, [] { return false; }); });
        while (woke == 0) {
            table.Remove("/dev/ttyACM0");
            table.Add(Port("/dev/ttyACM0", 0xDDDD, 0xDD04));
            QThread::yieldCurrentThread();
        }
        waiter.join();
        QVERIFY(woke > before + 1);

        std::atomic<bool> flag{false};
        std::atomic<bool> done{false};
        std::thread interrupted([&] {
            table.Wait(table.Generation(), 60000, [&] { return flag.load(); });
            done = true;
        });
        while (!done) {
            flag = true;
            table.Interrupt();
            QThread::yieldCurrentThread();
        }
        interrupted.join();
    }

    void monitorFollowsHotplugEvents_data()
    {
        QTest::addColumn<bool>("notified");
        QTest::newRow("inotify on the device folder") << true;
        QTest::newRow("no device folder: polling") << false;
    }

    // Plugging and unplugging reach the table through the device folder's
    // events alone: by default no safety net rescans.
    void monitorFollowsHotplugEvents()
    {
        QFETCH(bool, notified);
        Machine machine;
        machine.Plug("ttyACM0", "1-1", "dddd", "dd05");
        SerialPortTable table;
        SerialPortMonitor monitor(table, machine.Sys(), notified ? machine.Dev() : machine.root.path() + "/none");
        QCOMPARE(monitor.Start(), notified);
        // Filled before Start returns.
        QCOMPARE(table.Find(0xDDDD, 0xDD05).size(), 1);

        machine.Plug("ttyACM1", "1-2", "dddd", "dd06");
        QTRY_COMPARE(table.Find(0xDDDD, 0xDD06).size(), 1);
        machine.Unplug("ttyACM0");
        QTRY_VERIFY(table.Find(0xDDDD, 0xDD05).isEmpty());
        if (notified) {
            // Nodes other than ttys do not cost a scan.
            const int rescans = monitor.Rescans();
            Machine::Write(machine.Dev() + "/loop0", QByteArray());
            machine.Unplug("ttyACM1");
            QTRY_VERIFY(table.Find(0xDDDD, 0xDD06).isEmpty());
            QCOMPARE(monitor.Rescans(), rescans + 1);
        }
        monitor.Stop();
        QVERIFY(!monitor.IsRunning());
    }

    // A port whose device node event was missed is found by the next full
    // rescan.
    void rescanCatchesWhatNotificationMissed()
    {
        Machine machine;
        SerialPortTable table;
        SerialPortMonitor monitor(table, machine.Sys(), machine.Dev());
        monitor.SetRescanInterval(50);
        QVERIFY(monitor.Start());
        QVERIFY(table.Ports().isEmpty());
        machine.Plug("ttyACM3", "1-1", "dddd", "dd05", false);  // no node event
        QTRY_COMPARE(table.Find(0xDDDD, 0xDD05), QStringList{machine.Dev() + "/ttyACM3"});
    }
};

TESSRA_TEST_MAIN(PortDiscoveryTest)
#include "tst_portdiscovery.moc"
