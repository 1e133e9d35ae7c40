#pragma once

#include "FreshIni.h"

#include <QSettings>

// The console settings file, tessra.ini, as one QSettings object. It holds
// the default-show PIN hash and, when set, the access point's and the
// firmware's pass phrases, so it is readable by its owner only (0600): a
// file left wider by an older console is narrowed when it is next opened,
// and a writer creates a missing file private before anything goes into it.
// Every sync replaces the file in one rename (QSettings' atomic sync), which
// keeps the mode of the file it replaces. Each object reads the file as it
// is now, whatever an earlier one in this process parsed (FreshIni): the
// console's power-fail save and another process may have rewritten it.
class ConsoleSettingsFile : private FreshIni, public QSettings
{
public:
    enum E_Use
    {
        eRead,  // never creates the file
        eWrite, // creates it, empty and private, when it is missing
    };

    explicit ConsoleSettingsFile(E_Use use);

    // Takes the group's and others' rights from the file at path and, for a
    // writer, creates it 0600 when missing.
    // False when the file could not be made private.
    static bool MakePrivate(const QString& path, E_Use use);

private:
    // The file's path, made private first.
    static QString Prepared(E_Use use);
};
