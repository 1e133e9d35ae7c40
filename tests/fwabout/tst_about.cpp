/*
 * Drives the about page through the real navigator and compares its labels with values the test
 * writes straight into the surface and the fake wing devices. The pages are started once for the
 * whole run, so the tests share one navigator, the global device objects and a fake system root on
 * disk. Each test sets its state first and then enters the page through Open, since the labels are
 * checked only after the page has been shown again. The two formatting tests need no page and call
 * the static functions directly.
 */
#include "AboutDlg.h"
#include "FakeWings.h"
#include "FormGeometry.h"
#include "HostPlatform.h"
#include "OrvDevice.h"
#include "PageTestBase.h"
#include "SysSettings.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QSignalSpy>
#include <QStackedWidget>

// The about page among the program's pages: its version texts, the columns
// of the surface and the connected wings, the board model, and its soft
// keys.
class AboutTest : public PageTestBase
{
    Q_OBJECT

    HostPlatform mPlatform;
    // Set in initTestCase; boardModel later writes its model file below it.
    QString mSystemRoot;

    static AboutDlg* Page() { return qobject_cast<AboutDlg*>(gGuiNavigator.GetPage(eAboutPage)); }
    static QString Text(const char* name) { return Child<QLabel>(Page(), name)->text(); }
    // isVisible is true only when all the parents are visible too, so this has a meaning only
    // while the page is on the screen.
    static bool Shown(const char* name) { return Child<QWidget>(Page(), name)->isVisible(); }

    // Writes the fields directly and notifies nobody, so a page already shown has to be entered
    // again before its texts are compared.
    static void SetInfo(OrvDevice* device, DWORD serial, WORD revision, DWORD boot, DWORD firmware)
    {
        device->mSerialNumber = serial;
        device->mHwRevision = revision;
        device->mBootVersion = boot;
        device->mFwVersion = firmware;
    }

    // Home, then the page from opener (Home itself or a page over it).
    static bool Open(E_PageId opener = eHomePage)
    {
        GoHome();
        if (opener != eHomePage) {
            gGuiNavigator.GotoPage(opener);
            if (!WaitIdle())
                return false;
        }
        gGuiNavigator.GotoPage(eAboutPage);
        return WaitIdle() && gGuiNavigator.CurrentPageId() == eAboutPage;
    }

private slots:
    void initTestCase()
    {
        // The board model comes from below a root of the test's own.
        mSystemRoot = QDir::tempPath() + "/system";
        // Only the folder is made, with no model file in it: boardModel starts from the case where
        // the board has none.
        QVERIFY(QDir().mkpath(mSystemRoot + "/proc/device-tree"));
        mPlatform.SetSystemRoot(mSystemRoot);
        // The platform is in place before the pages start, so nothing they read while starting
        // comes from the real machine's root.
        Platform::SetInstance(&mPlatform);
        InitGuiResources();
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        StartPages();
    }

    void cleanupTestCase()
    {
        StopPages();
        WingCtrlTest::Reset();
        // Cleared only after the pages have stopped, and before mPlatform is destroyed with the
        // test object, so no dangling pointer stays behind.
        Platform::SetInstance(nullptr);
    }

    // Runs before every test and every data row. The devices are globals, so without this the
    // values one row of columns sets would show up in the next.
    void init()
    {
        WingCtrlTest::Reset();
        SetInfo(&gKz4, 0xFFFFFFFF, 0, 0, 0);
    }

    // Whatever the form says, the page names the edition.
    void title()
    {
        QVERIFY(Open());
        QCOMPARE(Text("lblTitle"), QStringLiteral("Valmora"));
        QCOMPARE(Text("lblSwVer"), SysSettings::VersionString());
        QCOMPARE(Text("lblBuildNum"), SysSettings::BuildString());
        QVERIFY(Text("lblSwUpdate").contains(QLatin1String(AboutDlg::cUpdateAddress)));
        QVERIFY(!Child<QWidget>(Page(), "btnLogFile")->isEnabled());
    }

    // Below 0x10000 the word reads as two parts, from there on as four. The last byte is always
    // two hex digits and the others are decimal: 0x0A0B0C0D gives 10, 11, 12 and 0d, while 0x0203
    // gives just 2 and 03.
    void formatVersion_data()
    {
        QTest::addColumn<uint>("word");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes 1, 2, 3, 4") << 0x01020304u << "1.2.3.04";
        QTest::newRow("bytes 10, 11, 12, 13") << 0x0A0B0C0Du << "10.11.12.0d";
        QTest::newRow("bytes 2, 3, below 0x10000") << 0x0203u << "2.03";
        QTest::newRow("0x0105") << 0x0105u << "1.05";
        QTest::newRow("0") << 0u << "0.00";
        QTest::newRow("0x10000, the first long one") << 0x10000u << "0.1.0.00";
        QTest::newRow("all ones") << 0xFFFFFFFFu << "255.255.255.ff";
    }

    void formatVersion()
    {
        QFETCH(uint, word);
        QFETCH(QString, text);
        QCOMPARE(AboutDlg::FormatVersion(word), text);
    }

    // The id is upper-case hex without leading zeros, so 0x00000A2B becomes 0xA2B. All ones is the
    // value init gives the surface.
    void formatId_data()
    {
        QTest::addColumn<uint>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("no board yet") << 0xFFFFFFFFu << "0xFFFFFFFF";
        QTest::newRow("0") << 0u << "0x0";
        QTest::newRow("lower half only") << 0x00000A2Bu << "0xA2B";
    }

    void formatId()
    {
        QFETCH(uint, id);
        QFETCH(QString, text);
        QCOMPARE(AboutDlg::FormatId(id), text);
    }

    // The surface's column always; a wing's while it is connected, its
    // hardware revision one above the stored one.
    void columns_data()
    {
        QTest::addColumn<bool>("wing1");
        QTest::addColumn<bool>("wing2");
        QTest::newRow("surface only") << false << false;
        QTest::newRow("with wing 1") << true << false;
        QTest::newRow("with both wings") << true << true;
    }

    void columns()
    {
        QFETCH(bool, wing1);
        QFETCH(bool, wing2);
        WingCtrlTest::SetConnected(WingCtrl::eWingSlot1, wing1);
        WingCtrlTest::SetConnected(WingCtrl::eWingSlot2, wing2);
        // The surface and wing 1 both store revision 2 on purpose: the surface must show 2 and the
        // wing 3, which tells the two rules apart.
        SetInfo(&gKz4, 0x00C0FFEE, 2, 0x0102, 0x01020304);
        SetInfo(WingCtrlTest::FakeDevice(0), 0x12345678, 2, 0x0A0B0C0D, 0x0203);
        // Fake device 0 belongs to slot 1 and device 1 to slot 2. Both are filled in every row, so
        // a hidden column is hidden because its wing is not connected, not for lack of data.
        SetInfo(WingCtrlTest::FakeDevice(1), 0xFFFFFFFF, 0, 0, 0x03040506);
        QVERIFY(Open());
        QCOMPARE(Child<QStackedWidget>(Page(), "stkHwInfo")->currentWidget()->objectName(), QStringLiteral("pgWings"));
        QVERIFY(Shown("frmSurface"));
        QCOMPARE(Text("lblFirmwareVer"), QStringLiteral("1.2.3.04"));
        QCOMPARE(Text("lblBootVer"), QStringLiteral("1.02"));
        QCOMPARE(Text("lblHwRev"), QStringLiteral("2"));
        QCOMPARE(Text("lblRdmId"), QStringLiteral("0xC0FFEE"));
        QCOMPARE(Shown("frmWing1"), wing1);
        QCOMPARE(Shown("frmWing2"), wing2);
        if (wing1) {
            QCOMPARE(Text("lblWing1FirmwareVer"), QStringLiteral("2.03"));
            QCOMPARE(Text("lblWing1BootVer"), QStringLiteral("10.11.12.0d"));
            QCOMPARE(Text("lblWing1HwRev"), QStringLiteral("3"));
            QCOMPARE(Text("lblWing1RdmId"), QStringLiteral("0x12345678"));
        }
        if (wing2) {
            QCOMPARE(Text("lblWing2FirmwareVer"), QStringLiteral("3.4.5.06"));
            QCOMPARE(Text("lblWing2HwRev"), QStringLiteral("1"));
            QCOMPARE(Text("lblWing2RdmId"), QStringLiteral("0xFFFFFFFF"));
            // The longest texts the columns can get, whole on the screen.
            SetInfo(&gKz4, 0xFFFFFFFF, 65535, 0xFFFFFFFF, 0xFFFFFFFF);
            // A wing shows one more than it stores, so 65534 comes out as 65535, the largest
            // 16-bit value, matching the surface's five digits.
            SetInfo(WingCtrlTest::FakeDevice(0), 0xFFFFFFFF, 65534, 0xFFFFFFFF, 0xFFFFFFFF);
            // Leaving for another page and coming back makes the about page take up the new
            // values, with both wings still connected.
            gGuiNavigator.GotoPage(eAppsPage);
            QVERIFY(WaitIdle());
            emit gGuiNavigator.GoBack();
            QVERIFY(WaitIdle());
            QCOMPARE(Text("lblWing1HwRev"), QStringLiteral("65535"));
            FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
        }
    }

    // A board without a model file hides the "CPU:" row; with one it shows.
    void boardModel()
    {
        // Has to come before the file is written. The second Open below then shows that the model
        // is looked up on each entry to the page, not once at the start.
        QVERIFY(Open());
        QVERIFY(!Shown("lblRPiModelTxt"));
        QVERIFY(!Shown("lblRPiModel"));
        QFile model(mSystemRoot + "/proc/device-tree/model");
        QVERIFY(model.open(QIODevice::WriteOnly));
        // The text has 30 characters; the explicit length of 31 keeps the closing zero byte, which
        // device-tree strings carry in the real file too.
        model.write(QByteArray("Raspberry Pi 3 Model B Rev 1.2\0", 31));
        // Closing flushes the data to disk before the page reads it.
        model.close();
        QVERIFY(Open());
        QVERIFY(Shown("lblRPiModelTxt"));
        QCOMPARE(Text("lblRPiModelTxt"), QStringLiteral("CPU:"));
        QCOMPARE(Text("lblRPiModel"), SysSettings::BoardModel());
        // The comparison above would also pass with both sides empty, so this makes sure a model
        // was really read.
        QVERIFY(!Text("lblRPiModel").isEmpty());
    }

    // Soft key 1 asks for the credits page, 2 does nothing, 3 goes back to
    // whichever page opened the page.
    void softKeys_data()
    {
        QTest::addColumn<int>("opener");
        QTest::newRow("from Home") << int(eHomePage);
        QTest::newRow("from the apps page") << int(eAppsPage);
    }

    void softKeys()
    {
        QFETCH(int, opener);
        QVERIFY(Open(E_PageId(opener)));
        // Created after Open, so it counts only what the key press causes. A count of 0 also rules
        // out the same page being shown a second time, which the page id alone would not reveal.
        QSignalSpy shown(&gGuiNavigator, SIGNAL(NewPageDisplayed(E_PageId)));
        // OnSoftButton counts from 0, so 1 here is the second key.
        gGuiNavigator.OnSoftButton(1);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eAboutPage);
        QCOMPARE(shown.count(), 0);
        gGuiNavigator.OnSoftButton(0);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eLicensePage);
        // Coming back from the credits page must not make that page the new opener: the third key
        // below still has to lead to the page the test began from.
        emit gGuiNavigator.GoBack();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eAboutPage);
        gGuiNavigator.OnSoftButton(2);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), E_PageId(opener));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
TESSRA_TEST_MAIN(AboutTest)
#include "tst_about.moc"
