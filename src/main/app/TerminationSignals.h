#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT (a service stop, Ctrl+C in a terminal) reach the GUI
// thread as the Requested signal instead of ending the process on the spot,
// so that the console shuts down in its own order and keeps a changed show.
// The handler only writes a byte to a socket pair; the rest happens in the
// event loop.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the socket pair or the handlers could not be set up; the
    // signals then keep their default action.
    bool IsInstalled() const { return mNotifier != nullptr; }

signals:
    void Requested(int signal);

private:
    void OnReadable();

    QSocketNotifier* mNotifier = nullptr;
};
