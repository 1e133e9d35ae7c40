// Built into the test programs of a -DTESSRA_SANITIZE=thread build only.
//
// Debian's Qt is not built with the thread sanitizer, and QMutex on Linux
// locks with atomics and futexes inside libQt5Core, so the sanitizer sees
// neither the locks nor the hand-over of a queued call: every field that our
// code guards with a QMutex, and every argument of a signal queued to another
// thread, would be reported as a race. This file tells the sanitizer what Qt
// does, for the calls our own code makes:
//
// - QMutex::lock, tryLock and unlock (every QMutexLocker, QRecursiveMutex and
//   the engine's EngineLocks end there) are wrapped in the sanitizer's mutex
//   annotations, so a lock both guards and orders, and the lock-order
//   checker sees every lock our code takes;
// - QWaitCondition::wait gives the mutex up and takes it back;
// - a QThread releases when it finishes, and QThread::wait acquires when it
//   sees a thread finished (Qt's threads are detached and joined through Qt's
//   own lock, which the sanitizer does not see);
// - a signal emitted, a method invoked or an event posted by our code
//   releases, and the delivery of a queued call or a user event acquires
//   (Qt posts through the receiving thread's event queue, under a lock); a
//   queued call releases again when it has run, for a caller that blocked
//   on it;
// - the arguments of a queued call are copied by Qt after the emit's
//   release, with each type's copy constructor: for a type that our code
//   registers (T_TouchEvent, for instance) that constructor is a template
//   instantiated, and instrumented, in our program, so the sanitizer sees
//   the copy written and then read by the receiver with nothing between.
//   Each such type is registered with a constructor that releases once its
//   copy is written, before Qt posts the call.
//
// The definitions below take the place of Qt's for the calls of the program
// that links this file; each calls Qt's own definition, found with
// dlsym(RTLD_NEXT). Qt's calls inside its own libraries stay as they are:
// what Qt does with its own data, the suppression file covers.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMetaObject>
#include <QMetaType>
#include <QMutex>
#include <QRecursiveMutex>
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
// Every queued delivery synchronises with every earlier emit, post or
// invoke: Qt orders them through the receiving thread's queue, and one
// address for all of them is a little stronger than Qt, never weaker.
char sQueuedCalls;
// Every thread's end happens before a QThread::wait that sees a thread
// finished; one address, as above, so that the release reads nothing the
// thread's object may have lost by then.
char sThreadEnds;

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

unsigned CreationFlags(QMutex* mutex)
{
    return mutex->isRecursive() ? __tsan_mutex_write_reentrant : 0u;
}

bool OnEvent(void** data)
{
    QObject* receiver = static_cast<QObject*>(data[0]);
    QEvent* event = static_cast<QEvent*>(data[1]);
    if (!receiver || !event || (event->type() != QEvent::MetaCall && event->type() < QEvent::User))
        return false; // Qt delivers it as usual
    __tsan_acquire(&sQueuedCalls);
    if (event->type() != QEvent::MetaCall)
        return false;
    // A queued call is run here, so that what it wrote is released before
    // Qt wakes a caller blocked on it (a blocking queued connection). Only
    // event filters, which no receiver of a queued call here has, are
    // passed by.
    *static_cast<bool*>(data[2]) = receiver->event(event);
    __tsan_release(&sQueuedCalls);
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
    __tsan_release(&sQueuedCalls);
    return made;
}

template <int... N>
constexpr std::array<QMetaType::Constructor, sizeof...(N)> ReleasingConstructors(std::integer_sequence<int, N...>)
{
    return {{&ReleasingConstructor<N>...}};
}

constexpr std::array<QMetaType::Constructor, cConstructorSlots> sReleasingConstructors =
    ReleasingConstructors(std::make_integer_sequence<int, cConstructorSlots>{});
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
    // before Qt wakes its waiters; a thread started again connects once.
    static const char* const cConnected = "tessraTsanFinishConnected";
    if (!property(cConnected).toBool()) {
        setProperty(cConnected, true);
        connect(
            this, &QThread::finished, this, []() { __tsan_release(&sThreadEnds); }, Qt::DirectConnection);
    }
    real(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto real = Real<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool finished = real(this, deadline);
    if (finished)
        __tsan_acquire(&sThreadEnds);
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
    __tsan_release(&sQueuedCalls);
    real(sender, meta, localSignalIndex, argv);
    // A blocking queued call has run in the other thread by now.
    __tsan_acquire(&sQueuedCalls);
}

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret)
{
    static const auto real = Real<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    __tsan_release(&sQueuedCalls);
    const bool invoked = real(object, slot, type, ret);
    __tsan_acquire(&sQueuedCalls);
    return invoked;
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
    __tsan_release(&sQueuedCalls);
    const bool invoked = real(obj, member, type, ret, val0, val1, val2, val3, val4, val5, val6, val7, val8, val9);
    __tsan_acquire(&sQueuedCalls);
    return invoked;
}

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    static const auto real =
        Real<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(&sQueuedCalls);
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
