#pragma once

#include "BoundedShowFile.h"
#include "ShowFileWriter.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>

#include <functional>

// A show part written with save as the show file is written and read back
// with load the way a show is loaded: through the bounded copy that cuts
// overlong names. The texts of what the copy cut (none when every name was
// kept whole).
inline QStringList BoundedRoundTrip(const std::function<void(ShowWriter&)>& save,
                                    const std::function<void(QSettings&)>& load)
{
    const QString written = QDir::tempPath() + QStringLiteral("/round-trip-written.kvt");
    const QString read = QDir::tempPath() + QStringLiteral("/round-trip-read.kvt");
    QFile::remove(written);
    {
        ShowFileWriter show;
        save(show);
        QFile file(written);
        if (!file.open(QIODevice::WriteOnly) || !show.WriteTo(file))
            return {QStringLiteral("the show part could not be written")};
    }
    QStringList cuts;
    if (!BoundedShowFile::Copy(written, read, &cuts))
        return {QStringLiteral("the bounded copy failed")};
    QSettings show(read, QSettings::IniFormat);
    load(show);
    return cuts;
}

// A name of length characters with what a show file has to escape or
// quote in it: quotes, a backslash, commas, "=" and ";".
inline QString LongName(int length)
{
    const QString piece = QStringLiteral("Front wash \"warm\" 5%, left=1; back\\side ");
    QString name;
    while (name.size() < length)
        name += piece;
    return name.left(length);
}
