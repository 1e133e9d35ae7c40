#pragma once

#include "TimeKeeper.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What the remote protocol needs of the layers above it: the show, the
// final output, the console clock. The application installs the console's
// own (VexaProtocol::InstallHost); tests install a fake.
class RemoteHost
{
public:
    virtual ~RemoteHost() = default;

    // The current show as the protocol names it: "" without a show, the
    // path of a local show, ":::" + folder + ":::" + file for a remote one.
    virtual QString CurrentShowPath() const = 0;
    // Remote DMX from another console for the final output's override.
    virtual void SetRemoteDmx(const QByteArray& data, const QByteArray& mask) = 0;
    // The console clock's time settings.
    virtual T_TimeSettings TimeSettings() const = 0;
    virtual QDateTime CurrentUtc() const = 0;
};
