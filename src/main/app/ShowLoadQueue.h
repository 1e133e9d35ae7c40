#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

// The show loads the operator did not start at the screen (a show another
// console sent or fetched) wait here while a save or a load runs, and then
// run one after another in the order they came. A save must write the show
// it was asked to save, and a save or a load lets events through while it
// runs (its busy label, a message box, the file page, a transfer): a load
// run from there would replace the show under it. The window marks each
// save, load and show action with a Busy scope. GUI thread only.
class ShowLoadQueue : public QObject
{
    Q_OBJECT

public:
    // Loads that may wait at once; a request beyond them is refused.
    static const int cMaxWaiting = 16;

    // What a request runs once nothing is saved or loaded: the load of a
    // received show (sent: a peer sent it, else it fetched it).
    using Runner = std::function<void(const QString& path, bool sent)>;

    static ShowLoadQueue& Instance();

    void SetRunner(Runner runner);

    // Marks a save, a load or a show action of the window while it lives;
    // path is the show file it writes or reads ("" when not known yet).
    // Scopes nest; when the last ends, the waiting loads run (from the
    // event loop, never inside the caller).
    class Busy
    {
    public:
        explicit Busy(const QString& path = QString());
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        QString mPath;
    };

    // Takes a load; false, and why (also in the log), when cMaxWaiting wait
    // already.
    bool Request(const QString& path, bool sent, QString* why = nullptr);
    // Whether a show may now be received at path to be loaded: not when the
    // queue is full, nor when path is the file of a save or load under way.
    bool CanTake(const QString& path, QString* why = nullptr) const;

    bool IsBusy() const { return !mBusyPaths.isEmpty(); }
    int Waiting() const { return int(mWaiting.size()); }
    // Drops every waiting load (tests).
    void Clear() { mWaiting.clear(); }

private:
    struct T_Request
    {
        QString path;
        bool sent = false;
    };

    ShowLoadQueue() = default;
    // Runs the waiting loads when nothing is saved or loaded.
    void Drain();
    void DrainLater();

    Runner mRunner;
    std::deque<T_Request> mWaiting;
    // One entry per Busy scope alive, its path or "".
    QStringList mBusyPaths;
    bool mDrainPosted = false;
};
