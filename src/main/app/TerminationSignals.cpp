#include "TerminationSignals.h"

#include "LogMsg.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Written by the signal handler, read in the GUI thread; one pair per
// process (only one TerminationSignals is meant to exist).
int sPair[2] = {-1, -1};

void OnSignal(int signal)
{
    const char code = char(signal);
    // Nothing but async-signal-safe calls here; a full pipe drops the byte,
    // and one byte already waiting does the same job.
    const ssize_t written = ::write(sPair[0], &code, 1);
    (void)written;
}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (sPair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sPair) != 0) {
        LogMsg(QStringLiteral("[Main] Termination signals not handled: no socket pair"));
        return;
    }
    ::fcntl(sPair[0], F_SETFL, ::fcntl(sPair[0], F_GETFL) | O_NONBLOCK);
    mNotifier = new QSocketNotifier(sPair[1], QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &TerminationSignals::OnReadable);

    struct sigaction action = {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!mNotifier)
        return;
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    delete mNotifier;
    ::close(sPair[0]);
    ::close(sPair[1]);
    sPair[0] = sPair[1] = -1;
}

void TerminationSignals::OnReadable()
{
    char code = 0;
    if (::read(sPair[1], &code, 1) != 1)
        return;
    LogMsg(QStringLiteral("[Main] Signal %1 received").arg(int(code)));
    emit Requested(int(code));
}
