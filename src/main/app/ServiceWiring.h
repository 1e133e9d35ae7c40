#pragma once

class QString;

// The one place that wires the program: every Install... and Connect... that
// joins one library to another lives in ServiceWiring.cpp, so that each
// library links only the layers below it and learns of those above through a
// seam (an installed interface, a signal or a function) connected here.
// main() calls WireProgram() once the application object exists; the start-up
// (ConsoleStartUp) calls the steps that belong to its order. Every step may be
// called again: it replaces what it connected before rather than adding to it.
// GUI thread only.

class MainFrame;

// What main() wires before the top-level window exists, in this order:
// InstallEngineOutput, ConnectSettingsServices, ConnectHardwareServices,
// ConnectPlaybackServices, ConnectPagesToEngine, ConnectInputToEngine,
// ReportSuppressedPeerLines.
void WireProgram();

// Every input of the operator (the screen, the keyboard, the surface's and
// the wings' reports) wakes the resting engine. Once the application object
// exists.
void ConnectInputToEngine();

// Logs, every window, how many lines caused by other hosts were left out of
// the log (PeerLogScope). Once the application object exists.
void ReportSuppressedPeerLines();

// The engine's final output becomes the DMX that the boards' device threads
// send. Before the hardware starts.
void InstallEngineOutput();

// The core services to the subsystems above them: the scheduler becomes the
// system settings' clock, and address or Wi-Fi changes reach the remote
// protocol and the triggers. Before the settings file is loaded.
void ConnectSettingsServices();

// The hardware layer's requests to the core services that carry them out: the
// wing order to the system settings, and the wired network's restart after a
// power failure to the network service. Before the hardware starts.
void ConnectHardwareServices();

// The page manager behind the page seam (PageSeam.h), through which the
// engine side asks for the page on screen, a page and a message box. Before
// anything below the pages may ask.
void ConnectPagesToEngine();

// The window's show behind the show seam (ShowSeam.h): its name, path and
// default-show save, and its ShowLoading and ShowLoaded relayed as the seam's,
// which the page manager follows (the pages forget the old show, the console
// goes Home). A window that
// is gone leaves the seam answering "" and false. At start-up, before the
// pages are built.
void ConnectShowToPages(MainFrame* frame);

// The patch reaches the live scene (the scenes build on the patch). Before
// any show loads.
void ConnectLiveSceneToPatch();

// The undo stack that a double UNDO press undoes one step of. Before the
// pages are built.
void ConnectUndoToPages();

// The surface's live keys, SELECT and live faders reach the channel
// selection. At the end of the start-up, when the live cue is ready.
void ConnectSelectionToSurface();

// The surface's touch reports reach the top-level window, which sends them on
// as mouse events; a new page on screen ends the touch's hold on a widget.
// At the end of the start-up, with the Home page built.
void ConnectTouchToWindow(MainFrame* frame);

// The memories to what sits above them: the merger (PlaybackLink and its
// output scene), the page on top and the channel selection's live-key LEDs
// (the memory store's queries), the page changes, and the scene changes to the
// triggers. Before the first show loads.
void ConnectPlaybackServices();

// Connects the page manager's signals to their receivers in the pages and
// the engine: a slide that takes the Home page off the screen stops the
// page's refresh, the Home page's refresh rests while the engine rests, and
// the end of every slide clears the live scene's flashes. Called once by the start-up, right after the pages are built.
void ConnectPageSignals();

// Builds the network output (Art-Net and sACN) on this console's engine,
// triggers, wings and address: Streaming follows address changes and the
// evacuation trigger, and sends the final frame on every engine tick; while
// an output line runs, the engine never rests. Called
// once at start-up, after the engine and before the final output take the
// tick, so that the network carries the previous tick's frame.
void InstallStreaming();

// The remote protocol and the show-file server on this console's show, final
// output and clock; opens the protocol. A show that another console sends or
// fetches is loaded unless the current show has unsaved changes, in which
// case it stays stored and the operator is told (LoadReceivedShow). What
// peers ask while the window loads a show waits for the load's end
// (ShowSeam's ShowLoading to ShowLoaded). Called once at start-up, in
// "Initialising application...".
void InstallRemoteProtocol();
// sent: another console sent the show (false: it fetched it from here).
void LoadReceivedShow(const QString& path, bool sent);
