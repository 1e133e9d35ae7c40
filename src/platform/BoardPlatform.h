/*
 * Declares the platform that runs requests for real and reaches the pins through one memory
 * mapping. InitGpio makes the mapping, ReadGpio and SetGpioPull use it, and the destructor removes
 * it.
 */
#pragma once

#include "Platform.h"

// The platform of the console's own board: requests are carried out.
class BoardPlatform : public Platform
{
public:
    ~BoardPlatform() override;

    int RunScript(E_HostAction action, const QString& lines, const QString& scriptName) override;
    int Execute(E_HostAction action, const QString& program, const QStringList& arguments) override;
    int ExecuteOutput(E_HostAction action, const QString& program, const QStringList& arguments,
                      QByteArray* output) override;
    bool StartDetached(E_HostAction action, const QString& program, const QStringList& arguments) override;
    QProcess* StartWatched(E_HostAction action, const QString& program, const QStringList& arguments) override;
    bool CarriesOutRequests() const override { return true; }
    bool WriteSystemFile(E_HostAction action, const QString& path, const QByteArray& text) override;

    bool InitGpio() override;
    int ReadGpio(int pin) override;
    void SetGpioPull(int pin, unsigned mode) override;
    QString CardMountPoint() override;
    QString PowerFailMarkerPath() override;

private:
    // Tells a failed attempt from none yet, which a null mGpioBlock alone cannot.
    bool mGpioTried = false;
    // Volatile because the hardware changes the registers by itself; the index counts 32-bit
    // words.
    volatile quint32* mGpioBlock = nullptr;
};
