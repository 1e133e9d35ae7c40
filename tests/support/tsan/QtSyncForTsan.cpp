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
//   invokes the method) to the thread that runs the slot, and nothing else:
//   each queued call releases at its own event, which Qt allocates inside
//   the emit (seen through the sanitizer's allocation hook, by the event's
//   size) before it posts it, and the call's delivery acquires there. An
//   emit that queues nothing releases nothing: a direct call, or a signal
//   nothing is connected to, orders nothing; two emits of one signal, from
//   two threads, order nothing between them either;
// - a blocking queued call is a hand-off both ways: its delivery runs the
//   slot and releases, before Qt wakes the waiting thread, at the address of
//   that thread (its entry in a table of the threads' stacks, found by the
//   address of the semaphore it waits on, which lies on its stack); the
//   thread acquires there once its emit (or invoke) returns, and nothing
//   else releases there;
// - an event posted by our code releases at the event's own address, and
//   its delivery acquires there; the sanitizer forgets the address when Qt
//   frees the event;
// - the arguments of a queued call are copied by Qt after the event is
//   allocated, with each type's copy constructor: for a type that our code
//   registers (T_TouchEvent, for instance) that constructor is a template
//   instantiated, and instrumented, in our program, so the sanitizer sees
//   the copy written and then read by the receiver with nothing between.
//   Each such type is registered with a constructor that releases again,
//   at the event it copies for, once its copy is written.
//
// Qt makes a queued call's event inside its own library, out of our sight;
// its allocation is seen through the allocation hook while an emit or an
// invoke of our code runs (any block of that size allocated there releases
// at its own address: only a delivery of an event acquires at one, and an
// event is always handed over after its allocation), and its delivery
// through Qt's event-notify callback, where the event's size, sender,
// signal and blocking semaphore are checked against Qt 5's private
// QMetaCallEvent on every delivery.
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
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

// The sanitizer's allocator interface (GCC ships no header for it).
extern "C" {
size_t __sanitizer_get_allocated_size(const volatile void* block);
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*));
}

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

// The size of Qt 5's QMetaCallEvent, the event of every queued call.
constexpr size_t cMetaCallEventSize = 112;

// Most arguments a signal or an invoke has in Qt 5.
constexpr int cMostArguments = 10;

// While an emit or an invoke of our code runs in this thread: how deep, the
// call event Qt allocated last inside it, the block allocated last and how
// many blocks came since that event (one per argument Qt copies).
thread_local int tInsideCall = 0;
thread_local void* tCallEvent = nullptr;
thread_local void* tLastBlock = nullptr;
thread_local int tBlocksSinceEvent = 0;

// Inside an emit or invoke, a block of a call event's size is a queued
// call's event (or, in a direct slot, a block that no delivery will ever
// acquire at unless it is one): what this thread wrote so far is handed to
// the call's delivery.
void OnAllocation(const volatile void* block, size_t size)
{
    if (tInsideCall == 0 || !block)
        return;
    void* where = const_cast<void*>(block);
    tLastBlock = where;
    if (size == cMetaCallEventSize) {
        __tsan_release(where);
        tCallEvent = where;
        tBlocksSinceEvent = 0;
    } else {
        ++tBlocksSinceEvent;
    }
}

void OnFree(const volatile void*) {}

// The threads that emit or invoke, by their stacks, where the semaphore of
// a blocking call lies: an entry's address is where the delivery of that
// thread's blocking call releases and the thread acquires. Entries are
// written once, relaxed, and never reused, so that reading them orders
// nothing; a later thread on the stack of an ended one is found first.
struct ThreadStack
{
    std::atomic<uintptr_t> low{0};
    std::atomic<uintptr_t> high{0};
};
constexpr int cThreadStacks = 1 << 14;
std::array<ThreadStack, cThreadStacks> sThreadStacks;
std::atomic<int> sUsedThreadStacks{0};
thread_local ThreadStack* tThreadStack = nullptr;
thread_local bool tThreadStackTaken = false;

// This thread's entry, taken at its first emit or invoke; null past the last
// entry (its blocking calls then hand nothing back, and the sanitizer says
// so by a report).
ThreadStack* OwnThreadStack()
{
    if (tThreadStackTaken)
        return tThreadStack;
    tThreadStackTaken = true;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        Fail("the thread's stack is not known");
    void* low = nullptr;
    size_t size = 0;
    pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    const int index = sUsedThreadStacks.fetch_add(1, std::memory_order_relaxed);
    if (index >= cThreadStacks)
        return nullptr;
    ThreadStack& entry = sThreadStacks[size_t(index)];
    entry.low.store(reinterpret_cast<uintptr_t>(low), std::memory_order_relaxed);
    entry.high.store(reinterpret_cast<uintptr_t>(low) + size, std::memory_order_relaxed);
    tThreadStack = &entry;
    return tThreadStack;
}

// The entry of the thread whose stack holds where, newest first.
ThreadStack* ThreadStackHolding(const void* where)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(where);
    const int used = std::min(sUsedThreadStacks.load(std::memory_order_relaxed), cThreadStacks);
    for (int i = used - 1; i >= 0; --i) {
        ThreadStack& entry = sThreadStacks[size_t(i)];
        if (entry.low.load(std::memory_order_relaxed) <= address &&
            address < entry.high.load(std::memory_order_relaxed))
            return &entry;
    }
    return nullptr;
}

// While an emit or invoke of our code runs in this thread; at its end, what
// the deliveries of its blocking calls wrote is this thread's.
class InsideCall
{
public:
    InsideCall()
        : mStack(OwnThreadStack())
    {
        ++tInsideCall;
        tCallEvent = nullptr;
    }
    ~InsideCall()
    {
        --tInsideCall;
        tCallEvent = nullptr;
        if (mStack)
            __tsan_acquire(mStack);
    }
    InsideCall(const InsideCall&) = delete;
    InsideCall& operator=(const InsideCall&) = delete;

private:
    ThreadStack* mStack;
};

// The signal number of a queued call of an invoked method.
constexpr int cInvoked = -1;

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
    if (__sanitizer_get_allocated_size(event) != cMetaCallEventSize)
        Fail("a queued call's event is not of the size this Qt's was: its allocation cannot be seen");
    return fields;
}

bool OnEvent(void** data)
{
    QObject* receiver = static_cast<QObject*>(data[0]);
    QEvent* event = static_cast<QEvent*>(data[1]);
    if (!receiver || !event)
        return false;
    // An event our code posted, or a queued call of its emits and invokes
    // (nothing was released there otherwise).
    __tsan_acquire(event);
    if (event->type() != QEvent::MetaCall)
        return false; // Qt delivers it as usual
    const MetaCallEventFields* call = MetaCallFields(event);
    if (!call->semaphore)
        return false;
    // A blocking call is run here, so that what it wrote is released before
    // Qt wakes the caller (when it frees the event). Only event filters,
    // which no receiver of a blocking call here has, are passed by.
    *static_cast<bool*>(data[2]) = receiver->event(event);
    if (ThreadStack* caller = ThreadStackHolding(call->semaphore))
        __tsan_release(caller);
    return true;
}

// Registered before main, while the program is still single-threaded (the
// main thread's stack is read from a file, which would order it after every
// thread that wrote one).
[[maybe_unused]] const bool sEventHook = QInternal::registerCallback(QInternal::EventNotifyCallback, OnEvent);
[[maybe_unused]] const bool sAllocationHook = __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnFree) != 0;
[[maybe_unused]] const ThreadStack* const sMainThreadStack = OwnThreadStack();

// The copy constructors of the types our code registers, each behind a
// constructor of its own slot that releases after the copy: far more slots
// than the program has types of its own.
constexpr int cConstructorSlots = 256;
std::array<std::atomic<QMetaType::Constructor>, cConstructorSlots> sConstructors{};
std::atomic<int> sUsedSlots{0};

template <int N>
void* ReleasingConstructor(void* where, const void* copy)
{
    // A copy Qt makes for the call event it allocated last in this emit
    // goes into the block allocated just now, one of the few that came since
    // that event (its arguments' array, then one per argument), before Qt
    // posts the event.
    void* event = tCallEvent;
    const bool forEvent = tInsideCall > 0 && event && where == tLastBlock && tBlocksSinceEvent >= 1 &&
                          tBlocksSinceEvent <= cMostArguments + 1;
    void* made = sConstructors[N].load(std::memory_order_acquire)(where, copy);
    if (forEvent && __sanitizer_get_allocated_size(event) == cMetaCallEventSize)
        __tsan_release(event);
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
    // before Qt wakes its waiters: it releases at the thread's object, where
    // a wait that sees it finished acquires; a thread started again
    // connects once.
    static const char* const cConnected = "tessraTsanFinishConnected";
    if (!property(cConnected).toBool()) {
        setProperty(cConnected, true);
        connect(
            this, &QThread::finished, this, [this]() { __tsan_release(this); },
            Qt::DirectConnection);
    }
    real(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto real = Real<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool finished = real(this, deadline);
    if (finished)
        __tsan_acquire(this);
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
    InsideCall inside;
    real(sender, meta, localSignalIndex, argv);
}

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret)
{
    static const auto real = Real<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    QtPrivate::QSlotObjectBase* ordered = slot ? new OrderedSlot(slot) : nullptr;
    InsideCall inside;
    return real(object, ordered, type, ret);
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
    InsideCall inside;
    return real(obj, member, type, ret, val0, val1, val2, val3, val4, val5, val6, val7, val8, val9);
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
