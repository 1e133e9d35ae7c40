#pragma once

#include <QString>

// Where the console keeps its files: all below the home folder of the user
// that runs it. The results are returned as built (a trailing "/" stays), so
// callers append file names directly.
QString ShowsPath();          // "TESSRA/SHOWS/"
QString UsbPath();            // "USB/"
QString DataPath();           // "TESSRA/"
QString IniFilePath();        // "TESSRA/tessra.ini"
QString DefaultShowPath();    // "TESSRA/default.kvt"
QString FixtureUpdatePath();  // "TESSRA/fixturesUpdate.dbe"
QString PartnerUsbPath();     // UsbPath() + "Strond"

// A file of that name in the temporary folder, or "" when the folder does
// not exist: Qt then answers "" for it, and a path built on that would land
// in the root folder.
QString TempFilePath(const QString& name);

// The process's own folder inside the temporary folder,
// "tessra-files-<pid>-XXXXXX" (mode 0700, made on first use, again when it
// has gone, and removed when the program ends), or
// "" when none can be made. Files the console writes and reads back under
// fixed names (the show's save file and its lock, scripts, transfers) live
// here: another user's or an earlier run's file in the shared folder can
// neither make them fail nor hold them up, nor be followed as a link.
QString PrivateTempFolder();
// A file of that name in PrivateTempFolder, or "" when there is none.
QString PrivateTempFilePath(const QString& name);
// A file in PrivateTempFolder named after name with a number no earlier call
// for that name in this run gave ("load.kvt" gives "load-1.kvt", then
// "load-2.kvt"), or "" when there is no folder. For a file written and then read through QSettings, which keeps
// every file it parsed by its name (FreshIni.h).
QString FreshTempFilePath(const QString& name);

// The words that name the product edition.
QString ProductName();        // "Valmora"
QString ProductNameLower();   // "valmora"
