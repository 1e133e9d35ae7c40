#pragma once

#include <QString>

// The remote-protocol node of the other console whose show is open; empty
// while a show of this console is open. The show code sets and clears it;
// everything else only reads it. GUI thread only.
extern QString gRemoteNode;
