#pragma once

#include "WiFiParams.h"

#include <QObject>
#include <QString>

// The remote text protocol between consoles and the companion app. For now
// only what the settings services call: reopening on the active interface
// and pushing Wi-Fi settings to another console.
class VexaProtocol : public QObject
{
    Q_OBJECT

public:
    static VexaProtocol* GetInstance();

    // The interface the protocol last opened on ("" when none was running).
    QString Interface() const { return mInterface; }

public slots:
    // Opens the protocol again on the active interface, so that a changed
    // address takes effect.
    void Start();
    // Sends Wi-Fi settings to another console.
    void SendWiFiSettings(const QString& node, const T_WiFiParams& params);
    // Asks another console for its time settings (after its show was opened).
    void RequestTime(const QString& node);

private:
    QString mInterface;
};
