#include "TestMain.h"

#include <QObject>

namespace
{
// A type that the meta-type system does not know, so a queued connection
// cannot carry it.
struct T_Unregistered
{
    int value = 0;
};
} // namespace

// Not a test on its own: each function makes one connection that cannot
// work (tst_connectionwarnings runs them one at a time and expects a failure).
class ConnectionProbe : public QObject
{
    Q_OBJECT

signals:
    void Plain();
    void Carries(T_Unregistered value);

private slots:
    void noSuchSignal() { connect(this, SIGNAL(Missing()), this, SLOT(Receive())); }
    void noSuchSlot() { connect(this, SIGNAL(Plain()), this, SLOT(Missing())); }
    void cannotQueueArguments()
    {
        connect(this, &ConnectionProbe::Carries, this, [](T_Unregistered) {}, Qt::QueuedConnection);
        emit Carries(T_Unregistered());
    }
    void fromAnotherThread()
    {
        QThread* thread = QThread::create([this] { connect(this, SIGNAL(Missing()), this, SLOT(Receive())); });
        thread->start();
        thread->wait();
        delete thread;
    }
    void sound()
    {
        QVERIFY(connect(this, SIGNAL(Plain()), this, SLOT(Receive())));
        emit Plain();
    }

public slots:
    void Receive() {}
};

TESSRA_TEST_MAIN(ConnectionProbe)
#include "connection_probe.moc"
