/*
 * Turns each request to change the machine into a T_HostRequest, passes it to the log and the
 * journal, and answers with a fixed success, a null process or a canned result. Reads are answered
 * from values set beforehand, or from real files whose paths can be moved below another root. The
 * serial-port controls first take the port table over from the monitor, then edit it. mMutex
 * guards the settable values and the cached marker path; it is not recursive, so no method may
 * call another that locks it while holding it.
 */
#include "HostPlatform.h"

#include "HostJournal.h"
#include "LogMsg.h"
#include "Paths.h"

#include <QDir>
#include <QMutexLocker>

#include <algorithm>

void HostPlatform::Record(const T_HostRequest& request)
{
    LogMsg(QStringLiteral("[Host] ") + request.Describe());
    HostJournal::Instance().Record(request);
}

// Leaves program and filePath empty, which is what makes IsScript() true for the recorded request.
int HostPlatform::RunScript(E_HostAction action, const QString& lines, const QString& scriptName)
{
    T_HostRequest request;
    request.action = action;
    request.scriptName = scriptName;
    request.script = lines;
    Record(request);
    return 0;
}

int HostPlatform::Execute(E_HostAction action, const QString& program, const QStringList& arguments)
{
    RecordProgram(action, program, arguments);
    return 0;
}

int HostPlatform::ExecuteOutput(E_HostAction action, const QString& program, const QStringList& arguments,
                                QByteArray* output)
{
    RecordProgram(action, program, arguments);
    QMutexLocker lock(&mMutex);
    // A program with no entry yields a default T_Canned: empty output and exit code 0. The request
    // was recorded before the lock was taken, so logging and journal writing do not hold up other
    // users of mMutex.
    const T_Canned canned = mCanned.value(program);
    if (output)
        *output = canned.output;
    return canned.exitCode;
}

void HostPlatform::SetCannedOutput(const QString& program, const QByteArray& output, int exitCode)
{
    QMutexLocker lock(&mMutex);
    mCanned.insert(program, T_Canned{output, exitCode});
}

bool HostPlatform::StartDetached(E_HostAction action, const QString& program, const QStringList& arguments)
{
    RecordProgram(action, program, arguments);
    return true;
}

QProcess* HostPlatform::StartWatched(E_HostAction action, const QString& program, const QStringList& arguments)
{
    RecordProgram(action, program, arguments);
    return nullptr;
}

// Only records the text: a later ReadSystemFile of the same path does not see it. A non-empty path
// is what marks the request as a file request; with an empty one IsScript() would be true instead.
bool HostPlatform::WriteSystemFile(E_HostAction action, const QString& path, const QByteArray& text)
{
    T_HostRequest request;
    request.action = action;
    request.filePath = path;
    request.fileText = text;
    Record(request);
    return true;
}

void HostPlatform::RecordProgram(E_HostAction action, const QString& program, const QStringList& arguments)
{
    T_HostRequest request;
    request.action = action;
    request.program = program;
    request.arguments = arguments;
    Record(request);
}

int HostPlatform::ReadGpio(int pin)
{
    QMutexLocker lock(&mMutex);
    return mGpioLevels.value(pin, -1);
}

void HostPlatform::SetGpioLevel(int pin, int level)
{
    QMutexLocker lock(&mMutex);
    mGpioLevels.insert(pin, level);
}

// Joins root and path without adding a separator, so path has to bring its own leading slash: root
// "/tmp/t" and "/proc/cpuinfo" give "/tmp/t/proc/cpuinfo".
QString HostPlatform::SystemPath(const QString& path) const
{
    QMutexLocker lock(&mMutex);
    return mSystemRoot.isEmpty() ? path : mSystemRoot + path;
}

QByteArray HostPlatform::ReadSystemFile(const QString& path)
{
    // The qualified call reaches the base class's file read; an unqualified one would call this
    // override again without end.
    return Platform::ReadSystemFile(SystemPath(path));
}

bool HostPlatform::SystemFileExists(const QString& path)
{
    return Platform::SystemFileExists(SystemPath(path));
}

void HostPlatform::SetSystemRoot(const QString& root)
{
    QMutexLocker lock(&mMutex);
    mSystemRoot = root;
}

void HostPlatform::AddSerialPort(const QString& path, quint16 vendorId, quint16 productId)
{
    // Has to come before SerialPorts(), which would otherwise start the monitor and its scan of
    // the real ports.
    TakeOverSerialPorts();
    SerialPorts().Add({path, vendorId, productId});
}

void HostPlatform::RemoveSerialPort(const QString& path)
{
    TakeOverSerialPorts();
    SerialPorts().Remove(path);
}

// Swaps the ports of one id pair and keeps the others, which stay in front of the new ones. The
// edit is made on a copy and stored by one Replace, so waiting threads see a single change, and
// none if the list ends up the same.
void HostPlatform::SetSerialPorts(quint16 vendorId, quint16 productId, const QStringList& ports)
{
    TakeOverSerialPorts();
    QList<T_UsbSerialPort> table = SerialPorts().Ports();
    table.erase(std::remove_if(table.begin(), table.end(),
                               [&](const T_UsbSerialPort& port) {
                                   return port.vendorId == vendorId && port.productId == productId;
                               }),
                table.end());
    for (const QString& path : ports)
        table << T_UsbSerialPort{path, vendorId, productId};
    SerialPorts().Replace(table);
}

void HostPlatform::ClearSerialPorts()
{
    ReleaseSerialPorts();
}

QString HostPlatform::CardMountPoint()
{
    // The card's files live in a folder of the data folder, so that writing
    // eth.conf or wlan.conf on a desktop lands beside the console's own files.
    // It is made on first use, as the board's card is always there.
    const QString path = DataPath() + QStringLiteral("SDCARD/");
    QDir().mkpath(path);
    return path;
}

QString HostPlatform::PowerFailMarkerPath()
{
    // Asked on every output tick while the boards' LEDs are lit: the
    // temporary folder's canonical path (a walk of the file system) is
    // worked out again only when TMPDIR names another folder.
    const QByteArray tmpDir = qgetenv("TMPDIR");
    QMutexLocker lock(&mMutex);
    // An unset TMPDIR reads as an empty array, equal to the initial mMarkerTmpDir, so without
    // mMarkerKnown the first call would return an empty path.
    if (!mMarkerKnown || tmpDir != mMarkerTmpDir) {
        const QString temp = QDir::tempPath();
        mMarkerPath = temp.isEmpty() ? QStringLiteral("/tmp/power-fail") : temp + QStringLiteral("/power-fail");
        mMarkerTmpDir = tmpDir;
        mMarkerKnown = true;
    }
    return mMarkerPath;
}
