#pragma once

#include "Platform.h"

#include <QHash>
#include <QMutex>

// The platform of a desktop or test machine: host-changing requests are
// logged as "[Host] ..." and recorded in the HostJournal, never carried out.
// The board's inputs are stand-ins that tests can set.
class HostPlatform : public Platform
{
public:
    int RunScript(E_HostAction action, const QString& lines, const QString& scriptName) override;
    int Execute(E_HostAction action, const QString& program, const QStringList& arguments) override;
    int ExecuteOutput(E_HostAction action, const QString& program, const QStringList& arguments,
                      QByteArray* output) override;
    bool StartDetached(E_HostAction action, const QString& program, const QStringList& arguments) override;
    QProcess* StartWatched(E_HostAction action, const QString& program, const QStringList& arguments) override;
    bool CarriesOutRequests() const override { return false; }
    bool WriteSystemFile(E_HostAction action, const QString& path, const QByteArray& text) override;

    int ReadGpio(int pin) override;
    QByteArray ReadSystemFile(const QString& path) override;
    bool SystemFileExists(const QString& path) override;
    QString CardMountPoint() override;
    QString PowerFailMarkerPath() override;

    // Test controls.
    // A GPIO pin's level; -1 (the default for every pin) means no GPIO.
    void SetGpioLevel(int pin, int level);
    // Reads of system files come from below root instead ("/proc/cpuinfo" ->
    // root + "/proc/cpuinfo"); an empty root restores the real files.
    void SetSystemRoot(const QString& root);
    // Port discovery. The first of these calls takes the table of present
    // ports over from the hot-plug monitor: from then on it holds only the
    // ports the test lists, and each change wakes the device threads as a
    // hot-plug event would. ClearSerialPorts gives the table back to the
    // monitor.
    void AddSerialPort(const QString& path, quint16 vendorId, quint16 productId);
    void RemoveSerialPort(const QString& path);
    // The ports listed under these ids become ports.
    void SetSerialPorts(quint16 vendorId, quint16 productId, const QStringList& ports);
    void ClearSerialPorts();
    // What ExecuteOutput answers for program from now on: output and
    // exitCode. A program without canned output answers nothing and 0.
    void SetCannedOutput(const QString& program, const QByteArray& output, int exitCode = 0);

private:
    void Record(const T_HostRequest& request);
    void RecordProgram(E_HostAction action, const QString& program, const QStringList& arguments);
    QString SystemPath(const QString& path) const;

    mutable QMutex mMutex;
    QHash<int, int> mGpioLevels;
    // The power-fail marker's path, for the TMPDIR it was made from.
    bool mMarkerKnown = false;
    QByteArray mMarkerTmpDir;
    QString mMarkerPath;
    struct T_Canned
    {
        QByteArray output;
        int exitCode = 0;
    };
    QHash<QString, T_Canned> mCanned;
    QString mSystemRoot;
};
