#pragma once

// Connects the core services to the subsystems above them: the scheduler
// becomes the system settings' clock, and address or Wi-Fi changes reach the
// remote protocol and the triggers. Called once at start-up, before the
// settings file is loaded.
void ConnectSettingsServices();
