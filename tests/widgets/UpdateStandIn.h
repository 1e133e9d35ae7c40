#pragma once

#include "HostPlatform.h"

#include <QString>

// A firmware update for the page screenshots: a signed stand-in archive on
// the sandbox's USB stick (checked as every archive is), and a platform on
// which the update the console starts is a harmless script of its own that
// writes a progress line, runs for a while and ends with a chosen code.
class UpdateStandIn : public HostPlatform
{
public:
    // Lets the page poll every 50 ms and opens the update page on an
    // archive whose update runs seconds, then exits with exitCode; the
    // platform stands in while the update starts. False, with the reason,
    // when the archive cannot be made or the page did not open.
    bool Run(int seconds, int exitCode, QString* why);

    QProcess* StartWatched(E_HostAction action, const QString& program, const QStringList& arguments) override;
    bool CarriesOutRequests() const override { return true; }

private:
    QString mScript;
};
