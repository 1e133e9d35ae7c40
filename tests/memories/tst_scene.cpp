/*
 * Checks how a Scene moves its master level, mixes its values over the layer below, and reads and
 * writes its group in a show file. The fade, time and loading tests build a bare Scene and, where
 * time matters, call RtTick by hand, so a fade advances by exactly the ticks the test gives it.
 * The output tests take a cue from gMemoryStore after the rig has loaded a show text, or use the
 * shared live scene. Changes are watched through the one SceneChangeRelay, so a spy is created
 * after the set-up calls whose reports must not be counted.
 */
#include "EngineRig.h"
#include "FixtureCtrl.h"
#include "HwApi.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryTestShows.h"
#include "Scene.h"
#include "SceneChangeRelay.h"
#include "TestMain.h"

#include <QSignalSpy>

using namespace MemoryTestShows;

// The scene model: master fades in whole ticks, the live speed, the mixed
// outputs the merger reads, and the scene's group of the show file.
class SceneTest : public EngineRigTest
{
    Q_OBJECT

    // Masters after StartFade, then after every tick until the fade ends.
    static QList<int> FadeRun(Scene& scene, WORD target, DWORD ms)
    {
        // StartFade takes the first step itself, so a fade of n steps gives n entries from n - 1
        // ticks, and an immediate one gives a single entry. The loop relies on IsFading turning
        // false; a fade that did not end would hang the test.
        QList<int> masters;
        scene.StartFade(target, ms);
        masters.append(scene.GetMasterLevel());
        while (scene.IsFading()) {
            scene.RtTick();
            masters.append(scene.GetMasterLevel());
        }
        return masters;
    }

private slots:
    void init()
    {
        // QTest runs init before each data row too, so levels and live scene values set by one row
        // must not reach the next. The spot patched at index 0 is the fixture that the Gobo,
        // colour and level checks below work on.
        mRig->Reset();
        QVERIFY(mRig->Patch(0, EngineRig::eSpot, 0));
    }

    // --- Master fades ----------------------------------------------------------

    void masterFadeTable_data()
    {
        // The steps of a fade are its time / 40 * 0.8, cut to a whole number: 160 ms gives 3.2, so
        // 3 steps. One millisecond less counts as no fade at all, and the target is there after
        // StartFade.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("ms");
        QTest::addColumn<QList<int>>("masters");
        QTest::newRow("159 ms is immediate") << 0 << 1000 << 159 << QList<int>{1000};
        QTest::newRow("160 ms is three steps, one at once") << 0 << 30000 << 160 << QList<int>{10000, 20000, 30000};
        QTest::newRow("downwards in three") << 30000 << 0 << 160 << QList<int>{20000, 10000, 0};
        // The step is cut to a whole number, 100 / 3 = 33, and the first step takes up the
        // remainder: 100 - 2 * 33 = 34, then 67, then exactly 100.
        QTest::newRow("odd step lands on the target") << 0 << 100 << 160 << QList<int>{34, 67, 100};
        QTest::newRow("equal target, no time") << 500 << 500 << 0 << QList<int>{500};
    }

    void masterFadeTable()
    {
        QFETCH(int, from);
        QFETCH(int, target);
        QFETCH(int, ms);
        QFETCH(QList<int>, masters);
        Scene scene(0);
        // A time of 0 sets the master at once, which puts the scene at the row's starting level
        // with no fade left running.
        scene.StartFade(WORD(from), 0);
        QCOMPARE(FadeRun(scene, WORD(target), DWORD(ms)), masters);
    }

    void twoSecondFadeTakesFortySteps()
    {
        Scene scene(0);
        scene.StartFade(0, 0);
        const QList<int> masters = FadeRun(scene, 65535, 2000);
        QCOMPARE(masters.size(), 40); // one at once, 39 ticks
        // 2000 ms gives 40 steps of 65535 / 40 = 1638. The 39 ticks cover 63882 of the way, so the
        // first step has to bring the other 1653 for the last one to land on 65535.
        QCOMPARE(masters.first(), 65535 - 39 * (65535 / 40));
        QCOMPARE(masters.last(), 65535);
        for (int i = 1; i < masters.size(); ++i)
            QCOMPARE(masters.at(i) - masters.at(i - 1), 65535 / 40);
    }

    void zeroStepFadeReportsItsEndAfterTheLastTick()
    {
        Scene scene(7);
        scene.StartFade(100, 0);
        // Both spies come after the scene was set to 100, so that the change this caused is not in
        // the counts below.
        QSignalSpy changes(SceneChangeRelay::GetInstance(), &SceneChangeRelay::SceneChange);
        QSignalSpy stops(&scene, &Scene::Stopped);
        // 100 levels spread over 36000 steps give a whole step of 0. The remainder, here the full
        // 100, goes into the first step, so the master is at 0 while the fade still has its time
        // to run.
        scene.StartFade(0, 1800000);
        QCOMPARE(int(scene.GetMasterLevel()), 0); // step 0: the master is there at once
        QVERIFY(scene.IsFading());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(3).toUInt(), 1800000u);
        // 1800000 / 40 = 45000, times 0.8 = 36000 steps. StartFade has taken one of them, which
        // leaves 35999 ticks; the loop stops one short so that the end can be seen on the last.
        const int ticks = int(1800000 / 40 * 0.8) - 1;
        for (int i = 0; i < ticks - 1; ++i)
            scene.RtTick();
        QVERIFY(scene.IsFading());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(stops.size(), 1 + ticks - 1); // at the start and on every tick
        scene.RtTick();
        QVERIFY(!scene.IsFading());
        QCOMPARE(changes.size(), 2);
        // The end is reported as a change of its own for scene 7, with level and time both 0,
        // where the first change carried the fade's full time.
        QCOMPARE(changes.at(1), (QList<QVariant>{7, 0, 0, 0}));
    }

    void fadeToTakesThePartOfItsTime()
    {
        Scene scene(0);
        scene.StartFade(0, 0);
        scene.SetFadeIn(2000);
        QSignalSpy changes(SceneChangeRelay::GetInstance(), &SceneChangeRelay::SceneChange);
        // Going from 0 to 32767 is just under half of the full range, so it gets that part of the
        // fade-in time: 2000 * 32767 / 65535 = 999.98, cut to 999.
        scene.FadeTo(32767);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(2).toUInt(), 32767u);
        QCOMPARE(changes.at(0).at(3).toUInt(), 999u);
    }

    void scaleTime_data()
    {
        // The time is divided by the sum of speed and offset in percent: 3000 * 100 / (100 + 50) =
        // 2000. A sum of 0 is taken as 1, which avoids a division by zero and gives 300000. In the
        // last row 20000 ms at 1 % would be 2000000, above the limit of 1800000.
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("scaled");
        QTest::newRow("100 %") << 100 << 0 << 3000 << 3000;
        QTest::newRow("200 %") << 200 << 0 << 3000 << 1500;
        QTest::newRow("speed and offset 0 count as 1 %") << 100 << -100 << 3000 << 300000;
        QTest::newRow("preview offset") << 100 << 50 << 3000 << 2000;
        QTest::newRow("capped at 30 minutes") << 1 << 0 << 20000 << 1800000;
    }

    void scaleTime()
    {
        QFETCH(int, speed);
        QFETCH(int, offset);
        QFETCH(int, ms);
        QFETCH(int, scaled);
        Scene scene(0);
        scene.SetSpeed(WORD(speed));
        scene.SetSpeedOffset(offset);
        QCOMPARE(int(scene.ScaleTime(DWORD(ms))), scaled);
    }

    // --- Outputs ----------------------------------------------------------------

    void snapAttributeFollowsTheMasterThresholds_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("snap");
        QTest::addColumn<int>("expected");
        // Gobo holds 40000 in the cue, 10000 below it.
        QTest::newRow("snap at 0.005 gives 0") << 327 << true << 0;
        // 1311 / 65535 is just over 0.02, and 327 / 65535 in the row above just under 0.005. Below
        // the threshold a snapping attribute gives 0, not the 10000 of the layer below.
        QTest::newRow("snap at 0.02 gives the cue's value") << 1311 << true << 40000;
        // The master is a hair over a half, so the mix is about 4999.9 + 20000.3 = 25000.2, cut to
        // 25000.
        QTest::newRow("fading attribute mixes at 0.5") << 32768 << false << int(10000 * (1 - 32768 / 65535.0) +
                                                                                  40000 * (32768 / 65535.0));
    }

    void snapAttributeFollowsTheMasterThresholds()
    {
        QFETCH(int, level);
        QFETCH(bool, snap);
        QFETCH(int, expected);
        // Channels count from 1 in the show text and from 0 in the code, so channel 1 here is
        // fixture 0 of the cue.
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{1, 65535}})));
        Memory* memory = gMemoryStore.GetMemory(0);
        QVERIFY(memory);
        Scene* cue = memory->GetScene(0);
        const QString gobo = QStringLiteral("Gobo");
        cue->GetFixture(0)->SetAttribValue(gobo, 40000);
        cue->GetFixture(0)->SetAttribSnap(gobo, snap);
        memory->SetLevel(WORD(level), true);
        // The outputs follow the cue's current master, so a fade still under way would give a
        // value for some level other than the row's.
        QVERIFY(!cue->IsFading());
        QCOMPARE(int(cue->GetOutputAttribute(0, gobo, 10000)), expected);
        // The live scene gives its own value whatever lies below.
        GetLiveScene()->GetFixture(0)->SetAttribValue(gobo, 123);
        QCOMPARE(int(GetLiveScene()->GetOutputAttribute(0, gobo, 10000)), 123);
    }

    // An attribute fades from the value below to the scene's own with the
    // master, rounded down; a snapping one jumps once the master passes 1 %.
    void attributeMixesOverTheOneBelow_data()
    {
        QTest::addColumn<int>("below");
        QTest::addColumn<int>("own");
        QTest::addColumn<bool>("snap");
        QTest::addColumn<int>("master");
        QTest::addColumn<int>("expected");
        QTest::newRow("master 0") << 10000 << 40000 << false << 0 << 10000;
        QTest::newRow("full master") << 10000 << 40000 << false << 65535 << 40000;
        QTest::newRow("half-way") << 0 << 65535 << false << 32768 << 32768;
        // 1 * 65534 / 65535 is just under 1 and is cut to 0, so the scene's own value is reached
        // at full master and not a level earlier.
        QTest::newRow("rounded down") << 0 << 1 << false << 65534 << 0;
        // Mixed in floating point, this came out at 65474.
        QTest::newRow("a value over itself stays") << 65475 << 65475 << false << 31877 << 65475;
        // 1 % of 65535 is 655.35, so 655 is still below the threshold and 656 is the first whole
        // level past it.
        QTest::newRow("snap at 1 % gives 0") << 10000 << 40000 << true << 655 << 0;
        QTest::newRow("snap past 1 % gives its own") << 10000 << 40000 << true << 656 << 40000;
    }

    void attributeMixesOverTheOneBelow()
    {
        QFETCH(int, below);
        QFETCH(int, own);
        QFETCH(bool, snap);
        QFETCH(int, master);
        QFETCH(int, expected);
        QCOMPARE(int(Scene::MixAttribute(WORD(below), WORD(own), snap, WORD(master))), expected);
    }

    // A colour mixes over the one below on each 16-bit component, to the
    // nearest value; a colour picked as hue and saturation mixes as its RGB.
    void colourMixesOverTheOneBelow_data()
    {
        // 16-bit components, as QRgba64 holds them.
        QTest::addColumn<quint64>("below");
        QTest::addColumn<QColor>("own");
        QTest::addColumn<int>("master");
        QTest::addColumn<quint64>("expected");
        const auto rgb = [](quint16 r, quint16 g, quint16 b) { return quint64(qRgba64(r, g, b, 0xffff)); };
        const quint64 black = rgb(0, 0, 0);
        const quint64 white = rgb(0xffff, 0xffff, 0xffff);
        // This is QColor(10, 20, 30) in 16 bits: an 8-bit component is widened by 257, so that 255
        // becomes 65535.
        const quint64 dim = rgb(2570, 5140, 7710);
        QTest::newRow("master 0 gives the colour below") << dim << QColor(200, 100, 50) << 0 << dim;
        QTest::newRow("full master gives the scene's own")
            << dim << QColor(200, 100, 50) << 65535 << rgb(200 * 257, 100 * 257, 50 * 257);
        // Red and blue are 65535 * 32768 / 65535 = 32768, while green is 0 on both sides and stays
        // there.
        QTest::newRow("half-way") << black << QColor(255, 0, 255) << 32768 << rgb(32768, 0, 32768);
        // 1 x 32768 / 65535 lies just over a half, 1 x 32767 / 65535 just under.
        QTest::newRow("just over a half rounds up") << black << QColor(qRgba64(1, 0, 0, 0xffff)) << 32768
                                                    << rgb(1, 0, 0);
        QTest::newRow("just under a half rounds down") << black << QColor(qRgba64(1, 0, 0, 0xffff)) << 32767
                                                       << black;
        QTest::newRow("white over white stays white") << white << QColor(Qt::white) << 12345 << white;
        // Hue 120 at full saturation and value is pure green, so the mix has to convert the colour
        // to RGB before it works on the components.
        QTest::newRow("hue and saturation") << black << QColor::fromHsv(120, 255, 255) << 65535 << rgb(0, 0xffff, 0);
    }

    void colourMixesOverTheOneBelow()
    {
        QFETCH(quint64, below);
        QFETCH(QColor, own);
        QFETCH(int, master);
        QFETCH(quint64, expected);
        const QColor mixed = Scene::MixColour(QColor(QRgba64::fromRgba64(below)), own, WORD(master));
        // An RGB colour, whatever the colour picked.
        QCOMPARE(mixed, QColor(QRgba64::fromRgba64(expected)));
        // Compares the raw 16-bit components, so an error of a single level fails the row.
        QCOMPARE(quint64(mixed.rgba64()), expected);
    }

    void neutralAnswersForUnusedChannels()
    {
        Scene scene(0);
        // Nothing has been set on channel 3, yet the answer must be a real black: a
        // default-constructed QColor is invalid and does not compare equal to Qt::black.
        QCOMPARE(scene.GetColour(3), QColor(Qt::black));
        QVERIFY(scene.GetColour(3).isValid());
        QCOMPARE(scene.GetPosition(3), QPointF(-1, -1));
        QCOMPARE(int(scene.GetOutputLevel(60, true)), 0);
        QVERIFY(scene.IsAttributeSnap(3, QStringLiteral("Gobo")));
        T_FixtureDmx dmx;
        scene.GetDmx(3, dmx);
        QCOMPARE(int(dmx.count), 0);
        // The live scene's colour wins over anything below.
        GetLiveScene()->GetFixture(0)->SetColour(QColor(10, 20, 30), 0, false);
        QCOMPARE(GetLiveScene()->GetOutputColour(0, QColor(Qt::white), false), QColor(10, 20, 30));
    }

    void effectiveLevelFadesOverTheLayerBelow()
    {
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{1, 65535}})));
        Scene* cue = gMemoryStore.GetMemory(0)->GetScene(0);
        cue->StartFade(32768, 0);
        // The master is set at once by the zero time; the tick then runs before the output level
        // is read.
        cue->RtTick();
        const WORD v = cue->GetOutputLevel(0, true);
        // The expected value is worked out in float and then cut, as rounding in another type
        // could differ by one level.
        QCOMPARE(int(v), int(float(65535) * (32768.0f / 65535.0f)));
        // Playback master full: l = v, f = master factor; below shows through.
        const float f = 32768.0f / 65535.0f;
        // The level below shows through by what the master leaves over: 32768 + (1 - 0.50001) *
        // 20000 is about 42767.8, cut to 42767.
        QCOMPARE(int(cue->GetEffectiveLevel(0, 20000)), int(WORD(float(v) + (1.0f - f) * 20000.0f)));
        // For the live scene the 20000 below must make no difference.
        QCOMPARE(int(GetLiveScene()->GetEffectiveLevel(0, 20000)), int(GetLiveScene()->GetOutputLevel(0, true)));
    }

    // --- Show file -----------------------------------------------------------

    void cueRoundTripsThroughItsGroup()
    {
        // A second fixture is needed because the cue stores a colour on index 1, and its channel
        // is stored at level 0 to show that a used channel at 0 comes back as used.
        QVERIFY(mRig->Patch(1, EngineRig::eRgbPar, 20));
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 1) + CueGroup(0, 0, 1500, 2500, {{1, 40000}, {2, 0}}, 3000)));
        Scene* cue = gMemoryStore.GetMemory(0)->GetScene(0);
        cue->SetName(QStringLiteral("Warm"));
        cue->GetFixture(1)->SetColour(QColor(10, 20, 30), 0, false);
        const QString path = QDir::tempPath() + QStringLiteral("/cue.kvt");
        // QSettings merges into a file that is already there, so keys left by an earlier run would
        // be read back as if this cue had saved them.
        QFile::remove(path);
        {
            // The block ends the writing QSettings before the file is read; its destructor writes
            // out the pending keys.
            QSettings show(path, QSettings::IniFormat);
            SettingsShowWriter showWriter(show);
            cue->Save(showWriter, QStringLiteral("Memory0-Cue0"));
        }
        QSettings show(path, QSettings::IniFormat);
        QCOMPARE(show.value(QStringLiteral("Memory0-Cue0/NumAnimations")).toInt(), 0);
        Scene loaded(0);
        loaded.Load(show, QStringLiteral("Memory0-Cue0"));
        QCOMPARE(loaded.Name(), QStringLiteral("Warm"));
        QCOMPARE(int(loaded.FadeIn()), 1500);
        QCOMPARE(int(loaded.FadeOut()), 2500);
        QCOMPARE(int(loaded.LinkTime()), 3000);
        QCOMPARE(int(loaded.GetIntensity(0)), 40000);
        QCOMPARE(int(loaded.GetIntensity(1)), 0);
        QCOMPARE(loaded.GetColour(1), QColor(10, 20, 30));
        QVERIFY(!loaded.IsUsed(2));
        QCOMPARE(int(loaded.GetMasterLevel()), 0); // a loaded cue starts dark
    }

    void loadReadsUsedChannelsAndClampsTimes_data()
    {
        // The file is written as plain text instead of through Save, so that values outside the
        // accepted range reach Load.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<int>("fadeIn");
        QTest::addColumn<QString>("name");
        // Level 0 counts as used, 50 drops the channel and 100 keeps it, so Channel1 and Channel6
        // remain, as indexes 0 and 5.
        QTest::newRow("level 1..99 leaves a channel out")
            << "Channel1_Level=0\nChannel5_Level=50\nChannel6_Level=100\n" << QList<int>{0, 5} << 0 << "Cue 1";
        QTest::newRow("negative time reads as 0") << "FadeIn=-5\nChannel1_Level=65535\n" << QList<int>{0} << 0
                                                  << "Cue 1";
        QTest::newRow("oversized time is held to 30 minutes")
            << "FadeIn=99999999\nName=Big\n" << QList<int>{} << 1800000 << "Big";
    }

    void loadReadsUsedChannelsAndClampsTimes()
    {
        QFETCH(QString, keys);
        QFETCH(QList<int>, used);
        QFETCH(int, fadeIn);
        QFETCH(QString, name);
        const QString path = QDir::tempPath() + QStringLiteral("/cueload.kvt");
        QFile file(path);
        // The rows share one path, and Truncate removes the keys of the row before.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(("[Cue]\n" + keys).toUtf8());
        file.close();
        QSettings show(path, QSettings::IniFormat);
        Scene cue(4);
        QSignalSpy changes(SceneChangeRelay::GetInstance(), &SceneChangeRelay::SceneChange);
        cue.Load(show, QStringLiteral("Cue"));
        QList<int> usedNow;
        for (int ch = 0; ch < Scene::cNumChannels; ++ch) {
            if (cue.IsUsed(BYTE(ch)))
                usedNow.append(ch);
        }
        QCOMPARE(usedNow, used);
        QCOMPARE(int(cue.FadeIn()), fadeIn);
        QCOMPARE(cue.Name(), name);
        QCOMPARE(changes.size(), 1);
        // Loading reports a single change however many channels it reads, with the scene's number
        // 4 first and level and time 0, which fits a cue that starts dark.
        QCOMPARE(changes.at(0), (QList<QVariant>{4, 0, 0, 0}));
    }

    void liveSceneLoadsEveryChannelAtTheLiveMaster()
    {
        // The fader is raised before the load, since the loaded live scene must come up at the
        // master's position and not at 0 as a cue does.
        mRig->MoveFader(EngineRig::LiveMasterFader(), 65535);
        QVERIFY(mRig->LoadShow(QStringLiteral("[LiveScene]\nName=\n")));
        Scene* live = GetLiveScene();
        // The group names no channel levels, and still each channel must be in use; in a cue they
        // would be left out.
        for (int ch = 0; ch < Scene::cNumChannels; ++ch)
            QVERIFY(live->IsUsed(BYTE(ch)));
        QCOMPARE(live->Name(), QStringLiteral("Live"));
        QCOMPARE(int(live->GetMasterLevel()), 65535);
    }
};

// The moc include after this has to stay, because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same file.
TESSRA_TEST_MAIN(SceneTest)
#include "tst_scene.moc"
