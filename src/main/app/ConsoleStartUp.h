#pragma once

class QWidget;

// The console's start-up and shutdown, in the order the console runs them:
// hardware, fixture library, pages, settings, then the live cue. Run once,
// when the top-level window is first shown; Shutdown when it closes.
class ConsoleStartUp
{
public:
    static void Run(QWidget* frame);
    static void Shutdown();

private:
    static bool sRunning;
};
