#pragma once

#include <QString>

class MainFrame;
class QPixmap;

// The console's start-up and shutdown, in the order the console runs them
// behind a splash screen: the engine and the network, the hardware, the
// fixture library, the pages, the settings and the show, then the live cue.
// Run once, when the top-level window is first shown; Shutdown when it
// closes.
class ConsoleStartUp
{
public:
    static void Run(MainFrame* frame);
    static void Shutdown();
    // The marker on the USB stick that starts the console with an empty
    // show and without reading the settings file.
    static QString NoShowMarkerPath();
    // A firmware image on the USB stick that the console installs as soon
    // as it has started.
    static QString ForcedFirmwarePath();
    // The splash picture for a version text ("3.04"); engineering builds
    // (first number from 901) say so on it.
    static QPixmap SplashPicture(const QString& version);
    // What killed or cut-off earlier runs left (StaleFiles), removed and
    // counted in the log.
    static void RemoveLeftovers();

private:
    static void StopThreadsAtExit();

    static bool sRunning;
};
