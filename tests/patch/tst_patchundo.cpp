/*
 * Runs patch edits through gPatchStore onto the global gUndoStack, steps back and forth, and
 * compares start lists, occupied slots, attributes and live levels with what they should be. Both
 * patch signals are written to one list, mSignals, because their order relative to each other is
 * part of what is checked. Tests empty that list midway to look at the signals of a single step.
 * init() clears the patch and the list before each test.
 */
#include "FixtureFiles.h"
#include "FixtureLibrary.h"
#include "HwApi.h"
#include "PatchRig.h"
#include "PatchStore.h"
#include "Scene.h"
#include "TestMain.h"
#include "UndoStack.h"

#include <QSignalSpy>

using PatchRig::Item;

// The patch undo commands on the real global undo stack: what redo and undo
// do to the patch, in which order they announce it, and their texts.
class PatchUndoTest : public QObject
{
    Q_OBJECT

    // Both patch signals in the order they came, as "P3" / "Q3".
    QStringList mSignals;

    static QList<int> Channels(const QSignalSpy& spy)
    {
        QList<int> channels;
        for (const QList<QVariant>& arguments : spy)
            channels.append(arguments.at(0).toInt());
        return channels;
    }

    // Asks for an undo step, so each accepted call here is one step that undo() can take back.
    static bool Add(const QList<PatchItem>& items) { return gPatchStore.AddPatch(items, true); }

    // Goes through the addresses in rising order, so the result compares directly with ranges
    // joined from low to high.
    static QList<int> UsedSlots()
    {
        QList<int> used;
        for (int address = 0; address < PatchStore::cNumSlots; ++address) {
            if (gPatchStore.IsSlotUsed(address))
                used.append(address);
        }
        return used;
    }

    // Both ends are included, as with the start and end addresses of a patch item.
    static QList<int> Range(int first, int last)
    {
        QList<int> range;
        for (int address = first; address <= last; ++address)
            range.append(address);
        return range;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(PatchRig::Start());
        // Connected once for the whole run. Sender and receiver work in the same thread, so the
        // entry is in the list by the time the edit returns.
        connect(&gPatchStore, &PatchStore::PatchChange, this,
                [this](BYTE ch) { mSignals.append(QStringLiteral("P%1").arg(ch)); });
        connect(&gPatchStore, &PatchStore::PartialPatchChange, this,
                [this](BYTE ch) { mSignals.append(QStringLiteral("Q%1").arg(ch)); });
    }

    void cleanupTestCase() { PatchRig::Stop(); }

    void init()
    {
        PatchRig::Clear();
        // Done after the patch is cleared, so that signals sent by the clearing don't stay in the
        // list.
        mSignals.clear();
    }

    void texts_data()
    {
        QTest::addColumn<QByteArray>("channels");
        QTest::addColumn<QString>("addText");
        QTest::addColumn<QString>("unpatchText");
        // Channels count from 0 and the texts from 1; neighbours in rising order are joined to a
        // range.
        QTest::newRow("run") << QByteArray("\x00\x01\x02", 3) << "Add Patch: 1-3" << "Unpatch: 1-3";
        // The text keeps the order of the request, so 4 and 2 read as 5, 3 and aren't sorted.
        QTest::newRow("descending") << QByteArray("\x04\x02", 2) << "Add Patch: 5, 3" << "Unpatch: 5, 3";
    }

    void texts()
    {
        QFETCH(QByteArray, channels);
        QFETCH(QString, addText);
        QFETCH(QString, unpatchText);
        QList<PatchItem> items;
        // Each Dimmer takes the single slot at ten times its channel, which keeps the items from
        // overlapping.
        for (char ch : channels)
            items.append(Item(ch, QStringLiteral("Dimmer"), 10 * ch, 10 * ch));
        QVERIFY(Add(items));
        gPatchStore.Unpatch(channels);
        QCOMPARE(gUndoStack.count(), 2);
        QCOMPARE(gUndoStack.text(0), addText);
        QCOMPARE(gUndoStack.text(1), unpatchText);
        // Channel 4 isn't patched at this point in either row, yet the step is pushed and gets its
        // text.
        gPatchStore.PushPartialUnpatch(4, {40});
        QCOMPARE(gUndoStack.text(2), QStringLiteral("Fader 5 partial unpatch"));
    }

    void addUndoRedo()
    {
        QVERIFY(Add({Item(0, QStringLiteral("Spot"), 0, 12), Item(1, QStringLiteral("Par"), 20, 29)}));
        QCOMPARE(mSignals, QStringList({"P0", "P1"}));
        QCOMPARE(UsedSlots(), Range(0, 12) + Range(20, 29));
        gUndoStack.undo();
        QVERIFY(!gPatchStore.IsPatched(0));
        QVERIFY(!gPatchStore.IsPatched(1));
        QVERIFY(UsedSlots().isEmpty());
        // The undo announces the channels in the order of the add, not reversed.
        QCOMPARE(mSignals, QStringList({"P0", "P1", "P0", "P1"}));
        gUndoStack.redo();
        QCOMPARE(gPatchStore.GetStartList(1), QList<WORD>{20});
        // The redo must bring the attributes back too, not only the addresses.
        QCOMPARE(gPatchStore.GetAttributes(1).size(), 4);
        QCOMPARE(UsedSlots(), Range(0, 12) + Range(20, 29));
    }

    void secondFixtureOfTheSameType()
    {
        QVERIFY(Add({Item(3, QStringLiteral("Par"), 0, 9)}));
        mSignals.clear();
        QVERIFY(Add({Item(3, QStringLiteral("Par"), 100, 109)}));
        QCOMPARE(mSignals, QStringList{"P3"});
        QCOMPARE(gPatchStore.GetStartList(3), QList<WORD>({0, 100}));
        gUndoStack.undo();
        // The undo takes away the second fixture alone. The channel stays patched, and slots 0 to
        // 9 stay taken.
        QCOMPARE(gPatchStore.GetStartList(3), QList<WORD>{0});
        QCOMPARE(gPatchStore.GetStartDmx(3), 0);
        QCOMPARE(gPatchStore.GetFootprint(3), WORD(10));
        QCOMPARE(UsedSlots(), Range(0, 9));
    }

    void undoingTheFirstFixtureMakesTheNextOneFirst()
    {
        // Fixtures at 10 and 50 by two adds; a partial unpatch of 10 and its
        // undo put 10 at the end of the list.
        QVERIFY(Add({Item(3, QStringLiteral("Par"), 10, 19)}));
        QVERIFY(Add({Item(3, QStringLiteral("Par"), 50, 59)}));
        gPatchStore.PushPartialUnpatch(3, {10});
        // With the fixture at 10 gone, the one at 50 supplies the channel's start address.
        QCOMPARE(gPatchStore.GetStartDmx(3), 50);
        QCOMPARE(gPatchStore.GetStartList(3), QList<WORD>{50});
        gUndoStack.undo();
        // The undo appends 10 to the list and leaves the start address at 50.
        QCOMPARE(gPatchStore.GetStartDmx(3), 50);
        QCOMPARE(gPatchStore.GetStartList(3), QList<WORD>({50, 10}));
        gUndoStack.undo(); // the add of the fixture at 50
        // The fixture at 50 was the first in the list when its add was undone. Start and end must
        // now both move to the remaining fixture, or the item would describe slots 50 to 59, which
        // are free again.
        const PatchItem item = gPatchStore.GetItem(3);
        QCOMPARE(item.startDmx, 10);
        QCOMPARE(item.endDmx, 19);
        QCOMPARE(item.startList, QList<WORD>{10});
        QCOMPARE(UsedSlots(), Range(10, 19));
    }

    void partialUnpatchOfEveryFixture()
    {
        QVERIFY(Add({Item(6, QStringLiteral("Par"), 10, 19)}));
        QVERIFY(Add({Item(6, QStringLiteral("Par"), 50, 59)}));
        const QList<int> before = UsedSlots();
        mSignals.clear();
        gPatchStore.PushPartialUnpatch(6, {10, 50});
        QVERIFY(!gPatchStore.IsPatched(6));
        QVERIFY(UsedSlots().isEmpty());
        // Taking the last fixture unpatches the channel as a whole, which is announced first; the
        // signal for the partial change follows. The undo keeps that order.
        QCOMPARE(mSignals, QStringList({"P6", "Q6"}));
        mSignals.clear();
        gUndoStack.undo();
        QCOMPARE(mSignals, QStringList({"P6", "Q6"}));
        const PatchItem item = gPatchStore.GetItem(6);
        // After this undo the start and end are those of the fixture at 50, while the list has 10
        // in front. The start address can't be read off as the first list entry.
        QCOMPARE(item.startDmx, 50);
        QCOMPARE(item.endDmx, 59);
        QCOMPARE(item.startList, QList<WORD>({10, 50}));
        QCOMPARE(UsedSlots(), before);
        QCOMPARE(gPatchStore.GetAttributes(6).size(), 4);
        gUndoStack.redo();
        QVERIFY(!gPatchStore.IsPatched(6));
    }

    void partialUnpatchOfOneAddress()
    {
        QVERIFY(Add({Item(2, QStringLiteral("Dimmer"), 200, 200)}));
        QVERIFY(Add({Item(2, QStringLiteral("Dimmer"), 300, 300)}));
        mSignals.clear();
        // No fixture of the channel starts at 999, so that address is passed over and only 300 is
        // removed.
        gPatchStore.PushPartialUnpatch(2, {300, 999});
        QCOMPARE(gPatchStore.GetStartList(2), QList<WORD>{200});
        // A fixture remains, so only the partial signal comes, without the one for the whole
        // channel.
        QCOMPARE(mSignals, QStringList{"Q2"});
        gUndoStack.undo();
        QCOMPARE(gPatchStore.GetStartList(2), QList<WORD>({200, 300}));
        QVERIFY(gPatchStore.IsSlotUsed(300));
    }

    void partialUnpatchOfAnUnpatchedChannel()
    {
        gPatchStore.PushPartialUnpatch(9, {0});
        QVERIFY(mSignals.isEmpty());
        // Undoing a step that removed nothing must neither patch the channel nor send a signal.
        gUndoStack.undo();
        QVERIFY(!gPatchStore.IsPatched(9));
        QVERIFY(mSignals.isEmpty());
    }

    void unpatchUndoRestoresInItemOrder()
    {
        QVERIFY(Add({Item(3, QStringLiteral("Spot"), 0, 12), Item(7, QStringLiteral("Par"), 20, 29)}));
        QVERIFY(Add({Item(7, QStringLiteral("Par"), 40, 49)}));
        mSignals.clear();
        // Channel 7 comes before 3 on purpose: sorted channels would give P3 first in the signals
        // of the unpatch and its undo.
        gPatchStore.Unpatch(QByteArray("\x07\x03", 2));
        QCOMPARE(mSignals, QStringList({"P7", "P3"}));
        QVERIFY(UsedSlots().isEmpty());
        mSignals.clear();
        gUndoStack.undo();
        QCOMPARE(mSignals, QStringList({"P7", "P3"}));
        // Both fixtures of the channel return from one step, in the order they were patched.
        QCOMPARE(gPatchStore.GetStartList(7), QList<WORD>({20, 40}));
        QCOMPARE(gPatchStore.GetAttributes(3).size(), 6);
        QCOMPARE(UsedSlots(), Range(0, 12) + Range(20, 29) + Range(40, 49));
        gUndoStack.redo();
        QVERIFY(!gPatchStore.IsPatched(3));
        QVERIFY(!gPatchStore.IsPatched(7));
    }

    void newEditDropsTheUndoneSteps()
    {
        QVERIFY(Add({Item(0, QStringLiteral("Par"), 0, 9)}));
        QVERIFY(Add({Item(1, QStringLiteral("Par"), 10, 19)}));
        gUndoStack.undo();
        // Reuses slots 10 to 19, which the undo has freed. The push discards the undone add of
        // channel 1, so two steps remain and not three.
        QVERIFY(Add({Item(2, QStringLiteral("Par"), 10, 19)}));
        QCOMPARE(gUndoStack.count(), 2);
        // Nothing is left to redo after the new edit, so channel 1 must stay unpatched.
        gUndoStack.redo();
        QVERIFY(!gPatchStore.IsPatched(1));
        gUndoStack.undo();
        gUndoStack.undo();
        QVERIFY(!gPatchStore.IsPatched(0));
        gUndoStack.undo(); // at the bottom: nothing happens
        QCOMPARE(gUndoStack.index(), 0);
    }

    void macroIsOneStep()
    {
        gUndoStack.beginMacro(QStringLiteral("Patch"));
        QVERIFY(Add({Item(0, QStringLiteral("Par"), 0, 9)}));
        QVERIFY(Add({Item(1, QStringLiteral("Par"), 10, 19)}));
        gUndoStack.endMacro();
        // The two adds are children of the macro, and the stack counts only the macro itself.
        QCOMPARE(gUndoStack.count(), 1);
        QVERIFY(gPatchStore.IsPatched(1));
        gUndoStack.undo();
        QVERIFY(!gPatchStore.IsPatched(0));
        QVERIFY(!gPatchStore.IsPatched(1));
    }

    void sameTypeCopiesTheAttributesOfAnotherChannel()
    {
        QVERIFY(Add({Item(0, QStringLiteral("Par"), 0, 9)}));
        // The library now tells another story; the second Par must not ask it.
        const QString db = PatchRig::MainLibraryPath();
        QVERIFY(FixtureFiles::Exec(db, "UPDATE attributes SET name = 'Changed' WHERE parent_id = 2;"));
        // Shows that the changed name is really what the library hands out; without this the check
        // of channel 5 would prove nothing.
        QList<T_Attribute> fromLibrary;
        QVERIFY(FixtureLibrary::GetAttributes(PatchRig::cParId, fromLibrary));
        QCOMPARE(fromLibrary.first().name, QStringLiteral("Changed"));

        QVERIFY(Add({Item(5, QStringLiteral("Par"), 10, 19)}));
        // Channel 0 still holds a Par with the old name, and channel 5 gets its attributes from
        // there.
        QCOMPARE(gPatchStore.GetAttributes(5).first().name, QStringLiteral("Intensity"));
        // A batch of a type not yet patched asks the library for each channel.
        gPatchStore.Unpatch(QByteArray("\x00\x05", 2));
        // With both Pars unpatched there is no patched channel to copy from, so the changed name
        // arrives.
        QVERIFY(Add({Item(8, QStringLiteral("Par"), 30, 39)}));
        QCOMPARE(gPatchStore.GetAttributes(8).first().name, QStringLiteral("Changed"));

        // The update above renamed all attributes of the type, so each name is put back by its
        // channel for the tests that follow.
        QVERIFY(FixtureFiles::Exec(db, "UPDATE attributes SET name = 'Intensity' WHERE parent_id = 2 AND channel = 1;"
                                       "UPDATE attributes SET name = 'Red' WHERE parent_id = 2 AND channel = 2;"
                                       "UPDATE attributes SET name = 'Green' WHERE parent_id = 2 AND channel = 3;"
                                       "UPDATE attributes SET name = 'Blue' WHERE parent_id = 2 AND channel = 4;"));
    }

    void patchingSetsTheLiveLevelFromTheFader()
    {
        Scene* live = GetLiveScene();
        QSignalSpy levels(live, &Scene::IntensityChanged);
        QVERIFY(Add({Item(4, QStringLiteral("Dimmer"), 0, 0)}));
        // Patching the channel announces its level exactly once.
        QCOMPARE(levels.count(), 1);
        // The live level moved while the channel was patched; a new patch
        // takes the fader's position again.
        live->SetIntensity(4, 40000, 0);
        QCOMPARE(live->GetIntensity(4), WORD(40000));
        gPatchStore.Unpatch(QByteArray(1, '\x04'));
        live->SetIntensity(4, 1234, 0); // unpatched: ignored
        QCOMPARE(live->GetIntensity(4), WORD(40000));
        // The fader moves while the channel is unpatched (raw 3000 of 4095).
        const int faderId = 4 + 2;
        // The channel is unpatched, so the move can't reach the live level, but the position is
        // remembered for the next patch.
        gHwApi.OnFaderMove(faderId, 3000);
        // The 12-bit position is scaled to 16 bits in whole numbers: 3000 * 65535 / 4095 gives
        // 48010, with the fraction cut off.
        const WORD faderLevel = WORD(3000 * 65535 / 4095);
        QCOMPARE(gHwApi.GetFaderPos(faderId), int(faderLevel));
        // Takes back the unpatch. The channel must come back with the fader's 48010 and not with
        // the 40000 it had when it was unpatched.
        gUndoStack.undo();
        QCOMPARE(live->GetIntensity(4), faderLevel);
        QCOMPARE(levels.last().at(0).toInt(), 4);
        // The position lives in the global gHwApi, so the fader goes back to 0 for what runs next.
        gHwApi.OnFaderMove(faderId, 0);
    }

    // Last: stops the library thread.
    void noAnswerLeavesNoStaleAttributes()
    {
        QVERIFY(Add({Item(0, QStringLiteral("Spot"), 0, 12)}));
        // The Spot's attributes are kept for the undo of this step, so channel 0 still has old
        // data behind it when the Par arrives.
        gPatchStore.Unpatch(QByteArray(1, '\x00'));
        FixtureLibrary::StopThread();
        PatchItem other = Item(0, QStringLiteral("Par"), 0, 9);
        other.fixtureId = PatchRig::cParId;
        QVERIFY(Add({other}));
        QVERIFY(gPatchStore.IsPatched(0));
        // The add succeeds without the library's answer, and no other Par is patched to copy from.
        // The list must then be empty, not the six attributes of the Spot.
        QVERIFY(gPatchStore.GetAttributes(0).isEmpty());
    }
};

TESSRA_TEST_MAIN(PatchUndoTest)
#include "tst_patchundo.moc"
