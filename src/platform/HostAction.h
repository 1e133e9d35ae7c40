#pragma once

#include <QString>
#include <QStringList>

// What kind of change to the machine a request makes. The host build records
// requests by kind so that tests can check what the console asked for.
enum class E_HostAction
{
    BoardScript,      // a script of the board's own (setup, Wi-Fi start, ...)
    Clock,            // set the system clock
    WiredNetwork,     // restart or reconfigure eth0
    WiFi,             // start or stop Wi-Fi
    Usb,              // USB port bind/unbind
    Mount,            // mount or unmount the storage card
    Reboot,           // reboot the processor board
    Firmware,         // unpack and run a firmware update
    StartProgram,     // start a program detached
    Ntp               // rewrite the NTP daemon's configuration
};

QString HostActionName(E_HostAction action);

// One request to change the machine: a script text, a program with its
// argument list, or a system file with its new text.
struct T_HostRequest
{
    E_HostAction action = E_HostAction::BoardScript;
    QString scriptName;   // for script requests
    QString script;       // the script's lines, for script requests
    QString program;      // for program requests
    QStringList arguments;
    QString filePath;     // for file requests
    QByteArray fileText;  // the file's new text, for file requests

    bool IsFile() const { return !filePath.isEmpty(); }
    bool IsScript() const { return program.isEmpty() && !IsFile(); }
    // One line of text that names the request: used for the log and journal.
    QString Describe() const;
};
