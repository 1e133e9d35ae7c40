#include "TestNetwork.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

TestNetwork::TestNetwork() = default;

TestNetwork::~TestNetwork()
{
    for (const QString& name : qAsConst(mInterfaces))
        Ip({QStringLiteral("link"), QStringLiteral("del"), name});
    for (const QString& ns : qAsConst(mNamespaces))
        Ip({QStringLiteral("netns"), QStringLiteral("del"), ns});
}

bool TestNetwork::IsPrivateNamespace()
{
    // The test command marks the namespace it made; where the machine's own
    // namespace can be seen, it must also differ from ours.
    if (qgetenv("TESSRA_PRIVATE_NETNS") != "1")
        return false;
    const QString own = QFileInfo(QStringLiteral("/proc/self/ns/net")).symLinkTarget();
    const QString machine = QFileInfo(QStringLiteral("/proc/1/ns/net")).symLinkTarget();
    return machine.isEmpty() || own != machine;
}

QString TestNetwork::NamespaceName(const QString& name)
{
    // The process id tells runs at once apart; the random part keeps a
    // name left by a run that was killed from meeting a later process with
    // the same id.
    static const QString sMark = QStringLiteral("%1-%2")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QRandomGenerator::global()->bounded(0x10000), 4, 16, QLatin1Char('0'));
    return name + QLatin1Char('-') + sMark;
}

int TestNetwork::Ip(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("ip"), arguments);
    if (!process.waitForFinished(TestWaits::cHangMs))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool TestNetwork::AddInterface(const QString& name, const QString& cidrAddress)
{
    const QString peer = (QStringLiteral("s-") + name).left(15);
    const QString sink = QStringLiteral("tessra-sink");
    if (!AddVethPair(name, peer) || !MoveToNamespace(peer, sink) || !SetUp(peer, sink))
        return false;
    if (!cidrAddress.isEmpty() && !SetAddress(name, cidrAddress))
        return false;
    return SetUp(name) && AwaitRunning(name);
}

bool TestNetwork::AwaitRunning(const QString& name)
{
    // "ip link set up" returns before the kernel reports the link running
    // (its link watch passes the carrier on later), and code that picks an
    // interface by that flag would find none in between.
    return QTest::qWaitFor(
        [&name] {
            return QNetworkInterface::interfaceFromName(name).flags().testFlag(QNetworkInterface::IsRunning);
        },
        TestWaits::cHangMs);
}

bool TestNetwork::AddVethPair(const QString& name, const QString& peerName)
{
    if (!IsPrivateNamespace())
        return false;
    if (Ip({QStringLiteral("link"), QStringLiteral("add"), name, QStringLiteral("type"), QStringLiteral("veth"),
            QStringLiteral("peer"), QStringLiteral("name"), peerName}) != 0)
        return false;
    mInterfaces << name;
    return true;
}

bool TestNetwork::MoveToNamespace(const QString& interfaceName, const QString& name)
{
    if (!IsPrivateNamespace())
        return false;
    const QString namespaceName = NamespaceName(name);
    if (!mNamespaces.contains(namespaceName)) {
        if (Ip({QStringLiteral("netns"), QStringLiteral("add"), namespaceName}) != 0)
            return false;
        mNamespaces << namespaceName;
    }
    return Ip({QStringLiteral("link"), QStringLiteral("set"), interfaceName, QStringLiteral("netns"),
               namespaceName}) == 0;
}

bool TestNetwork::SetAddress(const QString& name, const QString& cidrAddress, const QString& namespaceName)
{
    if (!IsPrivateNamespace())
        return false;
    QStringList arguments;
    if (!namespaceName.isEmpty())
        arguments << QStringLiteral("-n") << NamespaceName(namespaceName);
    arguments << QStringLiteral("addr") << QStringLiteral("add") << cidrAddress << QStringLiteral("dev") << name;
    return Ip(arguments) == 0;
}

bool TestNetwork::SetUp(const QString& name, const QString& namespaceName)
{
    if (!IsPrivateNamespace())
        return false;
    QStringList arguments;
    if (!namespaceName.isEmpty())
        arguments << QStringLiteral("-n") << NamespaceName(namespaceName);
    arguments << QStringLiteral("link") << QStringLiteral("set") << name << QStringLiteral("up");
    return Ip(arguments) == 0;
}

void TestNetwork::Remove(const QString& name)
{
    if (!IsPrivateNamespace())
        return;
    Ip({QStringLiteral("link"), QStringLiteral("del"), name});
    mInterfaces.removeAll(name);
}
