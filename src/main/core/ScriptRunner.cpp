#include "ScriptRunner.h"

#include "Paths.h"

#include <QFile>
#include <QProcess>
#include <QSaveFile>

int RunScript(const QString& lines, const QString& scriptName)
{
    // Without a temporary folder the script is not written anywhere else.
    // The process's own folder: a file of the same name left in the shared
    // folder by another user cannot stop the script or take its place.
    const QString path = PrivateTempFilePath(scriptName);
    if (path.isEmpty())
        return cScriptNotWritten;
    QFile::remove(path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return cScriptNotWritten;
    file.write(QByteArrayLiteral("#!/bin/bash\n\n"));
    file.write(lines.toLatin1());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadUser | QFileDevice::ExeUser | QFileDevice::ReadGroup |
                        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    if (!file.commit())
        return cScriptNotWritten;
    if (!QFile::exists(path))
        return cScriptNotWritten;
    // Program plus an empty argument list: no shell in between, and a blank
    // in the temporary folder's name stays part of the path.
    return QProcess::execute(path, QStringList());
}
