/*
 * Checks the global gPatchStore from four sides: the free-address search and the batch validation
 * as tables of rows, then the channel queries, the edits of whole channels and the locking. The
 * data functions build lists of PatchItem, and the test of the same name patches the setup without
 * an undo step before it makes the call under test, so that a step on gUndoStack can only come
 * from that call. The store, the undo stack and the wing state are global and shared by the tests,
 * which is why init() puts them back to a known start before each test and each row.
 */
#include "FakeWings.h"
#include "FixtureLibrary.h"
#include "PatchRig.h"
#include "PatchStore.h"
#include "Scene.h"
#include "TestMain.h"
#include "UndoStack.h"

#include <QSemaphore>
#include <QThread>

#include <atomic>

// Lets a list of patch items travel through a QTest data column and come back out by QFETCH.
Q_DECLARE_METATYPE(QList<PatchItem>)

using PatchRig::Item;

// The patch store: the free-address search, the validation of a batch, the
// queries and the whole-channel edits.
class PatchStoreTest : public QObject
{
    Q_OBJECT

    // Connects wing 1 and / or wing 2: 0 none, 1 wing 1, 2 wing 2, 3 both.
    static void SetWings(int wings)
    {
        // The argument is a bit mask while the wings are indexed from 0. Both are set on each
        // call, so SetWings(0) also disconnects what an earlier row connected.
        WingCtrlTest::SetConnected(0, (wings & 1) != 0);
        WingCtrlTest::SetConnected(1, (wings & 2) != 0);
    }

    // Blocks of Dimmers, one channel each from 40 on.
    static QList<PatchItem> Blocks(const QList<QPair<int, int>>& blocks)
    {
        // The size before the append gives the channel, so the first block lands on 40 and the
        // second on 41. Channels end at 47: a ninth block would make AddPatch refuse the whole
        // list.
        QList<PatchItem> items;
        for (const auto& block : blocks)
            items.append(Item(40 + items.size(), QStringLiteral("Dimmer"), block.first, block.second));
        return items;
    }

private slots:
    void initTestCase() { QVERIFY(PatchRig::Start()); }
    void cleanupTestCase() { PatchRig::Stop(); }

    // QTest runs this before each data row too, not just once per test function, so rows can reuse
    // the same channels and addresses.
    void init()
    {
        PatchRig::Clear();
        SetWings(0);
        // An accepted batch is expected to leave the error empty, so the text of an earlier
        // refused row must not linger here.
        gPatchStore.mLastError.clear();
    }

    // A result is the first slot of a free block that lies within one universe of 512 slots, or
    // -1. With allSlots false the connected wings limit the search to 512, 1024 or 1536 slots;
    // with true it covers all 1536.
    void findFreeAddress_data()
    {
        QTest::addColumn<int>("wings");
        QTest::addColumn<QList<PatchItem>>("taken");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("allSlots");
        QTest::addColumn<int>("expected");

        const QList<PatchItem> none;
        const QList<PatchItem> tenToNineteen = Blocks({{10, 19}});
        QTest::newRow("empty patch") << 0 << none << 0 << 0 << true << 0;
        // The start is taken modulo the slots available: 600 - 512 = 88.
        QTest::newRow("wraps at 512 without wings") << 0 << none << 600 << 1 << false << 88;
        // Slots 500 to 512 would be needed, one more than the universe has, and without wings
        // there is no next universe to move to.
        QTest::newRow("no room before the universe ends: wraps") << 0 << none << 500 << 13 << false << 0;
        // The counterpart of the row above: 499 + 13 - 1 = 511, so the block ends exactly on the
        // last slot.
        QTest::newRow("fits up to the last slot") << 0 << none << 499 << 13 << false << 499;
        QTest::newRow("whole universe") << 0 << none << 0 << 512 << false << 0;
        // Both wings and all slots are given, so only the size can be the reason for the -1: a
        // block may not span universes.
        QTest::newRow("more than a universe never fits") << 3 << none << 0 << 513 << true << -1;
        QTest::newRow("wing 1 gives 1024 slots") << 1 << none << 600 << 1 << false << 600;
        // 1100 - 1024 = 76, the same wrap as without wings but at the larger limit.
        QTest::newRow("wraps at 1024 with wing 1") << 1 << none << 1100 << 1 << false << 76;
        QTest::newRow("wing 2 alone gives 1536 slots") << 2 << none << 1100 << 1 << false << 1100;
        QTest::newRow("all slots whatever is connected") << 0 << none << 1100 << 1 << true << 1100;
        // Slots 1020 to 1029 would cross 1024, so the search moves on to the universe that begins
        // there.
        QTest::newRow("crosses into universe 2: next universe") << 0 << none << 1020 << 10 << true << 1024;
        // 1530 + 10 - 1 = 1539 lies beyond slot 1535, and the search goes on from 0.
        QTest::newRow("last universe wraps to 0") << 0 << none << 1530 << 10 << true << 0;
        QTest::newRow("before a taken block") << 0 << tenToNineteen << 0 << 10 << true << 0;
        // Slots 1 to 10 touch the block only with their last slot. The search resumes behind the
        // block, at 20, and doesn't go back to 0, where ten slots are free.
        QTest::newRow("runs into a taken block") << 0 << tenToNineteen << 1 << 10 << true << 20;
        QTest::newRow("starts inside a taken block") << 0 << tenToNineteen << 12 << 5 << true << 20;
        // A count of 0 still skips taken slots: it behaves like a search for one slot.
        QTest::newRow("count 0 proposes the next free slot") << 0 << tenToNineteen << 12 << 0 << true << 20;
        QTest::newRow("count 1 at a free slot") << 0 << tenToNineteen << 9 << 1 << true << 9;
        // Slots 5 to 7 are free between the blocks. Four slots don't fit there, so the answer lies
        // behind the second block; the next row asks for three and gets 5.
        QTest::newRow("gap too small") << 0 << Blocks({{0, 4}, {8, 19}}) << 0 << 4 << true << 20;
        QTest::newRow("gap just right") << 0 << Blocks({{0, 4}, {8, 19}}) << 0 << 3 << true << 5;
        QTest::newRow("full universe without wings") << 0 << Blocks({{0, 511}}) << 0 << 1 << false << -1;
        // The same full universe as in the row before, but wing 1 opens slots 512 to 1023.
        QTest::newRow("full universe: wing 1 has room") << 1 << Blocks({{0, 511}}) << 0 << 1 << false << 512;
    }

    void findFreeAddress()
    {
        QFETCH(int, wings);
        QFETCH(QList<PatchItem>, taken);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(bool, allSlots);
        QFETCH(int, expected);
        // AddPatch returns false for an empty list, so the rows without taken blocks must skip it.
        if (!taken.isEmpty())
            QVERIFY(gPatchStore.AddPatch(taken, false));
        SetWings(wings);
        QCOMPARE(gPatchStore.FindFreeAddress(WORD(start), WORD(count), allSlots), expected);
    }

    // The search must respect each fixture of a channel, not just the one GetStartDmx reports.
    void multiPatchedFixturesAreTaken()
    {
        QVERIFY(PatchRig::Patch(2, QStringLiteral("Dimmer"), 0, 9));
        QVERIFY(PatchRig::Patch(2, QStringLiteral("Dimmer"), 30, 39));
        QCOMPARE(gPatchStore.GetStartList(2), QList<WORD>({0, 30}));
        // Slots 25 to 34 run into the second fixture at 30, so the search continues behind its end
        // at 39.
        QCOMPARE(gPatchStore.FindFreeAddress(25, 10, true), 40);
        // Slots 10 to 29 fill the gap between the two fixtures exactly.
        QCOMPARE(gPatchStore.FindFreeAddress(10, 20, true), 10);
    }

    // Each row gives what is patched beforehand, the batch to add and the exact error text. The
    // address in a text is the start of the refused item, not the slot that clashes.
    void addPatch_data()
    {
        QTest::addColumn<QList<PatchItem>>("patched");
        QTest::addColumn<QList<PatchItem>>("batch");
        QTest::addColumn<QString>("error"); // empty: accepted

        const QString spot = QStringLiteral("Spot");
        const QString par = QStringLiteral("Par");
        const QList<PatchItem> none;
        const QList<PatchItem> tenToNineteen = {Item(0, par, 10, 19)};
        const QList<PatchItem> channel3 = {Item(3, spot, 0, 12)};

        QTest::newRow("13 slots up to the universe's end") << none << QList<PatchItem>{Item(0, spot, 499, 511)}
                                                          << QString();
        // Slot 512 belongs to the next universe, so the block is refused even though each of its
        // slots is free.
        QTest::newRow("13 slots across the universe boundary")
            << none << QList<PatchItem>{Item(0, spot, 500, 512)} << "AddPatch Error: Incorrect DMX address: 500";
        QTest::newRow("overlaps the start of a fixture")
            << tenToNineteen << QList<PatchItem>{Item(1, par, 5, 14)} << "AddPatch Error: Incorrect DMX address: 5";
        QTest::newRow("right behind a fixture") << tenToNineteen << QList<PatchItem>{Item(1, par, 20, 29)} << QString();
        // Only slot 10 is shared, the last of the new block and the first of the old one.
        QTest::newRow("last slot taken") << tenToNineteen << QList<PatchItem>{Item(1, par, 1, 10)}
                                         << "AddPatch Error: Incorrect DMX address: 1";
        // A clash between two items of one batch has its own text, unlike a clash with what is
        // already patched. It names the start of the later item.
        QTest::newRow("overlap inside the batch")
            << none << QList<PatchItem>{Item(0, par, 0, 9), Item(1, par, 9, 18)}
            << "AddPatch Error: Overlapping DMX address 9";
        // Channels count from 0, so 47 is the last valid one.
        QTest::newRow("channel 48") << none << QList<PatchItem>{Item(48, par, 0, 9)}
                                    << "AddPatch Error: Bad patch channel number 48";
        QTest::newRow("patched channel, other model")
            << channel3 << QList<PatchItem>{Item(3, par, 100, 109)} << "AddPatch Error: Channel already patched 3";
        QTest::newRow("patched channel, same model: multi-patch")
            << channel3 << QList<PatchItem>{Item(3, spot, 100, 112)} << QString();
        // Nothing is patched on channel 3 yet: the second item is compared with the first one of
        // its own batch.
        QTest::newRow("one channel, two types in one batch")
            << none << QList<PatchItem>{Item(3, spot, 0, 12), Item(3, par, 100, 109)}
            << "AddPatch Error: Channel already patched 3";
        QTest::newRow("beyond the last slot") << none << QList<PatchItem>{Item(0, par, 1600, 1609)}
                                              << "AddPatch Error: Incorrect DMX address: 1600";
        // init() has disconnected the wings, yet the last six slots are accepted: patching isn't
        // limited by the wings as the address search is.
        QTest::newRow("last slots without wings") << none << QList<PatchItem>{Item(0, par, 1530, 1535)} << QString();
        // The end lies one before the start, which makes 19 - 20 + 1 = 0 slots.
        QTest::newRow("footprint 0") << none << QList<PatchItem>{Item(0, par, 20, 19)}
                                     << "AddPatch Error: Incorrect DMX address: 20";
        QTest::newRow("negative start") << none << QList<PatchItem>{Item(0, par, -1, 8)}
                                        << "AddPatch Error: Incorrect DMX address: -1";
        // 65536 + 13 slots is 13 in 16 bits; the block is still far too wide.
        QTest::newRow("footprint beyond 16 bits") << none << QList<PatchItem>{Item(0, par, 0, 65548)}
                                                  << "AddPatch Error: Incorrect DMX address: 0";
        // Cut to 16 bits these would be slots 10 to 19, free in an empty patch, so the range must
        // be tested before the value is narrowed.
        QTest::newRow("start beyond 16 bits") << none << QList<PatchItem>{Item(0, par, 65546, 65555)}
                                              << "AddPatch Error: Incorrect DMX address: 65546";

        // The first failing test names the fault.
        QTest::newRow("order: channel before overlap")
            << none << QList<PatchItem>{Item(0, par, 0, 9), Item(48, par, 5, 14)}
            << "AddPatch Error: Bad patch channel number 48";
        // The second item has two faults: channel 3 already holds a Spot, and slot 25 lies in the
        // first item's block.
        QTest::newRow("order: patched before overlap")
            << channel3 << QList<PatchItem>{Item(0, par, 20, 29), Item(3, par, 25, 34)}
            << "AddPatch Error: Channel already patched 3";
        // The second item both overlaps the first at 505 and crosses 512.
        QTest::newRow("order: overlap before address")
            << none << QList<PatchItem>{Item(0, par, 505, 511), Item(1, par, 505, 520)}
            << "AddPatch Error: Overlapping DMX address 505";
        // The first item ends before it starts, and the bad channel 50 behind it is never
        // reported. Items are thus tested one after the other with all tests, not the whole batch
        // test by test.
        QTest::newRow("order: the first bad item ends the batch")
            << none << QList<PatchItem>{Item(0, par, 600, 520), Item(50, par, 0, 9)}
            << "AddPatch Error: Incorrect DMX address: 600";
    }

    void addPatch()
    {
        QFETCH(QList<PatchItem>, patched);
        QFETCH(QList<PatchItem>, batch);
        QFETCH(QString, error);
        if (!patched.isEmpty())
            QVERIFY(gPatchStore.AddPatch(patched, false));
        // A snapshot of each channel, against which a refused batch is compared below.
        QList<PatchItem> before;
        for (int ch = 0; ch < PatchStore::cNumChannels; ++ch)
            before.append(gPatchStore.GetItem(BYTE(ch)));

        QCOMPARE(gPatchStore.AddPatch(batch, true), error.isEmpty());
        if (error.isEmpty()) {
            // The setup left no undo step, so the one counted here is the batch's, however many
            // items it holds.
            QCOMPARE(gUndoStack.count(), 1);
            for (const PatchItem& item : batch) {
                QVERIFY(gPatchStore.IsPatched(item.channel));
                QVERIFY(gPatchStore.GetStartList(item.channel).contains(WORD(item.startDmx)));
            }
            QVERIFY(gPatchStore.mLastError.isEmpty());
            return;
        }
        QCOMPARE(gPatchStore.mLastError, error);
        QCOMPARE(gUndoStack.count(), 0);
        // A refused batch must change nothing, not even by its valid items. With channels 0 and 48
        // in one batch, for instance, channel 0 has to stay unpatched.
        for (int ch = 0; ch < PatchStore::cNumChannels; ++ch) {
            QCOMPARE(gPatchStore.GetStartList(BYTE(ch)), before.at(ch).startList);
            QCOMPARE(gPatchStore.GetModel(BYTE(ch)), before.at(ch).model);
        }
    }

    void multiPatchAddsAFixture()
    {
        QVERIFY(PatchRig::Patch(3, QStringLiteral("Spot"), 0, 12));
        QVERIFY(gPatchStore.AddPatch({Item(3, QStringLiteral("Spot"), 100, 112)}, true));
        QCOMPARE(gPatchStore.GetStartList(3), QList<WORD>({0, 100}));
        // The start stays that of the fixture patched first, and the footprint is that of one
        // fixture: 13, not 26.
        QCOMPARE(gPatchStore.GetStartDmx(3), 0);
        QCOMPARE(gPatchStore.GetFootprint(3), WORD(13));
        QVERIFY(gPatchStore.IsSlotUsed(112));
        QVERIFY(!gPatchStore.IsSlotUsed(113));
    }

    // An empty batch is refused without an error text of its own, so after a false the text may
    // belong to an earlier call.
    void emptyBatchKeepsTheLastError()
    {
        gPatchStore.mLastError = QStringLiteral("earlier");
        QVERIFY(!gPatchStore.AddPatch({}, true));
        QCOMPARE(gPatchStore.mLastError, QStringLiteral("earlier"));
        QCOMPARE(gUndoStack.count(), 0);
    }

    void withoutUndoNoStepIsLeft()
    {
        QVERIFY(gPatchStore.AddPatch({Item(0, QStringLiteral("Par"), 0, 9)}, false));
        QVERIFY(gPatchStore.IsPatched(0));
        QCOMPARE(gUndoStack.count(), 0);
    }

    void queriesOfAPatchedChannel()
    {
        QVERIFY(PatchRig::Patch(7, QStringLiteral("Spot"), 512, 524));
        QCOMPARE(gPatchStore.GetFixtureId(7), PatchRig::cSpotId);
        QCOMPARE(gPatchStore.GetStartDmx(7), 512);
        QCOMPARE(gPatchStore.GetFootprint(7), WORD(13));
        QCOMPARE(gPatchStore.GetMake(7), QStringLiteral("Acme"));
        QCOMPARE(gPatchStore.GetModel(7), QStringLiteral("Spot"));
        QCOMPARE(gPatchStore.GetStartList(7), QList<WORD>{512});
        const QList<T_Attribute> attributes = gPatchStore.GetAttributes(7);
        // Six attributes for 13 slots: the list doesn't hold one entry per slot.
        QCOMPARE(attributes.size(), 6);
        QCOMPARE(attributes.at(4).name, QStringLiteral("Pan"));
        QCOMPARE(attributes.at(4).fine_chan, qint16(6));
    }

    void queriesOfAnUnpatchedChannel()
    {
        // 48 and 255 are no channels at all, but fit in a BYTE. The queries must answer for them
        // as for an unpatched channel.
        for (int ch : {0, 47, 48, 255}) {
            QVERIFY(!gPatchStore.IsPatched(BYTE(ch)));
            QCOMPARE(gPatchStore.GetFixtureId(BYTE(ch)), -1);
            QCOMPARE(gPatchStore.GetStartDmx(BYTE(ch)), -1);
            QCOMPARE(gPatchStore.GetFootprint(BYTE(ch)), WORD(0));
            QCOMPARE(gPatchStore.GetMake(BYTE(ch)), QString());
            QCOMPARE(gPatchStore.GetModel(BYTE(ch)), QString());
            QVERIFY(gPatchStore.GetStartList(BYTE(ch)).isEmpty());
            QVERIFY(gPatchStore.GetAttributes(BYTE(ch)).isEmpty());
        }
    }

    void unpatchTakesOnlyPatchedChannels()
    {
        QVERIFY(gPatchStore.AddPatch({Item(3, QStringLiteral("Par"), 0, 9), Item(7, QStringLiteral("Par"), 10, 19)},
                                     false));
        gPatchStore.Unpatch(QByteArray("\x05\x10", 2));
        QCOMPARE(gUndoStack.count(), 0); // nothing to unpatch: no step
        // Channel 5 isn't patched and 0x30 is 48, one past the last channel. Only channel 3 is
        // left, which the step's text counts from 1 and so calls 4.
        gPatchStore.Unpatch(QByteArray("\x05\x03\x30", 3));
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Unpatch: 4"));
        QVERIFY(!gPatchStore.IsPatched(3));
        QVERIFY(gPatchStore.IsPatched(7));
        QVERIFY(!gPatchStore.IsSlotUsed(0));
        QVERIFY(gPatchStore.IsSlotUsed(10));
        // Kept for the undo, but not handed out.
        QVERIFY(gPatchStore.GetAttributes(3).isEmpty());
    }

    void resetEmptiesEverything()
    {
        QVERIFY(gPatchStore.AddPatch({Item(0, QStringLiteral("Spot"), 0, 12), Item(47, QStringLiteral("Par"), 1500, 1509)},
                                     false));
        // Created after the patching, so that it counts only what Reset() sends: one signal for
        // each of the two patched channels, none for the others.
        QSignalSpy changes(&gPatchStore, &PatchStore::PatchChange);
        gPatchStore.Reset();
        QCOMPARE(changes.count(), 2);
        for (int ch = 0; ch < PatchStore::cNumChannels; ++ch) {
            QVERIFY(!gPatchStore.IsPatched(BYTE(ch)));
            QVERIFY(gPatchStore.GetAttributes(BYTE(ch)).isEmpty());
        }
        for (int address = 0; address < PatchStore::cNumSlots; ++address)
            QVERIFY(!gPatchStore.IsSlotUsed(address));
    }

    void countsGoThroughTheLiveScene()
    {
        QCOMPARE(gPatchStore.CountColourChannels(), BYTE(0));
        QVERIFY(gPatchStore.AddPatch({Item(0, QStringLiteral("Spot"), 0, 12), Item(1, QStringLiteral("Par"), 20, 29),
                                      Item(2, QStringLiteral("Dimmer"), 30, 30)},
                                     false));
        // The Spot and the Par count for colour and only the Spot for position; the Dimmer counts
        // for neither.
        QCOMPARE(gPatchStore.CountColourChannels(), BYTE(2));
        QCOMPARE(gPatchStore.CountPosChannels(), BYTE(1));
        // The channel stays patched but leaves the count, so the count depends on the scene's flag
        // as well as on the patch.
        GetLiveScene()->SetUsed(1, false);
        QCOMPARE(gPatchStore.CountColourChannels(), BYTE(1));
        // Puts the flag back in the live scene, which isn't the test's own.
        GetLiveScene()->SetUsed(1, true);
    }

    void commandsChangeThePatchUnderTheLock()
    {
        // The engine thread holds the lock while it reads the patch; a patch
        // edit made meanwhile must wait for it.
        QSemaphore locked;
        // Starts as true, so the test also fails if the thread never gets to write its answer.
        std::atomic<bool> seenPatched{true};
        QThread* engine = QThread::create([&] {
            QMutexLocker lock(&gPatchStore.mMutex);
            // Released only once the mutex is held. The acquire() below therefore can't let the
            // edit start before the lock is taken.
            locked.release();
            // Gives the main thread time to reach AddPatch. An edit that ignored the lock would be
            // finished by then, and IsPatched would see channel 5.
            QThread::msleep(50);
            seenPatched = gPatchStore.IsPatched(5);
        });
        engine->start();
        locked.acquire();
        // Has to block until the lambda ends and its locker frees the mutex.
        QVERIFY(gPatchStore.AddPatch({Item(5, QStringLiteral("Par"), 0, 9)}, true));
        // The thread must have ended before it is deleted and before seenPatched is read, as the
        // lambda uses this function's locals by reference.
        QVERIFY(engine->wait(5000));
        delete engine;
        QVERIFY(!seenPatched);
        QVERIFY(gPatchStore.IsPatched(5));
    }
};

TESSRA_TEST_MAIN(PatchStoreTest)
#include "tst_patchstore.moc"
