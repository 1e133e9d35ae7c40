/*
 * Gives interface addresses line numbers and keeps one controller per line, shared by its output
 * and input. Opening either side finds the line, builds the controller if there is none and sets
 * that side's flag; closing clears the flag and offers the line for release. Writes and universe
 * joins go by line number to the controller, so an open must come first: without a controller they
 * are dropped silently.
 */
#include "sAcnPlugin.h"

#include "PluginInfo.h"
#include "StreamAcnController.h"
#include "StreamIo.h"

#include <QDebug>

sAcnPlugin::sAcnPlugin(StreamIo* io, std::function<QByteArray()> cid, QObject* parent)
    : QObject(parent)
    , mIo(io)
    , mCidSource(std::move(cid))
{
}

sAcnPlugin::~sAcnPlugin() = default;

// The common part of both opens. It looks the address up among those the machine has now, and a
// negative result from Find becomes -1, which the opens hand to their caller.
int sAcnPlugin::initController(const QHostAddress& address)
{
    const int number = mLines.Find(address, mIo->AddressEntries());
    if (number < 0)
        return -1;
    SacnLine* line = mLines.At(uint(number));
    // Empty means not asked yet. Later lines reuse the stored value, so that the console shows one
    // identifier on every interface.
    if (mCid.isEmpty())
        mCid = mCidSource();
    // A controller that is there already is kept, so opening the input leaves a running output
    // alone. A new one gets the shared sequences: if a universe's last packet carried 41, its next
    // carries 42 even from a new controller.
    if (!line->controller)
        line->controller = new StreamAcnController(line->entry.address.toString(), mCid, mIo, this,
                                                   line->entry.interfaceName, &mSequences);
    return number;
}

int sAcnPlugin::openOutput(const QHostAddress& ipAddress)
{
    const int number = initController(ipAddress);
    if (number < 0)
        return number;
    SacnLine* line = mLines.At(uint(number));
    qDebug() << "[sACN] Open output" << line->entry.address.toString();
    line->outputOpen = true;
    return number;
}

void sAcnPlugin::closeOutput(uint number)
{
    SacnLine* line = mLines.At(number);
    if (!line)
        return;
    // Cleared before the release check, which has only the line to judge by.
    line->outputOpen = false;
    StreamLines<StreamAcnController>::ReleaseIfUnused(line);
}

int sAcnPlugin::openInput(const QHostAddress& ipAddress)
{
    const int number = initController(ipAddress);
    if (number < 0)
        return number;
    SacnLine* line = mLines.At(uint(number));
    qDebug() << "[sACN] Open input" << line->entry.address.toString();
    line->inputOpen = true;
    // Without UniqueConnection a second openInput on the line would connect again, and each packet
    // would be passed on twice.
    connect(line->controller, &StreamAcnController::dmxDataRx, this, &sAcnPlugin::dmxDataRx, Qt::UniqueConnection);
    connect(line->controller, &StreamAcnController::sourcesLeft, this, &sAcnPlugin::sourcesLeft, Qt::UniqueConnection);
    return number;
}

void sAcnPlugin::closeInput(uint number)
{
    SacnLine* line = mLines.At(number);
    if (!line)
        return;
    line->inputOpen = false;
    if (!line->controller)
        return;
    // The controller may live on for the line's output, so the input's signals are cut and its
    // universes left here rather than by deleting it.
    disconnect(line->controller, &StreamAcnController::dmxDataRx, this, &sAcnPlugin::dmxDataRx);
    disconnect(line->controller, &StreamAcnController::sourcesLeft, this, &sAcnPlugin::sourcesLeft);
    line->controller->leaveInputUniverses();
    StreamLines<StreamAcnController>::ReleaseIfUnused(line);
}

// Call it after openInput: a universe given to a line without a controller is not remembered for a
// later open.
void sAcnPlugin::addInputUniverse(uint number, quint16 universe)
{
    SacnLine* line = mLines.At(number);
    if (line && line->controller)
        line->controller->joinInputUniverse(universe);
}

void sAcnPlugin::writeUniverse(quint32 universe, uint output, const QByteArray& data)
{
    SacnLine* line = mLines.At(output);
    if (line && line->controller)
        line->controller->sendDmx(universe, data);
}

void sAcnPlugin::writeUniverses(uint output, const T_UniverseOut* universes, int count)
{
    SacnLine* line = mLines.At(output);
    if (line && line->controller)
        line->controller->sendDmx(universes, count);
}

void sAcnPlugin::closeAllInputs()
{
    // closeInput leaves the line itself in the list, so the indexes stay right while the loop
    // runs.
    for (size_t i = 0; i < mLines.Size(); ++i)
        closeInput(uint(i));
}

void sAcnPlugin::deinit()
{
    // Inputs are closed while their lines and controllers still exist. After Clear the old line
    // numbers must not be used.
    closeAllInputs();
    mLines.Clear();
}

QString sAcnPlugin::name() const
{
    return QStringLiteral("sACN (E1.31)");
}

QString sAcnPlugin::pluginInfo() const
{
    return PluginInfo::Page(name(), QStringLiteral("This plugin provides DMX output for devices supporting the "
                                                   "E1.31 communication protocol."));
}

QStringList sAcnPlugin::outputs() const
{
    return mLines.Texts();
}

QStringList sAcnPlugin::inputs() const
{
    return mLines.Addresses();
}

QString sAcnPlugin::outputInfo(uint output) const
{
    const SacnLine* line = mLines.At(output);
    if (!line)
        return QString();
    const QString info = PluginInfo::Heading(QStringLiteral("Output"), line->entry.address.toString());
    if (!line->controller)
        return info + QStringLiteral("<P>Status: Not open</P>");
    return info + QStringLiteral("<P>Status: Open</P><P>Packets sent: %1</P>").arg(line->controller->packetsSent());
}

QString sAcnPlugin::inputInfo(uint input) const
{
    const SacnLine* line = mLines.At(input);
    if (!line)
        return QString();
    const QString info = PluginInfo::Heading(QStringLiteral("Input"), line->entry.address.toString());
    if (!line->controller)
        return info + QStringLiteral("<P>Status: Not open</P>");
    return info +
           QStringLiteral("<P>Status: Open</P><P>Packets received: %1</P>").arg(line->controller->packetsReceived());
}

QList<SacnLine> sAcnPlugin::lines() const
{
    return mLines.Copy();
}

// Null stands both for an unknown line and for one that has no controller.
StreamAcnController* sAcnPlugin::controller(uint line) const
{
    const SacnLine* record = mLines.At(line);
    return record ? record->controller : nullptr;
}
