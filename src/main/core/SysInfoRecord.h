#pragma once

#include <QString>
#include <QtGlobal>

// The system-information record another console sends through the remote
// protocol; SysSettings keeps the last one and the about page shows it.
struct SysInfoRecord
{
    quint32 RdmId = 0;
    quint16 HwRev = 0;
    quint32 BootVer = 0;
    quint32 AppVer = 0;
    quint16 UsbPid = 0;
    QString RPiModel;          // processor-board model
    QString TessraVexaVer;     // software version
    QString TessraVexaDbVer = QStringLiteral("unknown");   // fixture-library version
    QString EthIp;             // wired address
    QString WlanIp;            // Wi-Fi address
};
