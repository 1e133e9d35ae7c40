#pragma once

#include <QString>

class MainFrame;

// The console's start-up and shutdown, in the order the console runs them:
// hardware, fixture library, pages, settings and the show, then the live
// cue. Run once, when the top-level window is first shown; Shutdown when it
// closes.
class ConsoleStartUp
{
public:
    static void Run(MainFrame* frame);
    static void Shutdown();
    // The marker on the USB stick that starts the console with an empty
    // show and without reading the settings file.
    static QString NoShowMarkerPath();

private:
    static bool sRunning;
};
