/*
 * A process-wide Qt message handler passes each message to the handler it replaced, then counts
 * warnings whose text marks a broken connection. On the main thread a match also fails the running
 * test at once. Failed() turns a count left by other threads into a nonzero exit code after the
 * run.
 */
#include "ConnectionWarnings.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdio>

namespace
{
QtMessageHandler sPrevious = nullptr;
// Atomic because Qt calls the handler on whichever thread logs the message.
std::atomic<int> sCount{0};

void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (sPrevious)
        sPrevious(type, context, message);
    if (type != QtWarningMsg || !ConnectionWarnings::IsBrokenConnection(message))
        return;
    ++sCount;
    // Qt Test's results belong to the main thread; a warning from another
    // thread still fails the program through Count().
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        const QByteArray text = QByteArrayLiteral("Qt reported a connection that cannot work: ") + message.toUtf8();
        QTest::qFail(text.constData(), context.file ? context.file : "unknown file", context.line);
    }
}
} // namespace

void ConnectionWarnings::Install()
{
    QtMessageHandler current = qInstallMessageHandler(Handler);
    // A repeated Install() gets Handler itself back; storing that would make Handler call itself
    // endlessly.
    if (current != Handler)
        sPrevious = current;
}

bool ConnectionWarnings::IsBrokenConnection(const QString& message)
{
    return message.startsWith(QLatin1String("QObject::connect: No such signal")) ||
           message.startsWith(QLatin1String("QObject::connect: No such slot")) ||
           message.contains(QLatin1String("Cannot queue arguments"));
}

int ConnectionWarnings::Count()
{
    return sCount;
}

int ConnectionWarnings::Failed(int result)
{
    // An existing failure code passes through: 3 stays 3, while 0 with two warnings becomes 1.
    if (result != 0 || sCount == 0)
        return result;
    fprintf(stderr, "FAIL: %d connection(s) that cannot work were reported (see the warnings above)\n", int(sCount));
    return 1;
}
