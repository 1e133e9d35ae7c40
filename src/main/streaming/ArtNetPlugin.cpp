/*
 * Keeps one Art-Net controller per interface line, passes outgoing universes to it and writes the
 * HTML status texts. Both open calls go through initController, which finds the line by address
 * and makes its controller on first use; the line number they return is what the other calls take.
 * Received data comes back through the controller's dmxDataRx signal and is emitted again from
 * here. A line carries one flag for output and one for input, so both directions share a
 * controller, and closing clears a flag before the line goes to ReleaseIfUnused.
 */
#include "ArtNetPlugin.h"

#include "ArtNetController.h"
#include "PluginInfo.h"
#include "StreamIo.h"

#include <QDebug>

ArtNetPlugin::ArtNetPlugin(StreamIo* io, QObject* parent)
    : QObject(parent)
    , mIo(io)
{
}

ArtNetPlugin::~ArtNetPlugin() = default;

// Looks the address up among the interface entries of this moment; a negative result reaches the
// caller as -1 and no controller is made. A line that already has a controller keeps it, so
// opening twice, or in both directions, does not start a second one.
int ArtNetPlugin::initController(const QHostAddress& address)
{
    const int number = mLines.Find(address, mIo->AddressEntries());
    if (number < 0)
        return -1;
    ArtNetLine* line = mLines.At(uint(number));
    if (!line->controller)
        line->controller = new ArtNetController(line->entry, mIo, this, &mSequences);
    return number;
}

int ArtNetPlugin::openOutput(const QHostAddress& ipAddress)
{
    const int number = initController(ipAddress);
    if (number < 0)
        return number;
    ArtNetLine* line = mLines.At(uint(number));
    qDebug() << "[ArtNet] Open output" << line->entry.address.toString();
    line->outputOpen = true;
    // Only an output starts the polling; openInput leaves the timer alone.
    line->controller->startPolling();
    return number;
}

void ArtNetPlugin::closeOutput(uint number)
{
    ArtNetLine* line = mLines.At(number);
    if (!line)
        return;
    line->outputOpen = false;
    if (line->controller)
        line->controller->clearSentUniverses();
    // The input may still need the shared controller, so its polling is stopped only when no input
    // is open on the line.
    if (!line->inputOpen && line->controller)
        line->controller->stopPolling();
    StreamLines<ArtNetController>::ReleaseIfUnused(line);
}

int ArtNetPlugin::openInput(const QHostAddress& ipAddress)
{
    const int number = initController(ipAddress);
    if (number < 0)
        return number;
    ArtNetLine* line = mLines.At(uint(number));
    line->inputOpen = true;
    qDebug() << "[ArtNet] Open input" << line->entry.address.toString();
    // The connection is unique because the same input may be opened again; a second connection
    // would emit every received universe twice.
    connect(line->controller, &ArtNetController::dmxDataRx, this, &ArtNetPlugin::OnDmxDataRx, Qt::UniqueConnection);
    return number;
}

void ArtNetPlugin::closeInput(uint number)
{
    ArtNetLine* line = mLines.At(number);
    if (!line)
        return;
    line->inputOpen = false;
    if (!line->controller)
        return;
    // An open output can keep this controller in use, so the input's connection and universes are
    // removed here and not left to the release.
    disconnect(line->controller, &ArtNetController::dmxDataRx, this, &ArtNetPlugin::OnDmxDataRx);
    line->controller->clearUniverses();
    StreamLines<ArtNetController>::ReleaseIfUnused(line);
}

void ArtNetPlugin::addInputUniverse(uint number, quint16 universe)
{
    ArtNetLine* line = mLines.At(number);
    if (line && line->controller)
        line->controller->addUniverse(universe);
}

void ArtNetPlugin::writeUniverse(uint universe, uint output, const QByteArray& data)
{
    ArtNetLine* line = mLines.At(output);
    // Data for a line without a controller is dropped silently. The universe is cut to 16 bits:
    // 65537 would go out as 1.
    if (line && line->controller)
        line->controller->sendDmx(quint16(universe), data);
}

void ArtNetPlugin::writeUniverses(uint output, const T_UniverseOut* universes, int count)
{
    ArtNetLine* line = mLines.At(output);
    if (line && line->controller)
        line->controller->sendDmx(universes, count);
}

void ArtNetPlugin::OnDmxDataRx(uint universe, QByteArray data)
{
    emit dmxDataRx(quint16(universe), data);
}

QString ArtNetPlugin::name() const
{
    return QStringLiteral("ArtNet");
}

QString ArtNetPlugin::pluginInfo() const
{
    return PluginInfo::Page(name(), QStringLiteral("This plugin provides DMX output for devices supporting the "
                                                   "ArtNet communication protocol."));
}

QStringList ArtNetPlugin::outputs() const
{
    return mLines.Texts();
}

// The same list as the outputs, so a line number means the same interface in both directions.
QStringList ArtNetPlugin::inputs() const
{
    return outputs();
}

QString ArtNetPlugin::outputInfo(uint output) const
{
    const ArtNetLine* line = mLines.At(output);
    if (!line)
        return QString();
    QString info = PluginInfo::Heading(QStringLiteral("Output"), outputs().value(int(output)));
    if (!line->controller)
        return info + QStringLiteral("<P>Status: Not open</P>");
    const bool bound = line->controller->isBound();
    // Each arg call fills the lowest-numbered place left, so the calls must stay in the order of
    // %1, %2 and %3.
    return info + QStringLiteral("<P>Status: Open</P><P>Can receive nodes information: %1</P>"
                                 "<P>Nodes discovered: %2</P><P>Packets sent: %3</P>")
                      .arg(PluginInfo::Coloured(bound ? QStringLiteral("Yes") : QStringLiteral("No"), bound))
                      .arg(line->controller->nodeCount())
                      .arg(line->controller->packetsSent());
}

QString ArtNetPlugin::inputInfo(uint input) const
{
    const ArtNetLine* line = mLines.At(input);
    if (!line)
        return QString();
    QString info = PluginInfo::Heading(QStringLiteral("Input"), inputs().value(int(input)));
    if (!line->controller)
        return info + QStringLiteral("<P>Status: Not open</P>");
    const bool bound = line->controller->isBound();
    return info + QStringLiteral("<P>Status: %1</P><P>Packets received: %2</P>")
                      .arg(PluginInfo::Coloured(bound ? QStringLiteral("Open") : QStringLiteral("Bind failed"), bound))
                      .arg(line->controller->packetsReceived());
}

QList<ArtNetLine> ArtNetPlugin::lines() const
{
    return mLines.Copy();
}

// Null both for an unknown line and for one that has no controller at present.
ArtNetController* ArtNetPlugin::controller(uint line) const
{
    const ArtNetLine* record = mLines.At(line);
    return record ? record->controller : nullptr;
}
