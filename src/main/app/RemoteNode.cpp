/*
 * Defines two shared strings and builds a temp-file path, empty without a temp folder.
 */
#include "RemoteNode.h"

#include <QDir>

QString gRemoteShowNode;
QString gRemoteShowFile;

QString RemoteShowTempPath()
{
    const QString temp = QDir::tempPath();
    if (temp.isEmpty())
        return QString();
    return temp + QDir::separator() + QStringLiteral("ddd.kvt");
}
