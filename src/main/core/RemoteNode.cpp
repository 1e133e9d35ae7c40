/*
 * Defines the remote show's globals, both empty at program start.
 */
#include "RemoteNode.h"

#include "Paths.h"

QString gRemoteShowNode;
QString gRemoteShowFile;

QString RemoteShowTempPath()
{
    return PrivateTempFilePath(QStringLiteral("ddd.kvt"));
}
