#pragma once

#include "StreamLines.h"
#include "UniverseSequences.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class StreamAcnController;
struct T_UniverseOut;
class StreamIo;

using SacnLine = StreamLine<StreamAcnController>;

// Keeps one sACN controller per interface address in use and routes
// Streaming's writes and input universes to it. Engine thread only.
class sAcnPlugin : public QObject
{
    Q_OBJECT

public:
    // cid gives the console's component identifier; asked when the first
    // controller is built, so that a console that never uses sACN never
    // makes one.
    sAcnPlugin(StreamIo* io, std::function<QByteArray()> cid, QObject* parent = nullptr);
    ~sAcnPlugin() override;

    int openOutput(const QHostAddress& ipAddress);
    void closeOutput(uint line);
    int openInput(const QHostAddress& ipAddress);
    void closeInput(uint line);
    void addInputUniverse(uint line, quint16 universe);
    // universe: the whole word, priority in bits 24-31.
    void writeUniverse(quint32 universe, uint output, const QByteArray& data);
    // The universes of a tick on one output line, in one go.
    void writeUniverses(uint output, const T_UniverseOut* universes, int count);
    void closeAllInputs();
    void deinit();

    QString name() const;
    QString pluginInfo() const;
    QStringList outputs() const;
    QStringList inputs() const;
    QString outputInfo(uint output) const;
    QString inputInfo(uint input) const;
    QList<SacnLine> lines() const;
    StreamAcnController* controller(uint line) const;

signals:
    void dmxDataRx(uint universe, const QByteArray& dmxData, uchar priority);
    // The last source of an input universe ended its stream.
    void sourcesLeft(uint universe);

private:
    int initController(const QHostAddress& address);

    StreamIo* mIo;
    std::function<QByteArray()> mCidSource;
    QByteArray mCid;  // empty until first asked
    // Each output universe's sequence, run on by every node the lines open
    // (engine thread, as the nodes).
    UniverseSequences mSequences;
    StreamLines<StreamAcnController> mLines;
};
