/*
 * Drives the Wi-Fi page as an operator would, against a host platform that records requests and
 * gives canned command output. Each test starts from the state init() leaves, opens the page,
 * fills fields by object name and presses a soft key. It then compares three things: the page now
 * showing, the settings the service holds and the requests in the journal. Canned output has to be
 * set before the click that starts a scan, and stored settings before the page opens, because the
 * page shows what was there at that moment.
 */
#include "HostPlatform.h"
#include "SchedPagesRig.h"
#include "TestMain.h"
#include "WiFiRules.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

// The Wi-Fi page: the network scan through the platform, the modes and
// what Apply hands the settings service, the stored password that never
// comes back into its field, settings another console sent, and the soft
// keys.
class WiFiPageTest : public SchedPagesTest
{
    Q_OBJECT

    template <typename T = QWidget>
    static T* Field(const char* name)
    {
        // The default type is enough for checks that every widget answers, such as isEnabled or
        // styleSheet; a test names the real type when it needs text, value or echoMode.
        return Child<T>(WiFi(), name);
    }
    static QString Text(const char* name) { return Field<QLineEdit>(name)->text(); }
    // setText replaces the whole text and emits textChanged but not textEdited, so a page handler
    // that should react in these tests must listen to the former.
    static void Type(const char* name, const QString& text) { Field<QLineEdit>(name)->setText(text); }
    // Pages are told apart by object name, so the tests don't depend on their order in the stack.
    static QString StackPage() { return Field<QStackedWidget>("stkPages")->currentWidget()->objectName(); }
    // The cast is unchecked: it holds just as long as the installed platform is the HostPlatform.
    static HostPlatform& Host() { return static_cast<HostPlatform&>(Platform::Get()); }
    // This is a reference into the service, so each call reads what is stored at that moment; a
    // test that needs an earlier value has to copy it first.
    static const T_WiFiParams& Stored() { return SysSettings::GetInstance()->StoredWiFi(); }

    static T_WiFiParams Client(const QString& ssid, const QString& password, const QString& ip = QString(),
                               const QString& netmask = QString())
    {
        T_WiFiParams params;
        params.Mode = eWiFiClient;
        params.Ssid = ssid;
        params.Password = password;
        params.StaticIp = ip;
        params.Netmask = netmask;
        return params;
    }

    // A failing QVERIFY leaves this helper only, not the test that called it; the failure is still
    // recorded. The password may be stored in another form than given, so read it back through
    // Stored() before comparing.
    static void Store(T_WiFiParams params) { QVERIFY(SysSettings::GetInstance()->ApplyWiFi(params, false)); }

    // Apply as soft key 1 does; true when the page went back, else the box
    // it showed has been answered.
    bool Apply()
    {
        // The answer is prepared before the key is pressed, so it is ready whenever the box
        // appears.
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eYes);
        WiFi()->OnSoftBtn1();
        if (!WaitIdle())
            return false;
        // Acceptance and a properly reported refusal both return true, so callers must compare
        // CurrentPageId afterwards to know which one they got.
        if (gGuiNavigator.CurrentPageId() != eWiFiPage)
            return true;
        // Exactly one box with this title and text counts as a refusal; a second box or another
        // message makes Apply fail.
        return Answered(answers) && answers.Asked() == QStringList{QStringLiteral("WiFi Settings Error")} &&
               LastBoxText() == QStringLiteral("Incorrect WiFi settings entered.");
    }

private slots:
    void init()
    {
        ResetRig();
        Store(T_WiFiParams());
        Host().SetCannedOutput(QStringLiteral("iwlist"), QByteArray());
        // Cleared last, so that nothing the reset or the store recorded enters the counts the
        // tests make.
        HostJournal::Instance().Clear();
    }

    // The scan's names, each once, hidden ones left out, every name plain
    // data; a tapped row becomes the selected network.
    void scan()
    {
        const QString marker = QDir::tempPath() + QStringLiteral("/pwned");
        // The quote would close a quoted shell argument and the semicolon would start a touch
        // command. If the name were ever run through a shell, the marker file would appear.
        const QString hostile = QStringLiteral("x\";touch ") + marker + QStringLiteral(";");
        // Five ESSID lines give three rows: the empty name is dropped and the second Stage is a
        // duplicate. The last name holds a quote itself, so the parser must read up to the closing
        // quote of the line and not stop at the first one.
        const QByteArray output = QByteArrayLiteral("wlan0     Scan completed :\n"
                                                    "          Cell 01 - Address: 00:11:22:33:44:55\n"
                                                    "                    ESSID:\"Stage\"\n"
                                                    "          Cell 02 - Address: 00:11:22:33:44:56\n"
                                                    "                    ESSID:\"\"\n"
                                                    "                    ESSID:\"Foyer Guest\"\n"
                                                    "                    ESSID:\"Stage\"\n"
                                                    "                    ESSID:\"") +
                                  hostile.toUtf8() + QByteArrayLiteral("\"\n");
        Host().SetCannedOutput(QStringLiteral("iwlist"), output);
        QVERIFY(Open(eWiFiPage));
        QCOMPARE(StackPage(), QStringLiteral("pgDisabled"));
        FormGeometry::Verify(WiFi(), Screen());
        Field<QRadioButton>("radioClient")->click();
        QCOMPARE(StackPage(), QStringLiteral("pgClient"));
        Field<QPushButton>("btnRefresh")->click();
        auto* list = Field<QListWidget>("lstSSIDs");
        QCOMPARE(Rows(list), (QStringList{QStringLiteral("Stage"), QStringLiteral("Foyer Guest"), hostile}));
        QVERIFY(!QFile::exists(marker));
        const QList<T_HostRequest> scans = HostJournal::Instance().Entries(E_HostAction::WiFi);
        // One entry after the click means that neither opening the page nor choosing client mode
        // scans by itself.
        QCOMPARE(scans.size(), 1);
        QCOMPARE(scans[0].program, QStringLiteral("iwlist"));
        // Program and arguments are recorded apart, so no command line has to be split or quoted.
        QCOMPARE(scans[0].arguments, (QStringList{QStringLiteral("wlan0"), QStringLiteral("scan")}));

        Tap(list->viewport(), list->visualItemRect(list->item(2)).center());
        QCOMPARE(Text("edtSSID"), hostile);
        Tap(list->viewport(), list->visualItemRect(list->item(1)).center());
        QCOMPARE(Text("edtSSID"), QStringLiteral("Foyer Guest"));
        FormGeometry::Verify(WiFi(), Screen());

        // A name the configuration file cannot hold is refused.
        Tap(list->viewport(), list->visualItemRect(list->item(2)).center());
        // Eleven characters, the same password that addresses() gets accepted, so the refusal here
        // can only come from the name.
        Type("edtPassword", QStringLiteral("long enough"));
        QVERIFY(Apply());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eWiFiPage);
        QCOMPARE(Stored().Mode, int(eWiFiOff));

        // A scan without output leaves the list empty.
        Host().SetCannedOutput(QStringLiteral("iwlist"), QByteArray(), 255);
        // The list held three rows, so a count of 0 also shows that a refresh replaces the old
        // rows instead of adding to them.
        Field<QPushButton>("btnRefresh")->click();
        QCOMPARE(list->count(), 0);
    }

    // Access point: empty strings and channel 0 go to the service, which
    // chooses them; the page goes back.
    void accessPoint()
    {
        QVERIFY(Open(eWiFiPage));
        QCOMPARE(Text("edtWAP_SSID"), WiFiDlg::cAutomatic);
        Field<QRadioButton>("radioWAP")->click();
        QCOMPARE(StackPage(), QStringLiteral("pgWAP"));
        QVERIFY(!Field("edtWAP_SSID")->isEnabled());
        QVERIFY(!Field("edtDhcpBase")->isEnabled());
        // pgWAP is the current page here, so the channel field is hidden itself and not merely on
        // a page out of view.
        QVERIFY(!Field("edtChannel")->isVisible());
        FormGeometry::Verify(WiFi(), Screen());
        QVERIFY(Apply());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        QCOMPARE(Stored().Mode, int(eWiFiAccessPoint));
        // The fields show the automatic text, but that text must not be stored as if the operator
        // had typed it; the service gets empty strings.
        QCOMPARE(Stored().Password, QString());
        QCOMPARE(Stored().StaticIp, QString());
        QCOMPARE(Stored().Netmask, QString());
        QCOMPARE(int(Stored().Channel), 0);
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::WiFi).size(), 1);

        // Stored access-point settings show in the disabled fields, the
        // password masked.
        T_WiFiParams ap;
        ap.Mode = eWiFiAccessPoint;
        ap.Ssid = QStringLiteral("Tessra-1234");
        ap.Password = QStringLiteral("secret-ap");
        ap.StaticIp = QStringLiteral("192.168.7.1");
        ap.Channel = 9;
        // Loaded straight into the form without storing, so this part checks display alone.
        WiFi()->LoadSettings(ap);
        QCOMPARE(Text("edtWAP_SSID"), QStringLiteral("Tessra-1234"));
        QCOMPARE(Text("edtDhcpBase"), QStringLiteral("192.168.7.1"));
        QCOMPARE(Field<QLineEdit>("edtWAPPassword")->echoMode(), QLineEdit::Password);
        QCOMPARE(Field<QSpinBox>("edtChannel")->value(), 9);
        // Client settings carry no access-point values, so the fields return to the automatic
        // text. The echo mode must go back to Normal with them, or that word would show as dots.
        WiFi()->LoadSettings(Client(QStringLiteral("Stage"), QString()));
        QCOMPARE(Text("edtWAPPassword"), WiFiDlg::cAutomatic);
        QCOMPARE(Field<QLineEdit>("edtWAPPassword")->echoMode(), QLineEdit::Normal);
    }

    // Refused records keep the page and its fields.
    void refused_data()
    {
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<QString>("password");
        QTest::newRow("no network") << "" << "long enough";
        // Five characters, while a WPA passphrase needs at least eight.
        QTest::newRow("short password") << "Stage" << "short";
        // An empty password means the stored key, and init() has stored no network whose key could
        // be kept.
        QTest::newRow("no stored password") << "Stage" << "";
    }
    void refused()
    {
        QFETCH(QString, ssid);
        QFETCH(QString, password);
        QVERIFY(Open(eWiFiPage));
        Field<QRadioButton>("radioClient")->click();
        Type("edtSSID", ssid);
        Type("edtPassword", password);
        QVERIFY(Apply());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eWiFiPage);
        QCOMPARE(StackPage(), QStringLiteral("pgClient"));
        QCOMPARE(Text("edtSSID"), ssid);
        // The entry stays as typed, so the operator can correct it instead of starting again.
        QCOMPARE(Text("edtPassword"), password);
        QCOMPARE(Stored().Mode, int(eWiFiOff));
    }

    // The optional addresses: empty ones pass, a partial one shows crimson.
    void addresses()
    {
        QVERIFY(Open(eWiFiPage));
        Field<QRadioButton>("radioClient")->click();
        Type("edtStaticIp", QStringLiteral("10.0.0"));
        QCOMPARE(Field("edtStaticIp")->styleSheet(), QStringLiteral("color:crimson"));
        Type("edtStaticIp", QStringLiteral("10.0.0.9"));
        QCOMPARE(Field("edtStaticIp")->styleSheet(), QStringLiteral("color:white"));
        // Cleared again before Apply, so the empty StaticIp below shows that a missing address is
        // accepted.
        Type("edtStaticIp", QString());
        Type("edtSSID", QStringLiteral("Stage"));
        Type("edtPassword", QStringLiteral("long enough"));
        QVERIFY(Apply());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        QCOMPARE(Stored().Mode, int(eWiFiClient));
        QCOMPARE(Stored().Ssid, QStringLiteral("Stage"));
        // What is stored is the key derived from both network name and passphrase, not the
        // passphrase. This is why a stored key fits one network name only.
        QCOMPARE(Stored().Password, WiFiRules::WpaKey(QStringLiteral("Stage"), QStringLiteral("long enough")));
        QCOMPARE(Stored().StaticIp, QString());
    }

    // Stored client settings fill the fields but the password; an empty
    // password keeps the stored key of that network, and of no other.
    void storedPassword()
    {
        Store(Client(QStringLiteral("Stage"), QStringLiteral("long enough"), QStringLiteral("10.0.0.9"),
                     QStringLiteral("255.0.0.0")));
        // Copied now, because the later Apply changes the settings that Stored() refers to.
        const QString key = Stored().Password;
        QVERIFY(Open(eWiFiPage));
        QVERIFY(Field<QRadioButton>("radioClient")->isChecked());
        QCOMPARE(Text("edtSSID"), QStringLiteral("Stage"));
        QCOMPARE(Text("edtStaticIp"), QStringLiteral("10.0.0.9"));
        QCOMPARE(Text("edtNetmask"), QStringLiteral("255.0.0.0"));
        QCOMPARE(Text("edtPassword"), QString());
        QVERIFY(!Field<QLineEdit>("edtPassword")->placeholderText().isEmpty());
        QCOMPARE(Field<QLineEdit>("edtPassword")->echoMode(), QLineEdit::PasswordEchoOnEdit);

        // The password field is still empty, and the stored key was derived for Stage, so it can't
        // serve Foyer.
        Type("edtSSID", QStringLiteral("Foyer"));
        QVERIFY(Apply());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eWiFiPage);
        QCOMPARE(Stored().Ssid, QStringLiteral("Stage"));

        Type("edtSSID", QStringLiteral("Stage"));
        // The changed netmask proves that the record was really applied, while the equal key shows
        // it was kept as it was and not derived a second time.
        Type("edtNetmask", QStringLiteral("255.255.0.0"));
        QVERIFY(Apply());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        QCOMPARE(Stored().Password, key);
        QCOMPARE(Stored().Netmask, QStringLiteral("255.255.0.0"));
    }

    // Settings another console sent reload the form.
    void remoteSettings()
    {
        QVERIFY(Open(eWiFiPage));
        // The settings arrive as "name = value" lines. The last one has no equals sign and must
        // not stop the others from loading.
        emit SysSettings::GetInstance()->RemoteWiFiSettings(
            {QStringLiteral("Mode = 2"), QStringLiteral("SSID = Remote"), QStringLiteral("Password = "),
             QStringLiteral("StaticIp = 10.1.1.9"), QStringLiteral("Netmask = 255.0.0.0"), QStringLiteral("junk")});
        QCOMPARE(StackPage(), QStringLiteral("pgDisabled")); // queued
        // The form reloads from the event loop, which QTRY_COMPARE keeps running until the page
        // changes; the fields must be filled by then, since they are compared without waiting.
        QTRY_COMPARE(StackPage(), QStringLiteral("pgClient"));
        QCOMPARE(Text("edtSSID"), QStringLiteral("Remote"));
        QCOMPARE(Text("edtStaticIp"), QStringLiteral("10.1.1.9"));
        QCOMPARE(Text("edtNetmask"), QStringLiteral("255.0.0.0"));
        QCOMPARE(Text("edtPassword"), QString());
    }

    // 1 applies, 2 does nothing, 3 closes without applying.
    void softKeys()
    {
        QVERIFY(Open(eWiFiPage));
        // Choosing a mode changes the form alone; the checks after key 3 show that it was neither
        // stored nor sent.
        Field<QRadioButton>("radioWAP")->click();
        WiFi()->OnSoftBtn2();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eWiFiPage);
        WiFi()->OnSoftBtn3();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        QCOMPARE(Stored().Mode, int(eWiFiOff));
        QVERIFY(HostJournal::Instance().Entries(E_HostAction::WiFi).isEmpty());
        QVERIFY(Open(eWiFiPage));
        Field<QRadioButton>("radioDisabled")->click();
        QVERIFY(Apply());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        // The mode was already off, yet one request is made: Apply does not skip settings equal to
        // the stored ones.
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::WiFi).size(), 1);
    }
};

TESSRA_TEST_MAIN(WiFiPageTest)
#include "tst_wifipage.moc"
