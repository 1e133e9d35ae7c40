#pragma once

#include "HostAction.h"
#include "SerialPortMonitor.h"
#include "SerialPortTable.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

class QProcess;

// The one seam between the console and the machine it runs on.
//
// Every request that changes the machine (clock, network, Wi-Fi, USB port,
// storage card, reboot, firmware, starting programs) goes through here, and
// so does everything the board provides (GPIO input, /proc and /sys reads,
// serial-port discovery, the card's mount point). The board build carries the
// requests out; the host build logs "[Host] ..." and records them in the
// HostJournal instead, so that a console on a desktop or a test machine never
// touches the host.
class Platform
{
public:
    Platform();
    virtual ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // The platform in use: the board's in a board build, the host stand-in
    // otherwise, or whatever a test installed with SetInstance.
    static Platform& Get();
    // Installs a replacement (tests); nullptr restores the built-in one. The
    // caller keeps ownership.
    static void SetInstance(Platform* platform);
    static bool IsBoardBuild();

    // Host-changing requests.
    // Runs lines as a bash script named scriptName (see RunScript); returns
    // its exit code. The host build returns 0 without running anything.
    virtual int RunScript(E_HostAction action, const QString& lines, const QString& scriptName) = 0;
    // Runs program with arguments, no shell, and waits; returns its exit code.
    virtual int Execute(E_HostAction action, const QString& program, const QStringList& arguments) = 0;
    // Runs program with arguments, no shell, waits, and hands back what it
    // wrote to its standard output in output; returns its exit code, -1 when
    // it did not start or did not end in time. The host build records the
    // request and answers with what a test canned for program.
    virtual int ExecuteOutput(E_HostAction action, const QString& program, const QStringList& arguments,
                              QByteArray* output) = 0;
    // Starts program detached; true when it started (or, on the host, was
    // recorded).
    virtual bool StartDetached(E_HostAction action, const QString& program, const QStringList& arguments) = 0;
    // Starts program with arguments, no shell, and hands the running process
    // to the caller, who owns it and watches it (its output, its end and
    // exit code); null when it did not start. The host build records the
    // request and returns null: nothing runs.
    virtual QProcess* StartWatched(E_HostAction action, const QString& program, const QStringList& arguments) = 0;
    // Whether the requests above are carried out (the board), or only
    // recorded (the host build): a null StartWatched is a failure only here.
    virtual bool CarriesOutRequests() const = 0;
    // Replaces a system file (such as "/etc/ntp.conf") with text in one
    // step; true when it was written (or, on the host, recorded).
    virtual bool WriteSystemFile(E_HostAction action, const QString& path, const QByteArray& text) = 0;

    // What the board provides.
    // Maps the board's GPIO registers; true when they are mapped. Called once
    // when the hardware starts (never from a global constructor). Until then,
    // and on a machine without GPIO, ReadGpio answers -1.
    virtual bool InitGpio() { return false; }
    // Level (0 or 1) of a GPIO input pin, or -1 when the machine has no GPIO
    // access (no /dev/mem, not root, no GPIO block).
    virtual int ReadGpio(int pin) = 0;
    // Sets a pin's pull-up/down (0 off, 1 down, 2 up); nothing without GPIO.
    virtual void SetGpioPull(int pin, unsigned mode)
    {
        Q_UNUSED(pin);
        Q_UNUSED(mode);
    }
    // Contents of a system file such as "/proc/cpuinfo"; empty when missing.
    // Unless overridden, the machine's own file.
    virtual QByteArray ReadSystemFile(const QString& path);
    virtual bool SystemFileExists(const QString& path);
    // Serial ports ("/dev/ttyACM0", ...) of USB devices with these ids, read
    // from SerialPorts().
    QStringList FindSerialPorts(quint16 vendorId, quint16 productId);
    // The table of USB serial ports present. From the first call on a
    // hot-plug monitor keeps it up to date, unless the platform's test
    // controls took it over.
    SerialPortTable& SerialPorts();
    // Where the storage card is mounted, ending with "/".
    virtual QString CardMountPoint() = 0;
    // The file whose presence signals a power failure.
    virtual QString PowerFailMarkerPath() = 0;

protected:
    // From now on the caller alone feeds SerialPorts() (tests playing
    // hot-plug events); the monitor stops and the table starts empty.
    void TakeOverSerialPorts();
    // Gives the table back to the monitor, which rescans the system.
    void ReleaseSerialPorts();

private:
    QMutex mPortsMutex;  // guards the monitor's start and stop and mPortsTakenOver
    SerialPortTable mPorts;
    SerialPortMonitor mPortMonitor{mPorts};
    bool mPortsTakenOver = false;
};
