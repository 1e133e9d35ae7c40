#include "ShowFileNames.h"

#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace
{
const QString cShowExtension = QStringLiteral(".kvt");
const QString cPowerFailExtension = QStringLiteral(".sav");
// The longest companion: the page file, written through a temporary file
// "<show>.pg.XXXXXX", six more than the show's own name (".bak", ".sav" and
// ".tmp" add four, the page file's lock ".pg.lock" four).
const int cCompanionBytes = 6;
const int cDefaultNameLimit = 255;

int NameBytes(const QString& name)
{
    return QFile::encodeName(name).size();
}
} // namespace

int FileNameLimit(const QString& folder)
{
    // The nearest folder that exists answers for the one about to be made.
    QFileInfo info(folder.isEmpty() ? QStringLiteral(".") : folder);
    while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath())
        info = QFileInfo(info.absolutePath());
    const long limit = ::pathconf(QFile::encodeName(info.absoluteFilePath()).constData(), _PC_NAME_MAX);
    return limit > 0 && limit < INT_MAX ? int(limit) : cDefaultNameLimit;
}

bool ShowFileNameFits(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty())
        return false;
    // A power-fail copy is the longest file of its show already.
    const int longest = NameBytes(name) + (name.endsWith(cPowerFailExtension) ? 0 : cCompanionBytes);
    return longest <= FileNameLimit(info.absolutePath());
}

int MaxShowNameLength(const QString& folder, const QString& typed)
{
    const int bytes = FileNameLimit(folder) - cCompanionBytes - NameBytes(cShowExtension);
    // Told in characters like the ones typed: a name of accented letters
    // takes two bytes a character.
    const int perChar = typed.isEmpty() ? 1 : qMax(1, (NameBytes(typed) + typed.size() - 1) / typed.size());
    return qMax(0, bytes / perChar);
}
