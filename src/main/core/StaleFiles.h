#pragma once

#include <QString>

// What an earlier run of the console left behind when it ended without
// cleaning up (killed, or the supply cut): the lock files of the settings
// files it was writing (QLockFile's "<file>.lock", the page files beside
// the shows) with the temporary files of those writes ("<file>.XXXXXX"),
// the temporary files of its copies into the shows folder
// ("tessra-copy-<pid>-XXXXXX", FileCopy) and its own folders in the temporary folder (PrivateTempFolder). At
// start-up each is removed once the process that made it is gone; what a
// running process of the program holds stays.
namespace StaleFiles
{
struct T_Removed
{
    int locks = 0;
    int files = 0;
    int folders = 0;
};

// The prefix of the program's own folders in the temporary folder; the
// process id follows it: "tessra-files-<pid>-XXXXXX".
QString TempFolderPrefix();

// Removes the left-overs of ended runs of this program from the shows
// folder (and its sub-folders) and the temporary folder.
T_Removed RemoveLeftovers(const QString& showsFolder, const QString& tempFolder);

// Whether a process of this program runs under that id.
bool IsProgramRunning(qint64 pid);
} // namespace StaleFiles
