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

// The words that name the product edition.
QString ProductName();        // "Valmora"
QString ProductNameLower();   // "valmora"
