#pragma once

#include <QSettings>
#include <QString>

// A settings file read for what it holds now. QSettings keeps every file it
// parsed, by the file's name, for the whole process, and takes a parse as
// current while the file's size and modification time are unchanged: a file
// rewritten by other means (another process, the show writer, a copy, a
// rename) at the same size within one step of the file system's clock (a
// second on some, two on FAT) would read as its older version, and a write
// through QSettings would put that older version back.
//
// FreshIni gives QSettings a name for the file that no parse has had: the
// file reached through a link to its folder made for this use alone, in the
// process's private temporary folder, and removed with the object. Reads and
// writes go to the file itself; QSettings' lock file and the file its atomic
// sync renames into place are the ones beside the file, shared with every
// other process that opens it by its own name.
class FreshIni
{
public:
    explicit FreshIni(const QString& path);
    ~FreshIni();
    FreshIni(const FreshIni&) = delete;
    FreshIni& operator=(const FreshIni&) = delete;

    // The name to open the file under: path itself when no link could be
    // made (logged; the file is then read as QSettings reads it by name).
    const QString& Path() const { return mPath; }

private:
    QString mLink;
    QString mPath;
};

// A QSettings object on a file, under a name of its own (FreshIni).
class FreshSettings : private FreshIni, public QSettings
{
public:
    explicit FreshSettings(const QString& path)
        : FreshIni(path)
        , QSettings(FreshIni::Path(), QSettings::IniFormat)
    {
    }
};
