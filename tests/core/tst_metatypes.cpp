/*
 * Checks that the shared types pass through Qt's string-based signals and slots, both directly and
 * across threads. LevelSender emits, LevelReceiver stores what arrives, and the tests compare the
 * stored lists. RegisterSharedMetaTypes() has to run before the first connect.
 */
#include "TestMain.h"
#include "Types.h"

#include <QThread>

class LevelSender : public QObject
{
    Q_OBJECT
signals:
    void LevelWord(WORD level);
    void LevelIntensity(INTENSITY level);
    void Touch(T_TouchEvent event);
};

class LevelReceiver : public QObject
{
    Q_OBJECT
public slots:
    void OnIntensity(INTENSITY level) { mLevels << level; }
    void OnWord(WORD level) { mLevels << level; }
    void OnTouch(T_TouchEvent event) { mTouches << event; }

public:
    // Both level slots append to this list, so it also shows the order in which the two signals
    // arrived.
    QList<quint16> mLevels;
    QList<T_TouchEvent> mTouches;
};

class MetaTypesTest : public QObject
{
    Q_OBJECT

private slots:
    // SIGNAL and SLOT connections look argument types up by name, and a queued one can copy just
    // the types Qt's meta-type system knows.
    void initTestCase() { RegisterSharedMetaTypes(); }

    void wordAndIntensityConnectEitherWay()
    {
        LevelSender sender;
        LevelReceiver receiver;
        QVERIFY(QObject::connect(&sender, SIGNAL(LevelWord(WORD)), &receiver, SLOT(OnIntensity(INTENSITY))));
        QVERIFY(QObject::connect(&sender, SIGNAL(LevelIntensity(INTENSITY)), &receiver, SLOT(OnWord(WORD))));
        emit sender.LevelWord(65535);
        emit sender.LevelIntensity(12);
        // Sender and receiver share a thread here, so the slots have run by the time emit returns.
        // 65535 is the largest 16-bit value and must come through uncut.
        QCOMPARE(receiver.mLevels, QList<quint16>({65535, 12}));
    }

    void queuedConnectionsCarryTheSharedTypes()
    {
        LevelSender sender;
        LevelReceiver receiver;
        QThread thread;
        receiver.moveToThread(&thread);
        thread.start();
        QVERIFY(QObject::connect(&sender, SIGNAL(LevelWord(WORD)), &receiver, SLOT(OnIntensity(INTENSITY)),
                                 Qt::QueuedConnection));
        QVERIFY(QObject::connect(&sender, SIGNAL(Touch(T_TouchEvent)), &receiver, SLOT(OnTouch(T_TouchEvent)),
                                 Qt::QueuedConnection));
        T_TouchEvent touch;
        touch.type = 1;
        touch.x = 799;
        touch.y = 479;
        emit sender.LevelWord(4242);
        emit sender.Touch(touch);
        // Events for one receiver arrive in the order they were posted, so once the touch is
        // there, the level emitted before it is too.
        QTRY_COMPARE(receiver.mTouches.size(), 1);
        thread.quit();
        // The thread must have ended before the lists are read here and before the QThread is
        // destroyed at the end of the test.
        QVERIFY(thread.wait(TestWaits::cHangMs));
        QCOMPARE(receiver.mLevels, QList<quint16>({4242}));
        QCOMPARE(receiver.mTouches[0].x, WORD(799));
        QCOMPARE(receiver.mTouches[0].y, WORD(479));
    }
};

TESSRA_TEST_MAIN(MetaTypesTest)
#include "tst_metatypes.moc"
