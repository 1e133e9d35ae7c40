#include "PatchMap.h"

#include <QtTest>

// The channel bits answer "is it patched" for the engine on every tick: they
// must agree with the map after every kind of change.
class tst_PatchMap : public QObject
{
    Q_OBJECT

private:
    static void Agrees(const PatchMap& patch)
    {
        for (int ch = 0; ch < 64; ++ch)
            QCOMPARE(patch.contains(ch), patch.Items().contains(ch));
    }

private slots:
    void bitsFollowEveryChange()
    {
        PatchMap patch;
        PatchItem item;
        item.startDmx = 10;
        patch.insert(3, item);
        patch.insert(47, item);
        Agrees(patch);
        QVERIFY(patch.contains(3) && patch.contains(47) && !patch.contains(4));

        // The indexing operator patches a channel that had nothing.
        patch[5].startDmx = 20;
        Agrees(patch);
        QCOMPARE(patch.value(5).startDmx, 20);

        // An iterator's change keeps the channel patched.
        patch.find(3)->startDmx = 30;
        Agrees(patch);

        QCOMPARE(patch.remove(3), 1);
        QCOMPARE(patch.remove(3), 0);
        Agrees(patch);
        QVERIFY(!patch.contains(3));

        // A copy shares nothing the original's later changes reach.
        const PatchMap copy = patch;
        patch.clear();
        Agrees(patch);
        Agrees(copy);
        QVERIFY(!patch.contains(47));
        QVERIFY(copy.contains(47));
    }

    void channelsBeyondTheBitsAskTheMap()
    {
        PatchMap patch;
        patch.insert(200, PatchItem());
        QVERIFY(patch.contains(200));
        QVERIFY(!patch.contains(-1));
        patch.remove(200);
        QVERIFY(!patch.contains(200));
    }
};

QTEST_GUILESS_MAIN(tst_PatchMap)
#include "tst_patchmap.moc"
