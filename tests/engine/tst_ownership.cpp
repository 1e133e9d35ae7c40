#include "EngineRig.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryTestShows.h"
#include "Merger.h"
#include "PatchStore.h"
#include "Scene.h"
#include "TestMain.h"
#include "UndoStack.h"

using namespace MemoryTestShows;

// Who owns which channel: the scenarios of taking, following, catching,
// flashing and releasing as one table of scripts run on the engine rig.
//
// A script is a list of steps separated by ";". Steps that act:
//   up S / down S           playback fader S to full / to 0
//   live CH L / livemaster L   live fader of CH / the live master to level L
//   liveflash CH on|off     the live key of CH down / up
//   go M / goto M C         GO on memory M / jump to its cue C
//   tick [N]                N engine ticks (1 without N)
//   cleartaken              the surface changed page (faders up keep their slots taken)
//   connect                 the merger starts the show anew
//   release M / flash M on|off / takeall M force(0|1)
//   unpatch CH / undo       a patch change of CH, and its undo
//   rebuild M C             cue C of memory M leaves every stack
//   clear                   the memory store deletes every memory
// and steps that check ("expect WHAT=VALUES"):
//   I<ch> C<ch> P<ch>       the intensity, colour, position stack of a channel
//   A<name>:<ch>            an attribute stack
//   O<ch>                   the top of the intensity stack
//   F                       the flash list
//   R<slot> / T<ch>         a release flag / a live-takeover flag (0 or 1)
// Scenes are written "m<memory>c<cue>", the live scene "L", bottom first.
//
// The rig: an RGB par on channel 0 (slot 1), a spot with a gobo on channel 1
// (slot 5), a dimmer on channel 2 (slot 14). Memory 0 is a cue list of two
// cues (fading out over 400 ms), 1 a single cue, 2 a chase of two cues (60 bpm, hard cuts), 3 the
// same chase on the spot, 45 a single cue on playback slot 5.
class OwnershipTest : public EngineRigTest
{
    Q_OBJECT

    static QString Show()
    {
        return MemoryGroup(0, 2) + CueGroup(0, 0, 0, 400, {{1, 50000}, {2, 50000}, {3, 50000}}) +
               CueGroup(0, 1, 0, 400, {{1, 30000}, {2, 30000}}) + MemoryGroup(1, 1) +
               CueGroup(1, 0, 0, 0, {{1, 65535}, {2, 65535}}) + MemoryGroup(2, 2, true, 60, 0) +
               CueGroup(2, 0, 0, 0, {{1, 40000}}) + CueGroup(2, 1, 0, 0, {{1, 20000}}) + MemoryGroup(3, 2, true, 60, 0) +
               CueGroup(3, 0, 0, 0, {{2, 40000}}) + CueGroup(3, 1, 0, 0, {{2, 20000}}) + MemoryGroup(45, 1) +
               CueGroup(45, 0, 0, 0, {{1, 10000}, {2, 10000}});
    }

    static QString Name(const Scene* scene)
    {
        if (!scene)
            return QStringLiteral("-");
        if (scene->IsLiveScene())
            return QStringLiteral("L");
        return QStringLiteral("m%1c%2").arg(scene->MemoryNumber()).arg(scene->CueIndex());
    }

    static QString Names(const QVector<Scene*>& stack)
    {
        QStringList names;
        for (const Scene* scene : stack)
            names.append(Name(scene));
        return names.join(QLatin1Char(' '));
    }

    static Scene* Cue(int memory, int cue) { return gMemoryStore.GetMemory(WORD(memory))->GetScene(cue); }

    // What a check step looks at, in the script's notation.
    static QString Observe(const QString& what)
    {
        const QChar kind = what.at(0);
        const QString rest = what.mid(1);
        if (kind == QLatin1Char('I'))
            return Names(gMerger.Stack(BYTE(rest.toInt()), Merger::eIntensity));
        if (kind == QLatin1Char('C'))
            return Names(gMerger.Stack(BYTE(rest.toInt()), Merger::eColour));
        if (kind == QLatin1Char('P'))
            return Names(gMerger.Stack(BYTE(rest.toInt()), Merger::ePosition));
        if (kind == QLatin1Char('A')) {
            const QStringList parts = rest.split(QLatin1Char(':'));
            return Names(gMerger.AttributeStack(BYTE(parts.value(1).toInt()), parts.value(0)));
        }
        if (kind == QLatin1Char('O'))
            return Name(gMerger.Owner(BYTE(rest.toInt()), Merger::eIntensity));
        if (kind == QLatin1Char('F')) {
            QStringList numbers;
            for (WORD number : gMerger.FlashList())
                numbers.append(QString::number(number));
            return numbers.join(QLatin1Char(' '));
        }
        if (kind == QLatin1Char('R'))
            return QString::number(int(gMerger.IsReleased(rest.toInt())));
        if (kind == QLatin1Char('T'))
            return QString::number(int(gMerger.IsLiveTakeover(BYTE(rest.toInt()))));
        return QStringLiteral("?") + what;
    }

    // Runs one step; false with why when a check fails or a step is unknown.
    bool Step(const QString& step, QString& why)
    {
        const QStringList w = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString op = w.value(0);
        auto arg = [&w](int i) { return w.value(i).toInt(); };
        const bool on = w.value(2) == QLatin1String("on");
        if (op == QLatin1String("expect")) {
            const QString check = step.mid(step.indexOf(QLatin1Char(' ')) + 1);
            const int eq = check.indexOf(QLatin1Char('='));
            const QString actual = Observe(check.left(eq));
            if (actual == check.mid(eq + 1))
                return true;
            why = QStringLiteral("%1: got \"%2\"").arg(check, actual);
            return false;
        }
        if (op == QLatin1String("up") || op == QLatin1String("down"))
            mRig->MoveFader(EngineRig::PlayFader(arg(1)), op == QLatin1String("up") ? 65535 : 0);
        else if (op == QLatin1String("live"))
            mRig->MoveFader(EngineRig::LiveFader(arg(1)), arg(2));
        else if (op == QLatin1String("livemaster"))
            mRig->MoveFader(EngineRig::LiveMasterFader(), arg(1));
        else if (op == QLatin1String("liveflash"))
            on ? gMemoryStore.OnLiveBtnDown(BYTE(arg(1))) : gMemoryStore.OnLiveBtnUp(BYTE(arg(1)));
        else if (op == QLatin1String("go"))
            gMemoryStore.GetMemory(WORD(arg(1)))->Go();
        else if (op == QLatin1String("goto"))
            gMemoryStore.GetMemory(WORD(arg(1)))->GoToCue(WORD(arg(2)));
        else if (op == QLatin1String("tick"))
            mRig->Tick(w.size() > 1 ? arg(1) : 1);
        else if (op == QLatin1String("cleartaken"))
            gMerger.ClearTakenForFaders(eSurface);
        else if (op == QLatin1String("connect"))
            gMerger.ConnectLiveScene();
        else if (op == QLatin1String("release"))
            gMerger.ReleaseMemory(WORD(arg(1)));
        else if (op == QLatin1String("flash"))
            gMerger.SetFlash(WORD(arg(1)), on);
        else if (op == QLatin1String("takeall"))
            gMerger.TakeMemoryAll(WORD(arg(1)), arg(2) != 0);
        else if (op == QLatin1String("unpatch"))
            gPatchStore.Unpatch(QByteArray(1, char(arg(1))));
        else if (op == QLatin1String("undo"))
            gUndoStack.undo();
        else if (op == QLatin1String("rebuild"))
            gMerger.RebuildOwners(Cue(arg(1), arg(2)));
        else if (op == QLatin1String("clear"))
            gMemoryStore.Clear();
        else {
            why = QStringLiteral("unknown step \"%1\"").arg(step);
            return false;
        }
        return true;
    }

private slots:
    void init()
    {
        mRig->Reset();
        QVERIFY(mRig->Patch(0, EngineRig::eRgbPar, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eSpot, 4));
        QVERIFY(mRig->Patch(2, EngineRig::eDimmer, 13));
        QVERIFY(mRig->LoadShow(Show()));
    }

    void scenarios_data()
    {
        QTest::addColumn<QString>("script");
        // Show start.
        QTest::newRow("a new show: the live scene owns what it is active on, nothing flashes, slots reported at 0 "
                      "are released")
            << "expect I0=L; expect C0=L; expect P1=L; expect AGobo:1=L; expect I5=; expect O5=-; expect F=; "
               "expect R0=1; connect; expect R0=0; expect T0=0";
        // Playbacks.
        QTest::newRow("the memory raised last is on top of every category")
            << "up 0; up 1; tick; expect I0=m0c0 m1c0; expect C0=m0c0 m1c0; expect P1=m0c0 m1c0; "
               "expect AGobo:1=L m0c0 m1c0; expect O0=m1c0";
        QTest::newRow("lowered to 0 and raised again, it is on top again")
            << "up 0; up 1; down 0; tick 12; expect I0=m1c0; up 0; tick; expect I0=m1c0 m0c0";
        QTest::newRow("a slot left up through a page change does not take on a jump")
            << "up 0; up 1; cleartaken; expect R0=0; goto 0 1; tick; expect I1=m0c0 m1c0";
        QTest::newRow("a released slot takes on a jump")
            << "up 0; up 1; goto 0 1; tick; expect I1=m0c0 m1c0 m0c1; tick 12; expect I1=m1c0 m0c1";
        QTest::newRow("a cue list's GO takes the top") << "up 0; up 1; go 0; tick; expect I0=m0c0 m1c0 m0c1";
        QTest::newRow("a chase step keeps its rank under a memory taken later")
            << "up 2; up 1; tick; expect I0=m2c0 m1c0; tick 26; expect I0=m2c1 m1c0";
        QTest::newRow("a cue that has faded out and stopped leaves the attribute stacks")
            << "up 0; go 0; tick; expect AGobo:1=L m0c0 m0c1; tick 20; expect AGobo:1=L m0c1; expect I1=m0c1";
        QTest::newRow("a memory lowered to 0 keeps its cue on the attribute stacks")
            << "up 1; tick; down 1; tick 20; expect AGobo:1=L m1c0";
        QTest::newRow("a jump back to a cue that left the stacks takes them again")
            << "up 0; go 0; tick 20; goto 0 0; tick; expect AGobo:1=L m0c1 m0c0; tick 20; expect AGobo:1=L m0c0";
        QTest::newRow("a chase's step leaves the attribute stacks once the next one has cut in")
            << "up 3; tick; expect AGobo:1=L m3c0; tick 30; expect AGobo:1=L m3c1; tick 25; expect AGobo:1=L m3c0";
        QTest::newRow("a cue leaving every stack")
            << "up 0; up 1; rebuild 1 0; expect I0=L m0c0; expect AGobo:1=L m0c0";
        QTest::newRow("the store's memories leave every stack before they are deleted")
            << "up 0; up 1; tick; clear; expect I0=; expect C0=; expect P1=; expect AGobo:1=L; tick";
        QTest::newRow("a patch change resets the channel's ownership")
            << "up 1; tick; unpatch 0; expect I0=; expect C0=; undo; expect I0=; expect I1=m1c0";
        // The live faders.
        QTest::newRow("a live fader below the output does not catch the channel")
            << "livemaster 65535; up 1; tick; live 0 30000; tick; expect I0=m1c0; expect T0=1";
        QTest::newRow("a live fader that reaches the output catches it; live goes under the others")
            << "livemaster 65535; up 1; tick; live 0 30000; live 0 65535; tick; expect I0=L; expect C0=L m1c0; "
               "expect AGobo:1=L m1c0";
        QTest::newRow("a live fader up when a memory took the channel waits for 0")
            << "livemaster 65535; live 1 20000; expect I1=L; up 1; tick; expect T1=0; live 1 65535; tick; "
               "expect I1=L m1c0; live 1 0; expect T1=1; live 1 65535; tick; expect I1=L";
        QTest::newRow("the live master leaving 0 catches the channels it outgrows")
            << "live 0 65535; live 1 20000; up 1; tick; livemaster 65535; tick; expect I0=L; expect C0=L m1c0; "
               "expect I1=m1c0";
        QTest::newRow("a live flash key pressed and released leaves the stack as it was")
            << "up 1; tick; liveflash 0 on; expect I0=m1c0 L; liveflash 0 off; expect I0=m1c0";
        // Flashes and the record page's take.
        QTest::newRow("flashed memories are kept by their whole number")
            << "flash 5 on; flash 270 on; flash 300 on; expect F=5 270; flash 5 off; expect F=270";
        QTest::newRow("taking all asks the memory's own slot")
            << "up 1; connect; release 45; expect R15=0; takeall 45 0; expect I0=L m45c0";
        QTest::newRow("taking all unforced waits for the slot")
            << "connect; release 105; expect R15=1; takeall 45 0; expect I0=L";
        QTest::newRow("taking all forced takes from whoever holds the channel")
            << "up 1; tick; connect; up 1; takeall 45 1; expect I0=L m45c0";
    }

    void scenarios()
    {
        QFETCH(QString, script);
        for (const QString& step : script.split(QLatin1Char(';'))) {
            QString why;
            QVERIFY2(Step(step.trimmed(), why), qPrintable(QStringLiteral("%1 -> %2").arg(step.trimmed(), why)));
        }
    }
};

TESSRA_TEST_MAIN(OwnershipTest)
#include "tst_ownership.moc"
