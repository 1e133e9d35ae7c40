#pragma once

// Connects the hardware layer's requests to the core services that carry
// them out: the wing order to the system settings, and the wired network's
// restart after a power failure to the network service. Called once at
// start-up, before the hardware starts.
void ConnectHardwareServices();
