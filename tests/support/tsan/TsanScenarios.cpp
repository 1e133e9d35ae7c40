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

// Nine signals: the first and the last are numbered 8 apart.
class Numbered : public QObject
{
    Q_OBJECT

signals:
    void S0();
    void S1();
    void S2();
    void S3();
    void S4();
    void S5();
    void S6();
    void S7();
    void S8();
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

// Thread one writes the shared field and emits a signal that queues nothing
// (nothing is connected to it, or only to another thread); the main thread
// then emits a signal of the same object, queued to a receiver that reads
// the field: only the first emit's own queued call could have handed the
// write over, and there is none, so it is a race.
//   alias        S0 unconnected, then S8 (numbered 8 apart) queued
//   one-signal   the same signal, unconnected, then queued
//   two-threads  the same signal, queued to one thread, then to another
int QueuedAfterUnqueuedEmit(const QString& how)
{
    Worker first;
    Worker second;
    Numbered sender;
    first.Target.OnCall = [] {};
    second.Target.OnCall = [] {
        gAnswer = gShared + 1;
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    };
    QMetaObject::Connection toFirst;
    if (how == "two-threads")
        toFirst = QObject::connect(&sender, &Numbered::S0, &first.Target, &Receiver::Called, Qt::QueuedConnection);
    else if (how != "alias" && how != "one-signal")
        return 2;
    // The annotations' first emit sets them up (function statics, whose
    // guard orders the threads that pass it): here, before the thread.
    emit sender.S1();
    std::atomic<bool> emitted{false};
    std::thread one([&] {
        gShared = 41;
        emit sender.S0();
        emitted.store(true, std::memory_order_relaxed);
    });
    Await(emitted);
    QObject::disconnect(toFirst);
    if (how == "alias") {
        QObject::connect(&sender, &Numbered::S8, &second.Target, &Receiver::Called, Qt::QueuedConnection);
        emit sender.S8();
    } else {
        QObject::connect(&sender, &Numbered::S0, &second.Target, &Receiver::Called, Qt::QueuedConnection);
        emit sender.S0();
    }
    QCoreApplication::exec();
    one.join();
    return gAnswer == 42 ? 0 : 3;
}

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

// A blocking call hands back to its own caller only: thread one's blocking
// call runs in one worker and writes; the main thread's blocking call of the
// same signal then runs in another, and the main thread reads what the first
// worker wrote: a race.
int BlockingReturnsToItsCallerOnly()
{
    Worker first;
    Worker second;
    Emitter sender;
    first.Target.OnCall = [] { gShared = 41; };
    second.Target.OnCall = [] {};
    const QMetaObject::Connection toFirst = QObject::connect(&sender, &Emitter::Happened, &first.Target,
                                                             &Receiver::Called, Qt::BlockingQueuedConnection);
    emit sender.Happened(); // sets the annotations up, as above (runs in the first worker)
    std::atomic<bool> returned{false};
    std::thread one([&] {
        emit sender.Happened();
        returned.store(true, std::memory_order_relaxed);
    });
    Await(returned);
    QObject::disconnect(toFirst);
    QObject::connect(&sender, &Emitter::Happened, &second.Target, &Receiver::Called, Qt::BlockingQueuedConnection);
    emit sender.Happened();
    const int seen = gShared;
    // Joined only now: the join orders thread one, and so its call, first.
    one.join();
    return seen == 41 ? 0 : 3;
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
    if (scenario.startsWith("queued-after-unqueued-"))
        return QueuedAfterUnqueuedEmit(scenario.mid(int(qstrlen("queued-after-unqueued-"))));
    if (scenario == "blocking-returns-to-its-caller-only")
        return BlockingReturnsToItsCallerOnly();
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
