/*
 * Turns a host request into one line of text: the action's name, then the file, script or program
 * it carries.
 */
#include "HostAction.h"

QString HostActionName(E_HostAction action)
{
    // Without a default case, a compiler that checks switches over enums can point out a new
    // action that has no name here.
    switch (action) {
    case E_HostAction::BoardScript: return QStringLiteral("board-script");
    case E_HostAction::Clock: return QStringLiteral("clock");
    case E_HostAction::WiredNetwork: return QStringLiteral("wired-network");
    case E_HostAction::WiFi: return QStringLiteral("wifi");
    case E_HostAction::Usb: return QStringLiteral("usb");
    case E_HostAction::Mount: return QStringLiteral("mount");
    case E_HostAction::Reboot: return QStringLiteral("reboot");
    case E_HostAction::Firmware: return QStringLiteral("firmware");
    case E_HostAction::StartProgram: return QStringLiteral("start-program");
    case E_HostAction::Ntp: return QStringLiteral("ntp");
    }
    return QStringLiteral("unknown");
}

QString T_HostRequest::Describe() const
{
    // A file is tested first, then a script; whatever is neither is described as a program. Only
    // the size of a file's text is given, not its contents.
    if (IsFile())
        return HostActionName(action) + QStringLiteral(" write ") + filePath +
               QStringLiteral(" (%1 bytes)").arg(fileText.size());
    if (IsScript()) {
        // Trimmed first, so that the last line break does not become a stray separator: "a", "b"
        // on two lines reads "a; b".
        QString oneLine = script.trimmed();
        oneLine.replace(QLatin1Char('\n'), QStringLiteral("; "));
        return HostActionName(action) + QStringLiteral(" script ") + scriptName + QStringLiteral(": ") + oneLine;
    }
    return HostActionName(action) + QStringLiteral(" run ") +
           (QStringList() << program << arguments).join(QLatin1Char(' '));
}
