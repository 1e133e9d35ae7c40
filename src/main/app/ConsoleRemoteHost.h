#pragma once

#include "RemoteHost.h"

// The remote protocol's view of this console: the show in the top-level
// window, the final output's remote DMX override and the scheduler's clock.
// GUI thread.
class ConsoleRemoteHost : public RemoteHost
{
public:
    QString CurrentShowPath() const override;
    void SetRemoteDmx(const QByteArray& data, const QByteArray& mask) override;
    T_TimeSettings TimeSettings() const override;
    QDateTime CurrentUtc() const override;
};
