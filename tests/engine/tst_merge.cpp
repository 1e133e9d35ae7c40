#include "Animation.h"
#include "CmdAddPatch.h"
#include "EngineRig.h"
#include "FixtureCtrl.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryTestShows.h"
#include "Merger.h"
#include "PatchRig.h"
#include "PatchStore.h"
#include "Scene.h"
#include "TestMain.h"

#include <QColor>
#include <QFile>
#include <QSettings>
#include <QTemporaryFile>

using namespace MemoryTestShows;

// The merge of a tick on small rigs, frame by frame against golden files
// (golden/*.frames; a mismatch writes <golden>.actual beside them).
class MergeTest : public EngineRigTest
{
    Q_OBJECT

    static QString Golden(const char* name) { return QStringLiteral(TESSRA_GOLDEN_DIR "/%1.frames").arg(name); }

    // One more key of a cue group: "Channel<n>_<suffix>" (n 1-based).
    static QString Key(int channel, const char* suffix, const QVariant& value)
    {
        return QStringLiteral("Channel%1_%2=%3\n").arg(channel).arg(QLatin1String(suffix)).arg(value.toString());
    }

    static uint Rgb(Qt::GlobalColor colour) { return QColor(colour).rgb(); }

    // Patches without the patch's own checks, as an old show file may hold
    // it: overlapping blocks, blocks across the end of a universe.
    static void ForcePatch(int channel, const char* model, int start, int footprint)
    {
        CmdAddPatch(QList<PatchItem>{PatchRig::Item(channel, QLatin1String(model), start, start + footprint - 1)})
            .redo();
    }

    Scene* Cue(WORD memory, int cue) { return gMemoryStore.GetMemory(memory)->GetScene(cue); }

    void Verify(const char* golden, int slotCount, int firstSlot = 0)
    {
        QString why;
        QVERIFY2(mRig->MatchesGolden(Golden(golden), firstSlot, slotCount, &why), qPrintable(why));
    }

private slots:
    void init() { mRig->Reset(); }

    // Two playbacks over three dimmers: the one raised last lays its level
    // over the one below by its share; lowered, it gives the channel back.
    void dimmers()
    {
        for (int ch = 0; ch < 3; ++ch)
            QVERIFY(mRig->Patch(ch, EngineRig::eDimmer, ch));
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 1) + CueGroup(0, 0, 400, 0, {{1, 65535}, {2, 32768}}) +
                               MemoryGroup(1, 1) + CueGroup(1, 0, 200, 200, {{2, 65535}, {3, 20000}})));
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QVERIFY(mRig->Tick(12));
        mRig->MoveFader(EngineRig::PlayFader(1), 32768);
        QVERIFY(mRig->Tick(8));
        mRig->MoveFader(EngineRig::PlayFader(1), 0);
        QVERIFY(mRig->Tick(8));
        Verify("dimmers", 3);
    }

    // Two RGB pars: a blue cue fades in over a red one and out again; the
    // colour mixes by the share of the cue on top.
    void rgbPars()
    {
        QVERIFY(mRig->Patch(3, EngineRig::eRgbPar, 4));
        QVERIFY(mRig->Patch(4, EngineRig::eRgbPar, 8));
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{4, 65535}, {5, 40000}}) +
                               Key(4, "Colour", Rgb(Qt::red)) + Key(5, "Colour", Rgb(Qt::green)) + MemoryGroup(1, 1) +
                               CueGroup(1, 0, 400, 400, {{4, 65535}}) + Key(4, "Colour", Rgb(Qt::blue))));
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QVERIFY(mRig->Tick(3));
        mRig->MoveFader(EngineRig::PlayFader(1), 65535);
        QVERIFY(mRig->Tick(12));
        mRig->MoveFader(EngineRig::PlayFader(1), 0);
        QVERIFY(mRig->Tick(12));
        Verify("rgb_pars", 12);
    }

    // A moving head with 16-bit pan and tilt and a gobo: a cue list moves
    // from one position to the other; the gobo snaps.
    void movingHead16Bit()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eSpot, 0));
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 2) + CueGroup(0, 0, 0, 400, {{1, 65535}}) +
                               Key(1, "attr_val_Gobo", 16384) + CueGroup(0, 1, 400, 400, {{1, 65535}}) +
                               Key(1, "attr_val_Gobo", 49152)));
        Cue(0, 0)->GetFixture(0)->SetPosition(0, 25.3, 75.0);
        Cue(0, 1)->GetFixture(0)->SetPosition(0, 75.0, 12.5);
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QVERIFY(mRig->Tick(4));
        gMemoryStore.GetMemory(0)->Go();
        QVERIFY(mRig->Tick(12));
        Verify("moving_head", 9);
    }

    // Blocks that meet: the higher channel number writes the shared slots,
    // whichever way round they overlap.
    void overlappingFootprints()
    {
        ForcePatch(1, "Par", 0, 4);    // slots 0..3
        ForcePatch(2, "Dimmer", 2, 1); // inside the par
        ForcePatch(0, "Dimmer", 5, 1); // under the next par
        ForcePatch(3, "Par", 4, 4);    // slots 4..7
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 1) +
                               CueGroup(0, 0, 0, 0, {{1, 0x1111}, {2, 0x2222}, {3, 0x3333}, {4, 0x4444}})));
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QVERIFY(mRig->Tick(2));
        Verify("overlap", 8);
    }

    // Wing channels merge only while their wing is on, even when patched
    // into universe 1.
    void wingChannelsGated()
    {
        QVERIFY(mRig->Patch(30, EngineRig::eDimmer, 0));
        QVERIFY(mRig->Patch(40, EngineRig::eDimmer, 1));
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 2));
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{31, 65535}, {41, 40000}, {1, 20000}})));
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QVERIFY(mRig->Tick(2));
        gMerger.OnWingOn(0);
        QVERIFY(mRig->Tick(2));
        gMerger.OnWingOn(1);
        QVERIFY(mRig->Tick(2));
        gMerger.OnWingOff(0);
        gMerger.OnWingOn(7); // no such wing
        QVERIFY(mRig->Tick(2));
        Verify("wing_gated", 3);
    }

    // Only the slots of the boards that are there are written: a fixture
    // in universe 2 is dark with the surface alone, and a block across the
    // end of the allowed slots is cut there.
    void cutFootprint()
    {
        ForcePatch(0, "Dimmer", 512, 1);
        ForcePatch(1, "Spot", 1020, 9); // 1020..1028, across universes 2 and 3
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{1, 65535}, {2, 65535}})));
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        for (int slotCount : {512, 1024, 1536}) {
            gMerger.SetDmxSlotsQuery([slotCount] { return slotCount; });
            QVERIFY(mRig->Tick(2));
        }
        Verify("cut_footprint_u2", 1, 512);
        Verify("cut_footprint_spot", 9, 1020);
    }

    // A flashed memory gives its cue's own levels at the flash level,
    // whatever its master and whatever sits on top of the stack; released,
    // the stack has the word again.
    void flashIgnoresTheStack()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eDimmer, 1));
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{1, 40000}, {2, 65535}}) + MemoryGroup(1, 1) +
                               CueGroup(1, 0, 0, 0, {{1, 65535}})));
        mRig->MoveFader(EngineRig::PlayFader(1), 65535);
        QVERIFY(mRig->Tick(2));
        gMemoryStore.GetMemory(0)->PlayButton(true);
        QVERIFY(mRig->Tick(2));
        Scene::StoreFlashLevel(32768);
        QVERIFY(mRig->Tick(2));
        Scene::StoreFlashLevel(65535);
        gMemoryStore.GetMemory(0)->PlayButton(false);
        QVERIFY(mRig->Tick(2));
        Verify("flash", 2);
    }

    // The test frame stands for the merge, whatever its length, until it is
    // emptied.
    void testFrame()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{1, 65535}})));
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QVERIFY(mRig->Tick(1));
        gMerger.SetTestFrame(QByteArray::fromHex("0102030405"));
        QVERIFY(mRig->Tick(2));
        QCOMPARE(mRig->Frame().size(), 5);
        gMerger.SetTestFrame(QByteArray());
        QVERIFY(mRig->Tick(1));
        QCOMPARE(mRig->Frame().size(), 1536);
        Verify("test_frame", 6);
    }

    // A dark owner whose running animation moves a channel still gives the
    // channel its position. The live scene owns the moving head's position
    // with its fader at 0: its moves reach the frame (pan and tilt, slots
    // 4-7) only while its position animation runs; stopped, the head keeps
    // the last position merged.
    void animatedDarkOwnerMergesPosition()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eSpot, 0));
        QVERIFY(mRig->LoadShow(QString()));
        mRig->MoveFader(EngineRig::LiveMasterFader(), 65535);
        mRig->MoveFader(EngineRig::LiveFader(0), 0);
        QVERIFY(mRig->Tick(1));
        Scene* live = GetLiveScene();
        QCOMPARE(gMerger.Stack(0, Merger::ePosition), QVector<Scene*>{live});
        auto position = [this] { return mRig->Frame().mid(4, 4); };
        const QByteArray centre = position();

        live->GetFixture(0)->SetPosition(0, 25.0, 75.0);
        QVERIFY(mRig->Tick(1));
        QCOMPARE(position(), centre); // dark: the move is not merged

        T_AnimateParams params;
        params.Type = T_AnimateParams::ePosition;
        params.Speed = 60;
        params.channels = QByteArray(1, char(0));
        auto* animation = new Animation(Scene::cLiveScene, live, params);
        live->AppendAnimation(animation);
        animation->Start(true);
        QVERIFY(mRig->Tick(1));
        const QByteArray moved = position();
        QVERIFY(moved != centre);
        QCOMPARE(quint8(mRig->Frame().at(0)), quint8(0)); // still dark
        QCOMPARE(gMerger.Stack(0, Merger::ePosition), QVector<Scene*>{live});

        animation->Stop(0);
        live->GetFixture(0)->SetPosition(0, 60.0, 10.0);
        QVERIFY(mRig->Tick(1));
        QCOMPARE(position(), moved);
        live->TakeAnimation(animation);
        delete animation;
        Verify("animated_dark_position", 9);
    }

    // The first cross-fade of a show starts from what the stage shows. The
    // loaded show holds the moving head dark at pan 60 %, tilt 40 % and red
    // in its live scene; a blue cue at 10 %, 90 % fades in over 20 ticks,
    // a twentieth of the way a tick, from the head's place and colour, not
    // from black at pan and tilt 0 (nor from where the last show left its
    // mix).
    void firstFadeAfterALoadStartsFromTheStage()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eSpot, 0));
        // The live scene as the console's own save writes it.
        FixtureCtrl* head = GetLiveScene()->GetFixture(0);
        head->SetPosition(0, 60.0, 40.0);
        head->SetColour(Qt::red, 0, true);
        QTemporaryFile file;
        QVERIFY(file.open());
        {
            QSettings show(file.fileName(), QSettings::IniFormat);
            SettingsShowWriter showWriter(show);
            GetLiveScene()->Save(showWriter, QStringLiteral("LiveScene"));
        }
        // Read by name: the settings replace the file they write.
        QFile written(file.fileName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString liveScene = QString::fromUtf8(written.readAll());
        QVERIFY(liveScene.contains(QStringLiteral("Channel1_Pos")));
        // Another show played before, its mix left elsewhere.
        head->SetPosition(0, 90.0, 5.0);
        head->SetColour(Qt::green, 0, true);
        mRig->MoveFader(EngineRig::LiveMasterFader(), 65535);
        mRig->MoveFader(EngineRig::LiveFader(0), 65535);
        QVERIFY(mRig->Tick(2));
        mRig->MoveFader(EngineRig::LiveFader(0), 0);

        QVERIFY(mRig->LoadShow(liveScene + MemoryGroup(0, 1) + CueGroup(0, 0, 1000, 1000, {{1, 65535}}) +
                               Key(1, "Colour", Rgb(Qt::blue))));
        Cue(0, 0)->GetFixture(0)->SetPosition(0, 10.0, 90.0);
        QVERIFY(mRig->Tick(2));
        const auto slot = [this](int index) { return int(quint8(mRig->Frame().at(index))); };
        // Dark, where the loaded show holds it.
        QCOMPARE(slot(0), 0);
        QCOMPARE(slot(1), 255);
        QCOMPARE(slot(2), 0);
        QCOMPARE(slot(4), int(0.6 * 65535) >> 8);
        QCOMPARE(slot(6), int(0.4 * 65535) >> 8);

        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QVERIFY(mRig->Tick(1));
        // Two steps of twenty (the fade's first step comes at once): red and
        // the head's place, a tenth of the way on.
        QVERIFY2(slot(1) >= 225 && slot(2) == 0 && slot(3) <= 30,
                 qPrintable(QStringLiteral("colour %1 %2 %3").arg(slot(1)).arg(slot(2)).arg(slot(3))));
        QVERIFY2(qAbs(slot(4) - 140) <= 3 && qAbs(slot(6) - 115) <= 3,
                 qPrintable(QStringLiteral("pan %1 tilt %2").arg(slot(4)).arg(slot(6))));
        QVERIFY(mRig->Tick(25));
        QCOMPARE(slot(0), 255);
        QCOMPARE(slot(3), 255);
        QCOMPARE(slot(4), int(0.1 * 65535) >> 8);
        QCOMPARE(slot(6), int(0.9 * 65535) >> 8);
    }

    // A cross-fade after a flash starts from where the flash left the head.
    // Memory 0 flashes the head to pan and tilt 20 %, green; let go, the head
    // stays there, dark. Memory 1 then fades in pan and tilt 90 %, blue, over
    // 20 steps: every frame lies between the flashed place and the cue's, no
    // step is more than a twentieth of the way (plus rounding), and no frame
    // shows the red of the live scene the flash covered.
    void fadeAfterAFlashStartsFromTheStage()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eSpot, 0));
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{1, 65535}}) +
                               Key(1, "Colour", Rgb(Qt::green)) + MemoryGroup(1, 1) +
                               CueGroup(1, 0, 1000, 1000, {{1, 65535}}) + Key(1, "Colour", Rgb(Qt::blue))));
        FixtureCtrl* live = GetLiveScene()->GetFixture(0);
        live->SetPosition(0, 60.0, 40.0);
        live->SetColour(Qt::red, 0, true);
        Cue(0, 0)->GetFixture(0)->SetPosition(0, 20.0, 20.0);
        Cue(1, 0)->GetFixture(0)->SetPosition(0, 90.0, 90.0);
        mRig->MoveFader(EngineRig::LiveMasterFader(), 65535);
        mRig->MoveFader(EngineRig::LiveFader(0), 65535);
        QVERIFY(mRig->Tick(2));
        mRig->MoveFader(EngineRig::LiveFader(0), 0);
        QVERIFY(mRig->Tick(2));
        const auto slot = [this](int index) { return int(quint8(mRig->Frame().at(index))); };
        QCOMPARE(slot(1), 255); // the live scene's red, dark

        gMemoryStore.GetMemory(0)->PlayButton(true);
        QVERIFY(mRig->Tick(2));
        gMemoryStore.GetMemory(0)->PlayButton(false);
        QVERIFY(mRig->Tick(2));
        const int flashed = int(0.2 * 65535) >> 8;
        const int target = int(0.9 * 65535) >> 8;
        QCOMPARE(slot(0), 0);
        QCOMPARE(slot(4), flashed);
        QCOMPARE(slot(6), flashed);
        QCOMPARE(slot(2), 255);

        mRig->ClearRecords();
        mRig->MoveFader(EngineRig::PlayFader(1), 65535);
        QVERIFY(mRig->Tick(30));
        // The fade's first step comes with the tick that starts it: two
        // twentieths at most, and rounding.
        const int step = 2 * (target - flashed) / 20 + 2;
        int pan = flashed;
        int tilt = flashed;
        for (const QByteArray& frame : mRig->Frames()) {
            const int framePan = quint8(frame.at(4));
            const int frameTilt = quint8(frame.at(6));
            const QString where = QStringLiteral("pan %1 (before %2) tilt %3 (before %4) red %5")
                                      .arg(framePan)
                                      .arg(pan)
                                      .arg(frameTilt)
                                      .arg(tilt)
                                      .arg(quint8(frame.at(1)));
            QVERIFY2(framePan >= flashed && framePan <= target && frameTilt >= flashed && frameTilt <= target,
                     qPrintable(where));
            QVERIFY2(framePan - pan <= step && frameTilt - tilt <= step, qPrintable(where));
            QVERIFY2(quint8(frame.at(1)) == 0, qPrintable(where));
            pan = framePan;
            tilt = frameTilt;
        }
        QCOMPARE(pan, target);
        QCOMPARE(slot(3), 255);
    }

    // A GO into a cue whose position animation brings up two heads that the
    // cue before held dark at other places: the first frame of the cue
    // carries the animation's places (pan and tilt 10/20 and 90/80), never
    // the cue's stored place (50/50) first, and they stay there until the
    // animation steps.
    void goIntoACueWithAPositionAnimation()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eSpot, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eSpot, 9));
        QVERIFY(mRig->Patch(2, EngineRig::eDimmer, 18));
        const QString animation =
            QStringLiteral("NumAnimations=1\nAnimation0_Type=2\nAnimation0_Direction=0\nAnimation0_Speed=30\n"
                           "Animation0_FadeTime=0\nAnimation0_Count=0\nAnimation0_Active=true\nAnimation0_NumCh=2\n"
                           "Animation0_Channel0=0\nAnimation0_Channel0_value=@Point(10 20)\n"
                           "Animation0_Channel1=1\nAnimation0_Channel1_value=@Point(90 80)\n");
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 2) + CueGroup(0, 0, 0, 0, {{1, 0}, {2, 0}, {3, 65535}}) +
                               Key(1, "Pos", QStringLiteral("@Point(30 30)")) +
                               Key(2, "Pos", QStringLiteral("@Point(70 70)")) +
                               CueGroup(0, 1, 0, 0, {{1, 65535}, {2, 65535}}) + animation));
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QVERIFY(mRig->Tick(3));
        mRig->ClearRecords();
        gMemoryStore.GetMemory(0)->Go();
        QVERIFY(mRig->Tick(4));
        Verify("go_position_animation", 19);
    }

    // The neutral outputs: an unpatched channel leaves its slots at 0, and a
    // patched channel nobody owns outputs intensity 0.
    void unownedChannelsAreDark()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(mRig->LoadShow(QString()));
        mRig->MoveFader(EngineRig::LiveMasterFader(), 65535);
        mRig->MoveFader(EngineRig::LiveFader(0), 65535);
        QVERIFY(mRig->Tick(1));
        QCOMPARE(quint8(mRig->Frame().at(0)), quint8(255));
        gPatchStore.Unpatch(QByteArray(1, char(0)));
        QVERIFY(mRig->Tick(1));
        QCOMPARE(mRig->Frame(), QByteArray(1536, char(0)));
    }
};

TESSRA_TEST_MAIN(MergeTest)
#include "tst_merge.moc"
