#include "FreshIni.h"

#include "LogMsg.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

FreshIni::FreshIni(const QString& path)
    : mPath(path)
{
    const QFileInfo file(path);
    // Without its folder there is no file, and so no older version, to
    // read; QSettings makes the folder for a write under the file's own name
    // (a link would lead nowhere).
    if (!file.absoluteDir().exists())
        return;
    const QString link = FreshTempFilePath(QStringLiteral("ini"));
    // A link to the folder, not to the file: QSettings' lock file, and the
    // temporary file its sync renames over the file, are made beside the name
    // it is given.
    if (link.isEmpty() || !QFile::link(file.absolutePath(), link)) {
        LogMsg(QStringLiteral("[Settings] No name of its own for %1; read by its name").arg(path));
        return;
    }
    mLink = link;
    mPath = link + QLatin1Char('/') + file.fileName();
}

FreshIni::~FreshIni()
{
    // The link itself; nothing it leads to.
    if (!mLink.isEmpty())
        QFile::remove(mLink);
}
