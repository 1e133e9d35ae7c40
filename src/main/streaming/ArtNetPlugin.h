#pragma once

#include "StreamLines.h"
#include "UniverseSequences.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>


class ArtNetController;
struct T_UniverseOut;
class StreamIo;

using ArtNetLine = StreamLine<ArtNetController>;

// Keeps one Art-Net controller per interface address in use and routes
// Streaming's writes and input universes to it. Engine thread only.
class ArtNetPlugin : public QObject
{
    Q_OBJECT

public:
    explicit ArtNetPlugin(StreamIo* io, QObject* parent = nullptr);
    ~ArtNetPlugin() override;

    // The line number, or -1 when no running interface has the address.
    int openOutput(const QHostAddress& ipAddress);
    void closeOutput(uint line);
    int openInput(const QHostAddress& ipAddress);
    void closeInput(uint line);
    void addInputUniverse(uint line, quint16 universe);
    void writeUniverse(uint universe, uint output, const QByteArray& data);
    // The universes of a tick on one output line, in one go.
    void writeUniverses(uint output, const T_UniverseOut* universes, int count);

    QString name() const;
    QString pluginInfo() const;
    QStringList outputs() const;
    QStringList inputs() const;
    QString outputInfo(uint output) const;
    QString inputInfo(uint input) const;
    QList<ArtNetLine> lines() const;
    ArtNetController* controller(uint line) const;

signals:
    void dmxDataRx(quint16 universe, QByteArray dmxData);

public slots:
    void OnDmxDataRx(uint universe, QByteArray data);

private:
    int initController(const QHostAddress& address);

    StreamIo* mIo;
    // Each output universe's sequence, run on by every node the lines open
    // (engine thread, as the nodes).
    UniverseSequences mSequences;
    StreamLines<ArtNetController> mLines;
};
