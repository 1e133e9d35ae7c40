#pragma once

// Connects the core services to the subsystems above them: the scheduler
// becomes the system settings' clock, and address or Wi-Fi changes reach the
// remote protocol and the triggers. Called once at start-up, before the
// settings file is loaded.
void ConnectSettingsServices();

// Connects the memories to what sits above them: the merger (PlaybackLink and
// its output scene), the page on top and the channel selection's live-key
// LEDs (the memory store's queries), the page changes, and the scene changes
// to the triggers. Called once at start-up, before the first show loads.
void ConnectPlaybackServices();

// Connects the page manager's signals to their receivers in the pages and
// the engine: a slide that takes the Home page off the screen stops the
// page's refresh, and the end of every slide clears the live scene's
// flashes. Called once by the start-up, right after the pages are built.
void ConnectPageSignals();
