/*
 * Runs the window's USB list against a scripted tool and reads the outcome from the list widget
 * itself. A test writes the text to print into lsusb.out, calls UpdateUsbList and polls until the
 * rows match, because the result arrives through the event loop. The lines in lsusb.runs tell how
 * often the tool was started. All tests share one window and one UsbLister, so a leftover run has
 * to end before the next one is asked for. The window stays unshown until the last test, which
 * needs its timers.
 */
#include "HwApi.h"
#include "TestMain.h"
#include "TestProgRig.h"
#include "UsbLister.h"

#include <QDeadlineTimer>
#include <QListWidget>
#include <QThread>
#include <QTimer>

using namespace TestProgRig;

// The USB device list of the Status tab, from a stand-in "lsusb" first on
// PATH: which lines are listed and how, and that a slow tool never holds up
// the window.
class TestUsbListTest : public QObject
{
    Q_OBJECT

private:
    MainWindow* mWindow = nullptr;
    QString mBin;

    QListWidget* List() const { return Find<QListWidget>(mWindow, "lstUsb"); }
    UsbLister* Lister() const { return mWindow->findChild<UsbLister*>(); }

    QStringList Listed() const
    {
        QStringList lines;
        for (int row = 0; row < List()->count(); ++row)
            lines << List()->item(row)->text();
        return lines;
    }

    void SetOutput(const QByteArray& output)
    {
        // The file closes on leaving this function, so the whole text is written before the caller
        // starts the tool.
        QFile file(mBin + "/lsusb.out");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(output);
    }

    int Runs() const
    {
        // One newline per start; a file that is not there counts as 0, so removing it resets the
        // count.
        QFile file(mBin + "/lsusb.runs");
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    }

private slots:
    void initTestCase()
    {
        PrepareProgram();
        mBin = StubFolder();
        // Not shown yet: no timer starts a run behind the test's back.
        mWindow = new MainWindow;
    }

    void cleanupTestCase()
    {
        gHwApi.Close();
        delete mWindow;
    }

    void lines_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("usual device") << QByteArray("Bus 001 Device 004: ID dddd:dd05 Surface Board\n")
                                      << QStringList{"dddd:dd05 Surface Board"};
        QTest::newRow("hubs dropped")
            << QByteArray("Bus 002 Device 001: ID 1d6b:0003 Linux Foundation 3.0 root hub\n"
                          "Bus 001 Device 002: ID 0424:9514 Standard Microsystems Corp. SMC9514 Hub\n"
                          "Bus 001 Device 005: ID 1234:5678 Stick\n")
            << QStringList{"1234:5678 Stick"};
        // Only what follows the word Hub is listed, its leading space included, while the lines
        // ending in Hub or hub in the row above give no entry.
        QTest::newRow("Hub inside a line") << QByteArray("Bus 001 Device 003: ID 0424:ec00 Hub Ethernet Adapter\n")
                                           << QStringList{" Ethernet Adapter"};
        QTest::newRow("vendor and product lines") << QByteArray("VendorID:DDDD ProductID:DD06\n")
                                                  << QStringList{"DDDD:DD06"};
        QTest::newRow("returns, echo of the name, blank lines")
            << QByteArray("lsusb\r\n\r\nBus 003 Device 009: ID 0403:6001 Serial\r\n\n")
            << QStringList{"0403:6001 Serial"};
        QTest::newRow("text ends at a zero byte") << QByteArray("Bus 001 Device 004: ID aaaa:bbbb One\n\0Bus 001 "
                                                                "Device 005: ID cccc:dddd Two\n", 80)
                                                  << QStringList{"aaaa:bbbb One"};
        // Unlike a tool that fails to start, one that prints nothing has run, so the old entry has
        // to go.
        QTest::newRow("empty output empties the list") << QByteArray() << QStringList();
    }

    void lines()
    {
        QFETCH(QByteArray, output);
        QFETCH(QStringList, listed);
        SetOutput(output);
        List()->clear();
        // This placeholder gives the empty case a meaning: a list that was already empty would
        // match before the run has ended.
        List()->addItem("from the run before");
        QTRY_VERIFY(!Lister()->IsRunning());
        mWindow->UpdateUsbList();
        QTRY_COMPARE(Listed(), listed);
    }

    void aMissingToolLeavesTheList()
    {
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QByteArray("/nonexistent"));
        List()->clear();
        List()->addItem("kept");
        // Has to be registered before the start; the test also fails if the message never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Process Start error"));
        mWindow->UpdateUsbList();
        QTRY_VERIFY(!Lister()->IsRunning());
        // Restored ahead of the comparison, since a failed QCOMPARE returns at once.
        qputenv("PATH", path);
        QCOMPARE(Listed(), QStringList{"kept"});
    }

    // The window was busy past the start deadline while the tool started:
    // the run is under way and its list comes.
    void aToolStartedWhileTheWindowWasBusyIsListed()
    {
        SetOutput("Bus 001 Device 004: ID aaaa:bbbb Late\n");
        QTRY_VERIFY(!Lister()->IsRunning());
        QFile::remove(mBin + "/lsusb.runs");
        mWindow->UpdateUsbList();
        // No event is handled until the tool has run: its start notice waits.
        QDeadlineTimer hang(TestWaits::cHangMs);
        // Reads the count from disk without entering the event loop; the deadline ends the wait if
        // the tool never starts.
        while (Runs() == 0 && !hang.hasExpired())
            QThread::yieldCurrentThread();
        QCOMPARE(Runs(), 1);
        QTimer* deadline = nullptr;
        // The start timer is known by its interval among the lister's children.
        for (QTimer* timer : Lister()->findChildren<QTimer*>())
            if (timer->interval() == UsbLister::cStartTimeoutMs)
                deadline = timer;
        QVERIFY(deadline != nullptr && deadline->isActive());
        // Sending the timer its own id makes it time out now. sendEvent delivers directly, ahead
        // of the start notice that is still waiting, which is the order this test is about.
        QTimerEvent expired(deadline->timerId());
        QCoreApplication::sendEvent(deadline, &expired);
        QTRY_COMPARE(Listed(), QStringList{"aaaa:bbbb Late"});
    }

    void aSlowToolNeverHoldsUpTheWindow()
    {
        // The tool runs until the test lets it end: a window that waited
        // for it would never come back.
        WriteLsusbStub(mBin, true);
        QFile::remove(mBin + "/lsusb.go");
        SetOutput("Bus 001 Device 004: ID dddd:dd05 Surface Board\n");
        QFile::remove(mBin + "/lsusb.runs");
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow));
        mWindow->OnShowTab2();
        QTRY_COMPARE(Runs(), 1);  // the first information tick started it

        mWindow->UpdateUsbList();
        QVERIFY(Lister()->IsRunning());
        QCOMPARE(Runs(), 1);  // one run at a time

        // The fader timer redraws the touch picture meanwhile, and the
        // window repaints.
        auto* touch = Find<QLabel>(mWindow, "lblTouch");
        QTRY_VERIFY(!Picture(touch).isNull());
        // A changed cache key means a new picture was set, even if it looks the same.
        const qint64 drawn = Picture(touch).cacheKey();
        QTRY_VERIFY(Picture(touch).cacheKey() != drawn);
        int paints = 0;
        struct PaintCounter : QObject
        {
            int* count;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    ++*count;
                // False lets the label still handle the event.
                return false;
            }
        } counter;
        counter.count = &paints;
        touch->installEventFilter(&counter);
        touch->update();
        QTRY_VERIFY(paints > 0);
        touch->removeEventFilter(&counter);
        // Still running after the redraw and the repaint: both happened while the tool was held.
        QVERIFY(Lister()->IsRunning());
        QCOMPARE(Runs(), 1);

        ReleaseLsusbStub(mBin);
        QTRY_COMPARE(Listed(), QStringList{"dddd:dd05 Surface Board"});
        QTRY_VERIFY(!Lister()->IsRunning());
        QFile::remove(mBin + "/lsusb.go");
        WriteLsusbStub(mBin);
    }
};

TESSRA_TEST_MAIN(TestUsbListTest)
#include "tst_testusblist.moc"
