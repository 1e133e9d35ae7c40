// Built into the test programs of a -DTESSRA_SANITIZE=thread build only.
//
// Debian's Qt is not built with the thread sanitizer, and QMutex on Linux
// locks with atomics and futexes inside libQt5Core, so the sanitizer sees
// neither the locks nor the hand-over of a queued call: every field that our
// code guards with a QMutex, and every argument of a signal queued to another
// thread, would be reported as a race. This file tells the sanitizer what Qt
// orders, and nothing more, for the calls our own code makes:
//
// - QMutex::lock, tryLock and unlock (every QMutexLocker, QRecursiveMutex and
//   the engine's EngineLocks end there) are wrapped in the sanitizer's mutex
//   annotations, so a lock both guards and orders, and the lock-order
//   checker sees every lock our code takes;
// - QWaitCondition::wait gives the mutex up and takes it back;
// - a QThread releases when it emits finished(), in the thread, and
//   QThread::wait acquires that thread's release when it sees it finished
//   (Qt's threads are detached and joined through Qt's own lock, which the
//   sanitizer does not see);
// - a queued call is a hand-off from the thread that emits the signal (or
//   invokes the method) to the thread that runs the slot: the emit releases
//   at an address of its sender and signal, the delivery of that signal's
//   queued call acquires there. A direct call or an emit that nothing is
//   connected to orders nothing: nobody acquires what it released;
// - a blocking queued call is a hand-off both ways: its delivery runs the
//   slot and releases at a second address of the sender and signal before
//   Qt wakes the waiting thread, which acquires there once the emit (or
//   invoke) returns;
// - an event posted by our code releases at the event's own address, and
//   its delivery acquires there; the sanitizer forgets the address when Qt
//   frees the event;
// - the arguments of a queued call are copied by Qt after the emit's
//   release, with each type's copy constructor: for a type that our code
//   registers (T_TouchEvent, for instance) that constructor is a template
//   instantiated, and instrumented, in our program, so the sanitizer sees
//   the copy written and then read by the receiver with nothing between.
//   Each such type is registered with a constructor that releases again,
//   at the address of the emit it copies for, once its copy is written.
//
// The addresses of an object's hand-offs lie inside the object (its first 16
// bytes, which every QObject has), so that the sanitizer forgets them with
// the object: bytes 0-7 for the emits of its signals, 8-15 for the returns of
// its blocking calls, each by the signal's number modulo 8; a method invoked
// on an object counts as its signal -1. Two signals of one object 8 apart
// share an address: an emit of one then also orders a delivery of the other
// (stronger than Qt, never weaker); so do two threads that emit the same
// signal of the same object, which Qt orders only when the calls go to the
// same thread.
//
// Qt makes a queued call's event inside its own library, out of our sight;
// its delivery is seen through Qt's event-notify callback, where the
// event's sender, signal and blocking semaphore are read through the layout
// of Qt 5's private QAbstractMetaCallEvent (checked on every delivery).
//
// The definitions below take the place of Qt's for the calls of the program
// that links this file; each calls Qt's own definition, found with
// dlsym(RTLD_NEXT). Qt's calls inside its own libraries stay as they are:
// what Qt does with its own data, the suppression file covers.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaType>
#include <QMutex>
#include <QRecursiveMutex>
#include <QSemaphore>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>
#include <QtCore/qnamespace.h>

#include <sanitizer/tsan_interface.h>

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace
{
template <typename F>
F Real(const char* name)
{
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) {
        std::fprintf(stderr, "QtSyncForTsan: %s not found in Qt\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(symbol);
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "QtSyncForTsan: %s\n", what);
    std::abort();
}

unsigned CreationFlags(QMutex* mutex)
{
    return mutex->isRecursive() ? __tsan_mutex_write_reentrant : 0u;
}

// A method invoked on an object, queued or blocking, counts as its signal -1.
constexpr int cInvoked = -1;

// Where an emit of the object's signal (or an invoke of its methods)
// releases, and its queued call's delivery acquires.
void* EmitAddress(const QObject* object, int signal)
{
    return const_cast<char*>(reinterpret_cast<const char*>(object)) + (signal & 7);
}

// Where the delivery of a blocking call releases once the slot has run, and
// the waiting thread acquires.
void* ReturnAddress(const QObject* object, int signal)
{
    return const_cast<char*>(reinterpret_cast<const char*>(object)) + 8 + (signal & 7);
}

// Qt numbers a signal among all the signals of the class and its bases
// (moc puts a class's signals first among its methods).
int SignalNumber(const QMetaObject* meta, int methodIndex)
{
    int number = 0;
    for (int i = 0; i < methodIndex; ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            ++number;
    }
    return number;
}

// The emit or invoke this thread is inside, for the copies of a queued
// call's arguments that Qt makes in it; null outside.
thread_local void* tEmitAddress = nullptr;

// While an emit or invoke runs in this thread: its address, for the copies.
class InsideEmit
{
public:
    explicit InsideEmit(void* address)
        : mOuter(tEmitAddress)
    {
        __tsan_release(address);
        tEmitAddress = address;
    }
    ~InsideEmit() { tEmitAddress = mOuter; }
    InsideEmit(const InsideEmit&) = delete;
    InsideEmit& operator=(const InsideEmit&) = delete;

private:
    void* mOuter;
};

// More signals than any class has: a signal number past it is a misread.
constexpr int cManySignals = 1 << 16;

// The fields of Qt 5's QAbstractMetaCallEvent (private to Qt) that follow
// its QEvent base, in its order: the sender and the signal number of a
// queued signal (null and -1 for an invoked method), and the semaphore a
// blocking caller waits on (null for a queued call).
struct MetaCallEventFields : QEvent
{
    int signalId;
    const QObject* sender;
    QSemaphore* semaphore;
};

const MetaCallEventFields* MetaCallFields(const QEvent* event)
{
    const auto* fields = static_cast<const MetaCallEventFields*>(event);
    const bool invoked = fields->sender == nullptr && fields->signalId == cInvoked;
    // The sender may be gone by now: only its address is used.
    const bool signalled = fields->sender != nullptr && fields->signalId >= 0 && fields->signalId < cManySignals;
    if (!invoked && !signalled)
        Fail("a queued call's event is not laid out as this Qt's was: the hand-offs cannot be seen");
    return fields;
}

bool OnEvent(void** data)
{
    QObject* receiver = static_cast<QObject*>(data[0]);
    QEvent* event = static_cast<QEvent*>(data[1]);
    if (!receiver || !event)
        return false;
    // An event our code posted (nothing was released there otherwise).
    __tsan_acquire(event);
    if (event->type() != QEvent::MetaCall)
        return false; // Qt delivers it as usual
    const MetaCallEventFields* call = MetaCallFields(event);
    const QObject* from = call->sender ? call->sender : receiver;
    __tsan_acquire(EmitAddress(from, call->signalId));
    if (!call->semaphore)
        return false;
    // A blocking call is run here, so that what it wrote is released before
    // Qt wakes the caller (when it frees the event). Only event filters,
    // which no receiver of a blocking call here has, are passed by.
    *static_cast<bool*>(data[2]) = receiver->event(event);
    __tsan_release(ReturnAddress(from, call->signalId));
    return true;
}

// Registered before main, while the program is still single-threaded.
[[maybe_unused]] const bool sEventHook = QInternal::registerCallback(QInternal::EventNotifyCallback, OnEvent);

// The copy constructors of the types our code registers, each behind a
// constructor of its own slot that releases after the copy: far more slots
// than the program has types of its own.
constexpr int cConstructorSlots = 256;
std::array<std::atomic<QMetaType::Constructor>, cConstructorSlots> sConstructors{};
std::atomic<int> sUsedSlots{0};

template <int N>
void* ReleasingConstructor(void* where, const void* copy)
{
    void* made = sConstructors[N].load(std::memory_order_acquire)(where, copy);
    if (void* address = tEmitAddress)
        __tsan_release(address);
    return made;
}

template <int... N>
constexpr std::array<QMetaType::Constructor, sizeof...(N)> ReleasingConstructors(std::integer_sequence<int, N...>)
{
    return {{&ReleasingConstructor<N>...}};
}

constexpr std::array<QMetaType::Constructor, cConstructorSlots> sReleasingConstructors =
    ReleasingConstructors(std::make_integer_sequence<int, cConstructorSlots>{});

// A function or a method that our code invokes through Qt travels as a slot
// object with a reference count: the caller and the queued call each hold
// it, and whichever lets go last frees it, inside Qt, so that the free may
// follow the run in another thread with nothing the sanitizer sees between.
// Wrapped in this one, every run releases and the free acquires.
class OrderedSlot : public QtPrivate::QSlotObjectBase
{
public:
    explicit OrderedSlot(QtPrivate::QSlotObjectBase* inner)
        : QSlotObjectBase(&Impl)
        , mInner(inner)
    {
    }

private:
    static void Impl(int which, QSlotObjectBase* self, QObject* receiver, void** args, bool* ret)
    {
        auto* me = static_cast<OrderedSlot*>(self);
        switch (which) {
        case Destroy:
            __tsan_acquire(me);
            me->mInner->destroyIfLastRef();
            delete me;
            break;
        case Call:
            me->mInner->call(receiver, args);
            __tsan_release(me);
            break;
        case Compare:
            *ret = me->mInner->compare(args);
            break;
        default:
            break;
        }
    }

    QtPrivate::QSlotObjectBase* mInner;
};

// QThread::finished's number among QThread's signals.
int FinishedSignal()
{
    static const int number = [] {
        const QMetaObject* meta = &QThread::staticMetaObject;
        const int method = meta->indexOfSignal("finished()");
        if (method < 0)
            Fail("QThread::finished not found");
        return SignalNumber(meta, method);
    }();
    return number;
}
} // namespace

// --- QMutex -------------------------------------------------------------------

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto real = Real<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    const unsigned flags = CreationFlags(this);
    __tsan_mutex_pre_lock(this, flags);
    real(this);
    __tsan_mutex_post_lock(this, flags, 0);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto real = Real<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    const unsigned flags = CreationFlags(this) | __tsan_mutex_try_lock;
    __tsan_mutex_pre_lock(this, flags);
    const bool locked = real(this, timeout);
    __tsan_mutex_post_lock(this, locked ? flags : flags | __tsan_mutex_try_lock_failed, 0);
    return locked;
}

void QMutex::unlock() noexcept
{
    static const auto real = Real<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    __tsan_mutex_pre_unlock(this, 0);
    real(this);
    __tsan_mutex_post_unlock(this, 0);
}

// A mutex's memory may hold another one later: the sanitizer forgets it.
QMutex::~QMutex()
{
    static const auto real = Real<void (*)(QMutex*)>("_ZN6QMutexD2Ev");
    __tsan_mutex_destroy(this, 0);
    real(this);
}

QRecursiveMutex::~QRecursiveMutex()
{
    static const auto real = Real<void (*)(QRecursiveMutex*)>("_ZN15QRecursiveMutexD2Ev");
    __tsan_mutex_destroy(this, 0);
    real(this);
}

// --- QWaitCondition -------------------------------------------------------------

// Qt gives the mutex up while it waits and takes it back before it returns,
// inside its own library.
bool QWaitCondition::wait(QMutex* lockedMutex, QDeadlineTimer deadline)
{
    static const auto real =
        Real<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_mutex_pre_unlock(lockedMutex, 0);
    __tsan_mutex_post_unlock(lockedMutex, 0);
    const bool woken = real(this, lockedMutex, deadline);
    const unsigned flags = CreationFlags(lockedMutex);
    __tsan_mutex_pre_lock(lockedMutex, flags);
    __tsan_mutex_post_lock(lockedMutex, flags, 0);
    return woken;
}

bool QWaitCondition::wait(QMutex* lockedMutex, unsigned long time)
{
    return wait(lockedMutex,
                time == ULONG_MAX ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(qint64(time)));
}

// --- QThread ----------------------------------------------------------------------

void QThread::start(Priority priority)
{
    static const auto real = Real<void (*)(QThread*, Priority)>("_ZN7QThread5startENS_8PriorityE");
    // finished() is emitted in the thread itself, the last thing it does
    // before Qt wakes its waiters: it releases as an emit of it would; a
    // thread started again connects once.
    static const char* const cConnected = "tessraTsanFinishConnected";
    if (!property(cConnected).toBool()) {
        setProperty(cConnected, true);
        connect(
            this, &QThread::finished, this, [this]() { __tsan_release(EmitAddress(this, FinishedSignal())); },
            Qt::DirectConnection);
    }
    real(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto real = Real<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool finished = real(this, deadline);
    if (finished)
        __tsan_acquire(EmitAddress(this, FinishedSignal()));
    return finished;
}

bool QThread::wait(unsigned long time)
{
    return wait(time == ULONG_MAX ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(qint64(time)));
}

// --- Queued calls -----------------------------------------------------------------

void QMetaObject::activate(QObject* sender, const QMetaObject* meta, int localSignalIndex, void** argv)
{
    static const auto real =
        Real<void (*)(QObject*, const QMetaObject*, int, void**)>("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    const int signal = SignalNumber(meta, meta->methodOffset()) + localSignalIndex;
    {
        InsideEmit inside(EmitAddress(sender, signal));
        real(sender, meta, localSignalIndex, argv);
    }
    // A blocking queued call of this signal has run in its thread by now.
    __tsan_acquire(ReturnAddress(sender, signal));
}

namespace
{
// An invoke of a method of object: what it was, with the real call.
template <typename Call>
bool Invoke(QObject* object, Qt::ConnectionType type, Call call)
{
    bool invoked = false;
    {
        InsideEmit inside(EmitAddress(object, cInvoked));
        invoked = call();
    }
    if (type == Qt::BlockingQueuedConnection)
        __tsan_acquire(ReturnAddress(object, cInvoked));
    return invoked;
}
} // namespace

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret)
{
    static const auto real = Real<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    QtPrivate::QSlotObjectBase* ordered = slot ? new OrderedSlot(slot) : nullptr;
    return Invoke(object, type, [&] { return real(object, ordered, type, ret); });
}

bool QMetaObject::invokeMethod(QObject* obj, const char* member, Qt::ConnectionType type, QGenericReturnArgument ret,
                               QGenericArgument val0, QGenericArgument val1, QGenericArgument val2,
                               QGenericArgument val3, QGenericArgument val4, QGenericArgument val5,
                               QGenericArgument val6, QGenericArgument val7, QGenericArgument val8,
                               QGenericArgument val9)
{
    using Fn = bool (*)(QObject*, const char*, Qt::ConnectionType, QGenericReturnArgument, QGenericArgument,
                        QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                        QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument);
    static const auto real = Real<Fn>("_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22"
                                      "QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_");
    return Invoke(obj, type, [&] {
        return real(obj, member, type, ret, val0, val1, val2, val3, val4, val5, val6, val7, val8, val9);
    });
}

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    static const auto real =
        Real<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(event);
    real(receiver, event, priority);
}

// --- Arguments of queued calls -------------------------------------------------

// Every type our code registers (qRegisterMetaType and Q_DECLARE_METATYPE end
// here) gets the releasing constructor of a slot of its own; past the last
// slot a type keeps its own constructor, and the sanitizer says so by a
// report.
int QMetaType::registerNormalizedType(const ::QByteArray& normalizedTypeName, Destructor destructor,
                                      Constructor constructor, int size, QMetaType::TypeFlags flags,
                                      const QMetaObject* metaObject)
{
    // Inside QMetaType, QByteArray names the type id.
    using Fn = int (*)(const ::QByteArray&, Destructor, Constructor, int, QMetaType::TypeFlags, const QMetaObject*);
    static const auto real = Real<Fn>("_ZN9QMetaType22registerNormalizedTypeERK10QByteArrayPFvPvEPFS3_S3_PKvEi6"
                                      "QFlagsINS_8TypeFlagEEPK11QMetaObject");
    if (constructor) {
        const int slot = sUsedSlots.fetch_add(1);
        if (slot < cConstructorSlots) {
            sConstructors[size_t(slot)].store(constructor, std::memory_order_release);
            constructor = sReleasingConstructors[size_t(slot)];
        }
    }
    return real(normalizedTypeName, destructor, constructor, size, flags, metaObject);
}
