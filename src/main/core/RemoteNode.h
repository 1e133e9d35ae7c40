#pragma once

#include <QString>

// The console whose show is open when it is another console's: its node
// address and the file part of the show there. Both are empty while a show
// of this console is open. The show code sets and clears them; everything
// else only reads them. GUI thread only.
extern QString gRemoteShowNode;
extern QString gRemoteShowFile;

// The staging file that a save to another console writes before sending it.
// Built on each call rather than once before the program starts, so that it
// follows the temporary folder the process runs with; "" when there is no
// temporary folder.
QString RemoteShowTempPath();
