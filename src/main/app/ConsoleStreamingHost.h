#pragma once

#include "StreamingHost.h"

#include <QMutex>

// Streaming's view of this console: the final output's frame and network
// inputs, the triggers' evacuation look, the wing slots, the wired address
// and the sACN identifier kept in the console settings file; Streaming lives
// in the engine thread.
class ConsoleStreamingHost : public StreamingHost
{
public:
    explicit ConsoleStreamingHost(const QString& address);

    QByteArray FinalFrame() const override;
    QByteArray PanicSnapshot() const override;
    bool IsWingConnected(int wing) const override;
    QString ConsoleAddress() const override;
    void SetArtNetData(int index, const QByteArray& data) override;
    void SetSacnData(int index, const QByteArray& data) override;
    void EndSacnData(int index) override;
    QByteArray SourceCid() const override;
    // The engine thread: the network output is sent from its tick, so the
    // sockets and the protocol nodes live there too.
    QThread* EngineThread() const override;

    // The wired address changed (GUI thread); read by the engine thread.
    void SetAddress(const QString& address);

private:
    mutable QMutex mMutex;  // a leaf lock: guards the address and the identifier
    QString mAddress;
    mutable QByteArray mCid;
};
