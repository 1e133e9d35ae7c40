// The hand-offs of tst_qtsyncfortsan, one per run: tsan_scenarios NAME runs
// the scenario NAME and ends; the thread sanitizer reports a race in it, or
// not, by its exit code. Built with the annotations of QtSyncForTsan.cpp, as
// every test program of the thread-sanitizer build.

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

namespace
{
class Emitter : public QObject
{
    Q_OBJECT

signals:
    void Happened();
};

// Lives in the worker thread; runs what it is handed there.
class Receiver : public QObject
{
    Q_OBJECT

public:
    std::function<void()> OnCall;
    std::function<void()> OnEvent;

public slots:
    void Called() { OnCall(); }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        OnEvent();
        return true;
    }
};

// Plain fields the threads share without a lock: only a hand-off of Qt may
// order their accesses.
int gShared = 0;
int gAnswer = 0;

// Waits, without ordering anything for the sanitizer, until flag is set.
void Await(const std::atomic<bool>& flag)
{
    while (!flag.load(std::memory_order_relaxed))
        std::this_thread::yield();
}

// Two threads write the shared field, each emitting a signal that nothing
// is connected to, the second after the first emitted (in time, not in any
// order Qt keeps): a race.
int UnorderedEmits(bool oneSender)
{
    Emitter first;
    Emitter second;
    Emitter& secondSender = oneSender ? first : second;
    // The annotations' first emit sets them up (function statics, whose
    // guard orders the threads that pass it): here, before the threads.
    emit first.Happened();
    std::atomic<bool> emitted{false};
    std::thread one([&] {
        gShared = 1;
        emit first.Happened();
        emitted.store(true, std::memory_order_relaxed);
    });
    std::thread two([&] {
        Await(emitted);
        emit secondSender.Happened();
        gShared = 2;
    });
    one.join();
    two.join();
    return 0;
}

// A receiver in a worker thread of its own, for the queued hand-offs.
class Worker
{
public:
    Worker()
    {
        mThread.start();
        Target.moveToThread(&mThread);
    }
    ~Worker()
    {
        mThread.quit();
        mThread.wait();
    }
    Receiver Target;

private:
    QThread mThread;
};

// The main thread writes, hands the receiver a call or an event, and reads
// the receiver's answer once the receiver hands the program's end back.
int HandOff(const QString& how)
{
    Worker worker;
    Emitter emitter;
    auto answer = [] {
        gAnswer = gShared + 1;
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    };
    worker.Target.OnCall = answer;
    worker.Target.OnEvent = answer;
    gShared = 41;
    if (how == "queued") {
        QObject::connect(&emitter, &Emitter::Happened, &worker.Target, &Receiver::Called, Qt::QueuedConnection);
        emit emitter.Happened();
    } else if (how == "invoked") {
        QMetaObject::invokeMethod(&worker.Target, &Receiver::Called, Qt::QueuedConnection);
    } else if (how == "invoked-by-name") {
        QMetaObject::invokeMethod(&worker.Target, "Called", Qt::QueuedConnection);
    } else if (how == "posted") {
        QCoreApplication::postEvent(&worker.Target, new QEvent(QEvent::User));
    } else {
        return 2;
    }
    QCoreApplication::exec();
    return gAnswer == 42 ? 0 : 3;
}

// The main thread writes and makes a blocking call; the receiver reads and
// answers; the main thread reads the answer once the call returns.
int Blocking(const QString& how)
{
    Worker worker;
    Emitter emitter;
    worker.Target.OnCall = [] { gAnswer = gShared + 1; };
    gShared = 41;
    if (how == "blocking") {
        QObject::connect(&emitter, &Emitter::Happened, &worker.Target, &Receiver::Called, Qt::BlockingQueuedConnection);
        emit emitter.Happened();
    } else if (how == "blocking-invoked") {
        QMetaObject::invokeMethod(&worker.Target, &Receiver::Called, Qt::BlockingQueuedConnection);
    } else {
        return 2;
    }
    return gAnswer == 42 ? 0 : 3;
}

// A queued call hands nothing back: the receiver's write, seen by the
// emitter after it emitted again, is a race.
int QueuedHandsNothingBack()
{
    Worker worker;
    Emitter emitter;
    std::atomic<bool> answered{false};
    worker.Target.OnCall = [&] {
        if (answered.load(std::memory_order_relaxed))
            return;
        gAnswer = 1;
        answered.store(true, std::memory_order_relaxed);
    };
    QObject::connect(&emitter, &Emitter::Happened, &worker.Target, &Receiver::Called, Qt::QueuedConnection);
    emit emitter.Happened();
    Await(answered);
    emit emitter.Happened();
    return gAnswer == 1 ? 0 : 3;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString scenario = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (scenario == "unordered-emits")
        return UnorderedEmits(false);
    if (scenario == "unordered-emits-one-sender")
        return UnorderedEmits(true);
    if (scenario == "queued-hands-nothing-back")
        return QueuedHandsNothingBack();
    if (scenario.startsWith("blocking"))
        return Blocking(scenario);
    if (scenario == "queued" || scenario.startsWith("invoked") || scenario == "posted")
        return HandOff(scenario);
    std::fprintf(stderr, "tsan_scenarios: no scenario %s\n", argv[argc > 1 ? 1 : 0]);
    return 2;
}

#include "TsanScenarios.moc"
