/*
 * Turns a text list of kind=path pairs into serial ports with product ids and hands them to the
 * host platform. ListFromEnvironment reads the variable, has Parse check the whole list, and
 * registers ports only once that succeeded, so a bad entry leaves the platform untouched. In the
 * board build it does nothing and reports success.
 */
#include "BoardPorts.h"

#include "Failure.h"
#include "LinkProtocol.h"
#include "LogMsg.h"

#if !defined(TESSRA_BOARD)
#include "HostPlatform.h"
#endif

#include <QDir>
#include <QStringList>

namespace
{
struct T_Kind
{
    const char* name;
    quint16 productId;
};

const T_Kind cKinds[] = {
    {"surface", LinkProtocol::cProductSurface},
    {"wing", LinkProtocol::cProductWing},
    {"oldwing", LinkProtocol::cProductWingOld},
};
} // namespace

bool BoardPorts::Parse(const QString& list, QList<T_BoardPort>* ports, QString* why)
{
    QList<T_BoardPort> parsed;
    const QStringList items = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        // The first equals sign splits the item, so a path may itself contain one.
        const int equals = item.indexOf(QLatin1Char('='));
        if (equals < 0)
            return Fail(why, QStringLiteral("\"%1\" is not kind=path").arg(item));
        const QString kind = item.left(equals).trimmed();
        // Cleaned before the prefix check below, so dot segments cannot lead out: /dev/../etc/x
        // becomes /etc/x and is refused. An empty path fails there too.
        const QString path = QDir::cleanPath(item.mid(equals + 1).trimmed());
        const T_Kind* found = nullptr;
        for (const T_Kind& known : cKinds) {
            if (kind == QLatin1String(known.name))
                found = &known;
        }
        if (!found)
            return Fail(why, QStringLiteral("unknown board kind \"%1\" (surface, wing, oldwing)").arg(kind));
        // Only device nodes: the console opens and writes whatever is named.
        if (!path.startsWith(QLatin1String("/dev/")))
            return Fail(why, QStringLiteral("\"%1\" is not a device under /dev").arg(path));
        parsed.append({path, found->productId});
    }
    // Written only after every item passed; on failure the caller's list keeps its old contents. A
    // null pointer just checks the text.
    if (ports)
        *ports = parsed;
    return true;
}

bool BoardPorts::ListFromEnvironment(QString* why)
{
#if defined(TESSRA_BOARD)
    Q_UNUSED(why);
    return true;
#else
    // Set but empty is not the same as unset: it parses to zero ports and goes on to the
    // empty-list case below.
    if (!qEnvironmentVariableIsSet(cVariable))
        return true;
    QList<T_BoardPort> ports;
    QString reason;
    if (!Parse(qEnvironmentVariable(cVariable), &ports, &reason))
        return Fail(why, QStringLiteral("%1: %2").arg(QLatin1String(cVariable), reason));
    auto* host = dynamic_cast<HostPlatform*>(&Platform::Get());
    if (!host)
        return Fail(why, QStringLiteral("%1: the platform in use takes no ports").arg(QLatin1String(cVariable)));
    QStringList listed;
    for (const T_BoardPort& port : ports) {
        host->AddSerialPort(port.path, LinkProtocol::cVendorId, port.productId);
        listed << port.path;
    }
    // Named ports only: an empty list still stops the monitor, so that no board of the machine is taken.
    if (ports.isEmpty())
        host->SetSerialPorts(LinkProtocol::cVendorId, LinkProtocol::cProductSurface, {});
    LogMsg(QStringLiteral("[Hw] Board ports from %1: %2")
               .arg(QLatin1String(cVariable), listed.isEmpty() ? QStringLiteral("none") : listed.join(QLatin1String(", "))));
    return true;
#endif
}
