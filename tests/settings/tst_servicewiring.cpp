#include "HostJournal.h"
#include "LogMsg.h"
#include "RemoteNode.h"
#include "ServiceWiring.h"
#include "Scheduler.h"
#include "SysSettings.h"
#include "SettingsFiles.h"
#include "TestMain.h"

#include <QFile>

namespace
{
QByteArray Log()
{
    return ReadAll(LogFilePath());
}
}

class ServiceWiringTest : public QObject
{
    Q_OBJECT

private slots:
    void settingsReachTheSubsystemsAbove()
    {
        ConnectSettingsServices();
        ConnectSettingsServices();   // a second call adds no second connection
        SysSettings* settings = SysSettings::GetInstance();

        // The scheduler's clock: UTC plus the offset the settings gave it
        // (none before the settings file is read).
        QCOMPARE(settings->CurrentDateTime().offsetFromUtc(), 0);
        Scheduler::GetInstance()->SetTimeSettings({"", "10", "", ""});
        QCOMPARE(settings->CurrentDateTime().offsetFromUtc(), 10 * 3600);

        QFile::remove(LogFilePath());
        settings->SaveSettings();
        // The protocol opens again, on eth0 where a test made one.
        const QByteArray started = Log();
        QCOMPARE(started.count("[VexaProtocol] Error: Unable to find interface") +
                     started.count("[VexaProtocol] Interface eth0: Joined"),
                 1);

        gRemoteShowNode = QStringLiteral("127.0.0.1");
        T_WiFiParams params;
        params.Mode = eWiFiClient;
        params.Ssid = QStringLiteral("Venue");
        params.Password = QStringLiteral("secret-words");
        QVERIFY(settings->ApplyWiFi(params, true));
        gRemoteShowNode.clear();
        const QByteArray log = Log();
        QVERIFY(log.contains("[VexaProtocol] Tx: 127.0.0.1 - Tessra:::WiFi:::Resp:::Mode = 2\\nSSID = Venue\\n"));
        QVERIFY(!log.contains("secret-words"));
    }
};

TESSRA_TEST_MAIN(ServiceWiringTest)
#include "tst_servicewiring.moc"
