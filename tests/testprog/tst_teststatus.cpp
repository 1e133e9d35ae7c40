/*
 * Drives the real window and device threads with a fake board at the far end, and compares widget
 * texts, the lamp and the messages the board received. Reports travel from the board through gKz4
 * to the window; clicks travel the other way. The tests share one window and one board and build
 * on each other in the order they are declared: aPluggedSurfaceConnects plugs in the board that
 * the later ones use. A test that changes the connection or the identity therefore puts it back.
 */
#include "FakeBoard.h"
#include "HwApi.h"
#include "OrvDevice.h"
#include "TestMain.h"
#include "TestProgRig.h"
#include "WingCtrl.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

#include <memory>

using namespace LinkProtocol;
using namespace TestProgRig;

// The Status tab and the status bar of TessraTest against a fake surface:
// connection status and lamp, the board's information and status, the
// receive bar, Reset, Bootload, the backlight and Exit (last: it stops the
// device threads for good).
class TestStatusTest : public QObject
{
    Q_OBJECT

private:
    // The bytes of the versions all differ, so a swapped byte order would show in the texts.
    static constexpr DWORD cSerial = 0x00AB12CD;
    static constexpr WORD cHwRevision = 7;
    static constexpr DWORD cBootVersion = 0x01020304;
    static constexpr DWORD cFwVersion = 0x0A0B0C0D;

    MainWindow* mWindow = nullptr;
    std::unique_ptr<FakeBoard> mBoard;
    // Statuses in order of arrival. The list is never cleared, so a test compares only what was
    // added after its own start.
    QList<int> mStatuses;

    QString Text(const char* name) const { return Find<QLineEdit>(mWindow, name)->text(); }

    // The field's text once the board's reports have reached it.
    QString InfoField(const char* name)
    {
        // QTRY_COMPARE evaluates its expression again on each try, so a wait on this method
        // refreshes the fields every time before reading one.
        mWindow->UpdateBoardInfo();
        return Text(name);
    }

    // Puts a new board in place of any earlier one and waits until the link has it in sniff mode.
    // The identity is set before plugging, so that the first information sent is already the right
    // one. A failed check here returns from this helper only, not from the test that called it.
    void PlugSurface()
    {
        mBoard = std::make_unique<FakeBoard>(cProductSurface);
        QVERIFY(mBoard->IsValid());
        mBoard->SetIdentity(cSerial, cHwRevision, cBootVersion, cFwVersion);
        mBoard->DrainInBackground();
        mBoard->Plug();
        QTRY_VERIFY(gKz4.mConnected);
        // Nothing here is about DMX: a sniffing board gets none, so the
        // frame the test program's link sends every millisecond does not
        // crowd the pseudo-terminal of a busy test machine.
        gKz4.SetSniffMode(true);
        // Here before a test counts what the board heard.
        QTRY_COMPARE(mBoard->Last(cCmdSniffMode).payload, QByteArray("\0\1", 2));
    }

    // An information message with the usual identity and a free choice of product id, for sending
    // a report in which nothing else differs.
    static QByteArray Info(quint16 productId)
    {
        QByteArray payload(cInfoLength, '\0');
        BYTE* p = reinterpret_cast<BYTE*>(payload.data());
        PutU32(p + cInfoSerial, cSerial);
        PutU16(p + cInfoHwRevision, cHwRevision);
        PutU32(p + cInfoBootVersion, cBootVersion);
        PutU32(p + cInfoFwVersion, cFwVersion);
        PutU16(p + cInfoProductId, productId);
        return FakeBoard::Message(cCmdInfo, payload);
    }

private slots:
    void initTestCase()
    {
        PrepareProgram();
        mWindow = new MainWindow;
        // Queued into this thread, as the window hears them.
        connect(&gKz4, &OrvDevice::ConnectionStatus, this, [this](int status) { mStatuses << status; });
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow));
        // The exact list also shows that the status was reported once and not repeated.
        QTRY_COMPARE(mStatuses, QList<int>{OrvDevice::eStatusNotPresent});
        QCOMPARE(Text("edtCommStatus"), QString("Not Present"));
    }

    void cleanupTestCase()
    {
        // The link closes first, while the window and the board still exist.
        gHwApi.Close();
        delete mWindow;
        mBoard.reset();
    }

    void aPluggedSurfaceConnects()
    {
        const int before = mStatuses.size();
        PlugSurface();
        QTRY_COMPARE(Text("edtCommStatus"), QString("Connected"));
        // Present has to come before Connected, with no other status between them.
        QCOMPARE(mStatuses.mid(before),
                 (QList<int>{OrvDevice::eStatusPresent, OrvDevice::eStatusConnected}));
        QCOMPARE(PictureColour(Lamp(*mWindow)), QColor(Qt::green));
        QCOMPARE(Picture(Lamp(*mWindow)).size(), QSize(16, 16));
        QVERIFY(Find<QPushButton>(mWindow, "btnConnect")->isChecked());
    }

    void statusTextsAndLamp_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("connected");
        // 1 to 3 are the known statuses; the values on either side of them, 0 and 4, and a
        // negative one must fall back to Unknown with the lamp grey.
        QTest::newRow("absent") << 1 << "Not Present" << false;
        QTest::newRow("present") << 2 << "Present (Not Connected)" << false;
        QTest::newRow("connected") << 3 << "Connected" << true;
        QTest::newRow("zero") << 0 << "Unknown" << false;
        QTest::newRow("four") << 4 << "Unknown" << false;
        QTest::newRow("minus one") << -1 << "Unknown" << false;
    }

    void statusTextsAndLamp()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(bool, connected);
        auto* sniff = Find<QCheckBox>(mWindow, "chkRxSniff");
        sniff->setChecked(true);
        // Counted after the box is ticked, so that the comparison below is about the status
        // change.
        const int sniffModes = mBoard->Count(cCmdSniffMode);
        // Calls the slot directly: the board stays connected and only the window is told
        // otherwise.
        mWindow->OnConnectStatus(status);
        QCOMPARE(Text("edtCommStatus"), text);
        QCOMPARE(PictureColour(Lamp(*mWindow)), QColor(connected ? Qt::green : Qt::darkGray));
        QCOMPARE(Find<QPushButton>(mWindow, "btnConnect")->isChecked(), connected);
        QVERIFY(!sniff->isChecked());
        // Only the box: the board hears nothing of it. A message sent now
        // arrives after any the window had sent.
        const int requests = mBoard->Count(cCmdInfoRequest);
        gKz4.SendInfoRequest();
        QTRY_VERIFY(mBoard->Count(cCmdInfoRequest) > requests);
        QCOMPARE(mBoard->Count(cCmdSniffMode), sniffModes);
        // Brings the window back in line with the real connection for the next row and the next
        // test.
        mWindow->OnConnectStatus(OrvDevice::eStatusConnected);
    }

    void theBoardInformationIsShown()
    {
        // Only the first field is waited for; the same refresh fills the others. The serial number
        // is shown in hex without its leading zeros, and each version byte in decimal, highest
        // first: 0x0A0B0C0D becomes 10.11.12.13.
        QTRY_COMPARE(InfoField("edtSerNum"), QString("0xAB12CD"));
        QCOMPARE(Text("edtHwRev"), QString("7"));
        QCOMPARE(Text("edtBootVer"), QString("1.2.3.4"));
        QCOMPARE(Text("edtAppVer"), QString("10.11.12.13"));
    }

    void aNewProductIdAloneRewritesNothing()
    {
        auto* hwRevision = Find<QLineEdit>(mWindow, "edtHwRev");
        // A marker that no report could produce: if the window rewrites the field, the marker is
        // gone.
        hwRevision->setText("as shown");
        mBoard->SendPlain(Info(cProductWing));
        // Without this wait the refresh could still see the old information, and the check below
        // would pass without testing anything.
        QTRY_COMPARE(gKz4.BoardInfo().productId, cProductWing);
        mWindow->UpdateBoardInfo();
        QCOMPARE(hwRevision->text(), QString("as shown"));
        mBoard->SendPlain(Info(cProductSurface));
        QTRY_COMPARE(gKz4.BoardInfo().productId, cProductSurface);
        mWindow->UpdateBoardInfo();
        QCOMPARE(hwRevision->text(), QString("as shown"));

        // A changed firmware version is news.
        mBoard->SetIdentity(cSerial, cHwRevision, cBootVersion, 0x0A0B0C0E);
        mBoard->SendInfo();
        QTRY_COMPARE(InfoField("edtAppVer"), QString("10.11.12.14"));
        // One changed value rewrites the other fields too, so the marker gives way to the real
        // revision.
        QCOMPARE(hwRevision->text(), QString("7"));
        mBoard->SetIdentity(cSerial, cHwRevision, cBootVersion, cFwVersion);
        mBoard->SendInfo();
        QTRY_COMPARE(InfoField("edtAppVer"), QString("10.11.12.13"));
    }

    void supplyAndRunningTime_data()
    {
        QTest::addColumn<int>("volt12");
        QTest::addColumn<int>("volt5");
        QTest::addColumn<uint>("seconds");
        QTest::addColumn<QString>("volt12Text");
        QTest::addColumn<QString>("volt5Text");
        QTest::addColumn<QString>("runTime");
        // Voltages are given in thousandths and shown without trailing zeros: 12050 becomes 12.05.
        // Hours do not wrap at a day: 360000 s / 3600 = 100 h. The last row is 3600 + 2 * 60 + 5 =
        // 3725 s.
        QTest::newRow("just under 12 V, no 5 V, 100 h") << 11999 << 0 << 360000u << "11.999" << "0" << "100:00:00";
        QTest::newRow("59 s") << 12050 << 5000 << 59u << "12.05" << "5" << "00:00:59";
        QTest::newRow("1 h 2 min 5 s") << 12000 << 4999 << 3725u << "12" << "4.999" << "01:02:05";
    }

    void supplyAndRunningTime()
    {
        QFETCH(int, volt12);
        QFETCH(int, volt5);
        QFETCH(uint, seconds);
        QFETCH(QString, volt12Text);
        QFETCH(QString, volt5Text);
        QFETCH(QString, runTime);
        // The board's own report and the message sent now carry the same values, so the two cannot
        // contradict each other.
        mBoard->SetStatusReport(WORD(volt12), WORD(volt5), seconds);
        mBoard->SendStatus(WORD(volt12), WORD(volt5), seconds);
        // The running time differs in every row, so once it appears this row's report has arrived
        // and the voltages can be read without waiting.
        QTRY_COMPARE(InfoField("edtRuntime"), runTime);
        QCOMPARE(Text("edtVolt_12"), volt12Text);
        QCOMPARE(Text("edtVolt_5"), volt5Text);
    }

    void theReceiveBarCountsMessages()
    {
        auto* bar = mWindow->findChild<QProgressBar*>();
        QVERIFY(bar != nullptr);
        QCOMPARE(bar->maximum(), 200);
        QVERIFY(!bar->isTextVisible());
        const int before = bar->value();
        mBoard->SendStatus(12000, 5000, 1);
        // Compared with "not equal" because other messages from the board may move the bar as
        // well.
        QTRY_VERIFY(bar->value() != before);

        // One step per message, wrapping from 199 to 0; the first shows 0.
        bar->reset();
        mWindow->OnUsbReceive();
        QCOMPARE(bar->value(), 0);
        // The maximum of 200 is never reached by counting: the step after 199 goes to 0.
        bar->setValue(199);
        mWindow->OnUsbReceive();
        QCOMPARE(bar->value(), 0);
        mWindow->OnUsbReceive();
        QCOMPARE(bar->value(), 1);
    }

    void resetAndBootloadReachTheBoard()
    {
        // Makes the counts below start from zero, whatever earlier tests sent.
        mBoard->ClearReceived();
        Find<QPushButton>(mWindow, "btnReset")->click();
        QTRY_COMPARE(mBoard->Count(cCmdReset), 1);
        QCOMPARE(mBoard->Last(cCmdReset).payload, QByteArray(4, '\0'));
        Find<QPushButton>(mWindow, "btnBootload")->click();
        QTRY_COMPARE(mBoard->Count(cCmdReset), 2);
        // Both buttons send the same command; only the first payload byte differs, 0 for Reset and
        // 0xFF for Bootload. The length is passed because the text would otherwise end at its
        // first zero byte.
        QCOMPARE(mBoard->Last(cCmdReset).payload, QByteArray("\xFF\0\0\0", 4));
    }

    void theBacklightSliderSendsItsLevelWithTheLightOn()
    {
        auto* slider = Find<QSlider>(mWindow, "sliderBacklight");
        QCOMPARE(slider->value(), 100);
        // Moving nothing sends nothing: the slider starts at 100 without the board having been
        // told.
        QCOMPARE(mBoard->Count(cCmdBacklight), 0);
        slider->setValue(0);
        QTRY_COMPARE(mBoard->Count(cCmdBacklight), 1);
        // The first byte stays 1 even at level 0, and the second is the level: 55 is 0x37.
        QCOMPARE(mBoard->Last(cCmdBacklight).payload, QByteArray("\x01\x00", 2));
        slider->setValue(55);
        QTRY_COMPARE(mBoard->Count(cCmdBacklight), 2);
        QCOMPARE(mBoard->Last(cCmdBacklight).payload, QByteArray("\x01\x37", 2));
    }

    void theInformationComesBackAfterAReplug()
    {
        mBoard->Unplug();
        QTRY_VERIFY(!gKz4.mConnected);
        QTRY_COMPARE(Text("edtCommStatus"), QString("Not Present"));
        QCOMPARE(PictureColour(Lamp(*mWindow)), QColor(Qt::darkGray));
        // The running time is the one field that keeps its last text when the board goes; the
        // others are emptied.
        const QString runTime = Text("edtRuntime");
        mWindow->UpdateBoardInfo();
        for (const char* field : {"edtSerNum", "edtHwRev", "edtBootVer", "edtAppVer", "edtVolt_12", "edtVolt_5"})
            QVERIFY2(Text(field).isEmpty(), field);
        QCOMPARE(Text("edtRuntime"), runTime);

        // The new board has the same identity as the old one. The fields must fill again all the
        // same, although an unchanged report rewrites nothing while a board stays connected.
        PlugSurface();
        QTRY_COMPARE(InfoField("edtSerNum"), QString("0xAB12CD"));
        QCOMPARE(Text("edtBootVer"), QString("1.2.3.4"));
        QTRY_COMPARE(Text("edtCommStatus"), QString("Connected"));
    }

    void connectByHand()
    {
        auto* autoConnect = Find<QCheckBox>(mWindow, "chkAutoConnect");
        auto* connectButton = Find<QPushButton>(mWindow, "btnConnect");
        // Automatic connection is on at the start, so this click turns it off, which frees the
        // Connect button for use by hand.
        autoConnect->click();
        QVERIFY(connectButton->isEnabled());
        QVERIFY(!gKz4.mAutoConnect);
        // Unchecking Connect closes the port; the board stays present.
        connectButton->click();
        QTRY_COMPARE(Text("edtCommStatus"), QString("Present (Not Connected)"));
        QVERIFY(!connectButton->isChecked());
        connectButton->click();
        QTRY_COMPARE(Text("edtCommStatus"), QString("Connected"));
        QVERIFY(connectButton->isChecked());
        // Turns automatic connection on again, as the other tests expect it, and locks the button.
        autoConnect->click();
        QVERIFY(!connectButton->isEnabled());
    }

    // Last: the device threads do not start again once stopped.
    void exitStopsTheThreadsAndEndsTheLoop()
    {
        QVERIFY(gKz4.isRunning());
        QEventLoop loop;
        // The click waits for the loop to run; an exit requested before exec() would not end it.
        QTimer::singleShot(0, this, [this] { Find<QPushButton>(mWindow, "btnExit")->click(); });
        // Ends a loop that Exit failed to stop. Its code 1 tells that case from the 0 of a normal
        // exit.
        QTimer::singleShot(TestWaits::cHangMs, &loop, [&loop] { loop.exit(1); });
        QCOMPARE(loop.exec(), 0);
        // Checked without waiting: the threads must already have stopped when the loop returns.
        QVERIFY(!gKz4.isRunning());
        QVERIFY(!gWingA.isRunning());
        QVERIFY(!gWingB.isRunning());
        QVERIFY(!gKz4.mConnected);
    }
};

TESSRA_TEST_MAIN(TestStatusTest)
#include "tst_teststatus.moc"
