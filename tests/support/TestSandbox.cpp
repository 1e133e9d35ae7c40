/*
 * Makes a uniquely named folder below the caller's TMPDIR, read before it is replaced, then points
 * the process's environment at subfolders of it. The destructor puts HOME and TMPDIR back before
 * it deletes the folder.
 */
#include "TestSandbox.h"

#include <QDir>
#include <QtGlobal>

#include <cstdlib>
#include <stdexcept>

namespace
{
QString MakeRoot()
{
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty())
        base = "/tmp";
    QByteArray pattern = base + "/tessra-test.XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real path, such as
    // /tmp/tessra-test.aB3xY9 when TMPDIR is empty.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create the test sandbox");
    return QString::fromLocal8Bit(pattern);
}
}

TestSandbox::TestSandbox()
    : mRoot(MakeRoot())
    , mOldHome(qgetenv("HOME"))
    , mOldTmp(qgetenv("TMPDIR"))
{
    QDir root(mRoot);
    root.mkpath(QStringLiteral("home"));
    root.mkpath(QStringLiteral("tmp"));
    root.mkpath(QStringLiteral("run"));
    // XDG_RUNTIME_DIR must be open to its owner alone (mode 0700).
    QFile::setPermissions(mRoot + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner);
    qputenv("HOME", Home().toLocal8Bit());
    qputenv("TMPDIR", Temp().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (mRoot + QStringLiteral("/run")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (Home() + QStringLiteral("/.config")).toLocal8Bit());
    // A platform the caller has already chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

TestSandbox::~TestSandbox()
{
    qputenv("HOME", mOldHome);
    qputenv("TMPDIR", mOldTmp);
    if (qgetenv("TESSRA_KEEP_SANDBOX") != "1")
        QDir(mRoot).removeRecursively();
}

QString TestSandbox::Home() const
{
    return mRoot + QStringLiteral("/home");
}

QString TestSandbox::Temp() const
{
    return mRoot + QStringLiteral("/tmp");
}
