#pragma once

#include <QString>

// Result of RunScript when the script file could not be written.
constexpr int cScriptNotWritten = -221;

// Writes "#!/bin/bash\n\n" + lines as scriptName in the process's own
// folder inside the temporary folder (PrivateTempFolder; the script itself
// 0755), runs it without a shell in between and waits for it to end.
// Returns the script's exit code (-2 not started, -1 crashed) or
// cScriptNotWritten. The script stays in that folder afterwards.
//
// This is the only way the console runs operating-system commands. Callers
// that change the host (clock, network, USB, card, reboot) go through the
// platform layer, which decides whether the script really runs.
int RunScript(const QString& lines, const QString& scriptName);
