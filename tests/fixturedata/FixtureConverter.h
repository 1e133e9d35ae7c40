#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the fixture library converter of the build (a Python program) the way
// the build runs it, and keeps what it printed.
struct FixtureConverter
{
    int exitCode = -1;
    QString output;
    QString errors;

    static QString QxfDir() { return QStringLiteral(FIXTURE_TEST_QXF); }
    static QString BrokenQxfDir() { return QStringLiteral(FIXTURE_TEST_QXF_BROKEN); }

    bool Run(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral(FIXTURE_PYTHON), QStringList{QStringLiteral(FIXTURE_CONVERTER)} + arguments);
        if (!process.waitForFinished(120000))
        {
            process.kill();
            process.waitForFinished();
            return false;
        }
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        output = QString::fromUtf8(process.readAllStandardOutput());
        errors = QString::fromUtf8(process.readAllStandardError());
        return true;
    }

    // A folder of its own below the test's temporary folder (never built
    // from an empty temporary path).
    static QString WorkDir(const QString& name)
    {
        const QString temp = QDir::tempPath();
        if (temp.isEmpty() || !QDir(temp).exists())
            return QString();
        const QString path = temp + QLatin1Char('/') + name;
        QDir(path).removeRecursively();
        return QDir().mkpath(path) ? path : QString();
    }
};
