/*
 * Checks how a channel's control turns level, colour, position and attribute settings into fades
 * and DMX bytes. Before each test the patch is made afresh and a new cue scene built on it. Tests
 * set values on a control, advance time with Tick or the scene's RtTick, and read back its fields
 * or bytes. The pure level fades use a control with no scene, while the patch, fader and show-file
 * tests also bring in a live scene, whose levels come from the faders. Faders and flash level
 * outlive a test, so the tests that move them put them back.
 */
#include "FixtureCtrl.h"
#include "FixtureRig.h"
#include "HwApi.h"
#include "MergerLink.h"
#include "PatchStore.h"
#include "Scene.h"
#include "TestMain.h"
#include "UndoStack.h"

#include <QDir>
#include <QScopedPointer>

using namespace FixtureRig;

// Lets QVariant carry a list of levels, which the levels column of levelFade_data needs.
Q_DECLARE_METATYPE(QList<int>)

// Fixture control of one channel: level, colour and position fades, the DMX
// bytes of the fixture kinds a console meets, patch changes and the channel's
// keys in the show file.
class FixtureCtrlTest : public QObject
{
    Q_OBJECT

    QScopedPointer<Scene> mCue;

    // Records the channels it is told about, in order and with repeats, so that a test can count
    // the calls.
    struct FakeMerger : MergerLink
    {
        QList<int> updated;
        void UpdateChannel(BYTE ch) override { updated.append(ch); }
    };

    FixtureCtrl* Ctrl(int ch) const { return mCue->GetFixture(BYTE(ch)); }

    // Asks the control itself with the master passed in, full by default; the dmx test goes
    // through the scene instead.
    static QByteArray Dmx(const FixtureCtrl* ctrl, WORD master = 65535)
    {
        T_FixtureDmx out;
        ctrl->GetDmx(out, master);
        return out.data;
    }

    static QByteArray Bytes(std::initializer_list<int> values)
    {
        QByteArray bytes;
        for (int value : values)
            bytes.append(char(value));
        return bytes;
    }

    // Level after the call and after each of ticks further engine ticks.
    static QList<int> Fade(FixtureCtrl& ctrl, int from, int to, int fadeMs, int ticks)
    {
        // Written straight to the field so that the start is exact. SetLevel then takes the first
        // step itself, so the list ends up with ticks + 1 levels.
        ctrl.mLevel = INTENSITY(from);
        ctrl.SetLevel(INTENSITY(to), DWORD(fadeMs));
        QList<int> levels{ctrl.mLevel};
        for (int i = 0; i < ticks; ++i) {
            ctrl.Tick();
            levels.append(ctrl.mLevel);
        }
        return levels;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QList<int>>();
        QVERIFY(Start());
    }

    void cleanupTestCase() { Stop(); }

    void init()
    {
        // Clearing first gives each test the same six channels and an empty undo stack, whatever
        // the one before unpatched. The scene comes after the patch so that InitChannels finds the
        // fixtures.
        Clear();
        QVERIFY(PatchAll());
        mCue.reset(new Scene(0));
        mCue->InitChannels();
    }

    // The cue goes before the next test clears the patch, so its controls are gone by then.
    void cleanup() { mCue.reset(); }

    // --- Level fades ------------------------------------------------------

    void levelFade_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("fadeMs");
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<int>("ticksLeft");
        // A tick is 40 ms, so 120 ms is three steps, the first taken by SetLevel. The levels equal
        // the target less 333 for each tick left: 1000 - 666 = 334, 1000 - 333 = 667, then 1000.
        QTest::newRow("up over 3 ticks") << 0 << 1000 << 120 << QList<int>{334, 667, 1000, 1000} << 0;
        // Downwards the expected step is 332: 2 x 332 = 664, then 332, then 0. That fits -333.33 +
        // 0.5 cut to a whole number, and it makes the first step a little larger, 336.
        QTest::newRow("down over 3 ticks") << 1000 << 0 << 120 << QList<int>{664, 332, 0, 0} << 0;
        // 10 over 100 ticks is 0.1 a tick, which rounds to 0, so the level is on target from the
        // first step. The count still runs down: 100 less one for the call and two for the ticks
        // is 97.
        QTest::newRow("step rounds to 0") << 0 << 10 << 4000 << QList<int>{10, 10, 10} << 97;
        // Only whole ticks count: 79 / 40 gives one step, 80 / 40 gives two of 2500.
        QTest::newRow("79 ms is at once") << 0 << 5000 << 79 << QList<int>{5000, 5000} << 0;
        QTest::newRow("80 ms is two steps") << 0 << 5000 << 80 << QList<int>{2500, 5000, 5000} << 0;
        // 65435 over five steps is exactly 13087 each. The extra last entry shows that one more
        // tick leaves full alone.
        QTest::newRow("to full") << 100 << 65535 << 200 << QList<int>{13187, 26274, 39361, 52448, 65535, 65535} << 0;
    }

    void levelFade()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, fadeMs);
        QFETCH(QList<int>, levels);
        QFETCH(int, ticksLeft);
        FixtureCtrl ctrl(0, nullptr);
        QCOMPARE(Fade(ctrl, from, to, fadeMs, levels.size() - 1), levels);
        QCOMPARE(ctrl.mLevelTicks, ticksLeft);
    }

    // Slow fades whose rounded-up step would pull the level below its start
    // (or wrap it round to full from dark) run evenly and stay in range.
    void slowFadeStaysBetweenStartAndTarget_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("fadeMs");
        QTest::addColumn<bool>("fades");
        // 655 over 750 ticks is 0.87 a tick. A step rounded up to 1 and counted back from the
        // target would begin at 655 - 749 = -94, which wraps to near full.
        QTest::newRow("dark to dim over 30 s") << 0 << 655 << 30000 << true;
        QTest::newRow("dim to brighter over 30 s") << 1000 << 1655 << 30000 << true;
        // 535 / 750 is 0.71, and a step of 1 would begin at 65535 - 749 = 64786, below the start
        // of 65000.
        QTest::newRow("near full to full") << 65000 << 65535 << 30000 << true;
        // Steps that round to 0 (never upwards) jump at once, as a short fade does.
        QTest::newRow("dim to dark over 30 s") << 655 << 0 << 30000 << false;
        QTest::newRow("step rounds to 0 over 10 s") << 0 << 1 << 10000 << false;
    }

    void slowFadeStaysBetweenStartAndTarget()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, fadeMs);
        QFETCH(bool, fades);
        FixtureCtrl ctrl(0, nullptr);
        const int ticks = fadeMs / 40;
        const QList<int> levels = Fade(ctrl, from, to, fadeMs, ticks + 2);
        int previous = from;
        for (int level : levels) {
            QVERIFY2(level >= qMin(from, to) && level <= qMax(from, to), qPrintable(QString::number(level)));
            // No level may go back on the one before it, so a fade that dips on its way fails even
            // inside the range.
            QVERIFY(to > from ? level >= previous : level <= previous);
            previous = level;
        }
        // SetLevel took the first step, so the last of 750 steps is entry 749. The loop above
        // holds the later entries to the range as well.
        QCOMPARE(levels.at(ticks - 1), to);
        QCOMPARE(ctrl.mLevelTicks, 0);
        if (fades)
            QVERIFY(levels.at(ticks / 2) != to); // still a fade, not a jump
    }

    void sameTargetLeavesRunningFadeAlone()
    {
        FixtureCtrl ctrl(0, nullptr);
        ctrl.mLevel = 0;
        // Takes the first of three steps, leaving 334 and two ticks. The next call then asks for
        // exactly the present level, which counts as no change, so the fade keeps its ticks.
        ctrl.SetLevel(1000, 120);
        ctrl.SetLevel(334, 0); // the level it has now
        QCOMPARE(ctrl.mLevel, INTENSITY(334));
        QCOMPARE(ctrl.mLevelTicks, 2);
        ctrl.SetLevel(200, 40); // a new target stops it
        QCOMPARE(ctrl.mLevel, INTENSITY(200));
        QCOMPARE(ctrl.mLevelTicks, 0);
    }

    void sceneTickRunsFadesOfActiveChannelsOnly()
    {
        Ctrl(eDimmer)->mLevel = 0;
        Ctrl(eDimmer)->SetLevel(1000, 120);
        // SetLevel takes its first step to 334 whether the channel is patched or not. RtTick then
        // moves the dimmer on to 667 and leaves channel 10 where the call put it.
        Ctrl(10)->mLevel = 0; // not patched
        Ctrl(10)->SetLevel(1000, 120);
        mCue->RtTick();
        QCOMPARE(Ctrl(eDimmer)->mLevel, INTENSITY(667));
        QCOMPARE(Ctrl(10)->mLevel, INTENSITY(334));
    }

    void colourFadeEndsOnTarget()
    {
        FixtureCtrl* cells = Ctrl(eCells);
        cells->SetColour(Qt::red, 0, true);
        // 200 ms is five steps. The call takes the first, so four remain and the colour is already
        // partly blue.
        cells->SetColour(Qt::blue, 200, true);
        QCOMPARE(cells->mColourTicks, 4);
        QVERIFY(cells->mColour.redF() < 1.0 && cells->mColour.blueF() > 0.0);
        for (int i = 0; i < 4; ++i)
            cells->Tick();
        QCOMPARE(cells->mColourTicks, 0);
        QCOMPARE(cells->mColour.rgb(), QColor(Qt::blue).rgb());
        // With true as the last argument the numbered cell attributes follow the main colour, so
        // the fade must bring them to the target too.
        QCOMPARE(cells->GetAttribValue(QStringLiteral("Blue 1")), WORD(65535));
        QCOMPARE(cells->GetAttribValue(QStringLiteral("Red 1")), WORD(0));
    }

    void positionFadeAndLimits()
    {
        FixtureCtrl* head = Ctrl(eHead);
        // The arguments are fade time, pan and tilt, the last two in percent; 150 is cut to 100.
        head->SetPosition(0, 0, 150);
        QCOMPARE(head->mPosition, QPointF(0, 100));
        // Three steps from (0, 100) to (60, 40) move pan by 20 and tilt by -20 each. The call
        // takes one, so two ticks finish the fade.
        head->SetPosition(120, 60, 40);
        for (int i = 0; i < 2; ++i)
            head->Tick();
        QVERIFY(qAbs(head->mPosition.x() - 60) < 0.001 && qAbs(head->mPosition.y() - 40) < 0.001);
        // 60 - 70 would be -10, so pan stops at 0.
        head->MovePosition(-70, 5);
        QCOMPARE(head->mPosition.x(), 0.0);
        // No pan or tilt: nothing moves.
        Ctrl(eDimmer)->SetPosition(0, 10, 10);
        QCOMPARE(Ctrl(eDimmer)->mPosition, QPointF(50, 50));
    }

    // --- DMX bytes --------------------------------------------------------

    void dmx_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("master");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("bytes");
        const QColor white(Qt::white);
        const QPointF centre(50, 50);
        QTest::newRow("dimmer full") << int(eDimmer) << 65535 << 65535 << white << centre << "" << 0 << Bytes({255});
        // Half master on a full level gives 32768, or 0x8000, whose high byte is 128.
        QTest::newRow("dimmer half master") << int(eDimmer) << 65535 << 32768 << white << centre << "" << 0
                                            << Bytes({128});
        QTest::newRow("dimmer master 0") << int(eDimmer) << 65535 << 0 << white << centre << "" << 0 << Bytes({0});
        // The bytes run in library order: intensity, red, green, blue, White, the three cell
        // colours, UNUSED. White keeps its home of 255 whatever colour is set.
        QTest::newRow("cells white") << int(eCells) << 65535 << 65535 << white << centre << "" << 0
                                     << Bytes({255, 255, 255, 255, 255, 255, 255, 255, 0});
        QTest::newRow("cells red, cells follow") << int(eCells) << 32768 << 65535 << QColor(Qt::red) << centre << ""
                                                 << 0 << Bytes({128, 255, 0, 0, 255, 255, 0, 0, 0});
        // Where there is an intensity channel, level and master act on that byte alone, so green
        // stays at 255 at master 0.
        QTest::newRow("cells at master 0") << int(eCells) << 65535 << 0 << QColor(Qt::green) << centre << "" << 0
                                           << Bytes({0, 0, 255, 0, 255, 0, 255, 0, 0});
        QTest::newRow("cmy white") << int(eCmy) << 65535 << 65535 << white << centre << "" << 0
                                   << Bytes({255, 0, 0, 0, 0});
        // Subtractive mixing inverts the colour: red 255, 0, 0 becomes cyan 0, magenta 255, yellow
        // 255.
        QTest::newRow("cmy red") << int(eCmy) << 65535 << 65535 << QColor(Qt::red) << centre << "" << 0
                                 << Bytes({255, 0, 255, 255, 0});
        // Centre is half of 65535 cut to 32767, or 0x7FFF, sent as 127 and 255. Zoom's home 4660
        // is 0x1234, sent as 18 and 52. Focus has home 0 but a minimum of 10, so 10 goes out.
        QTest::newRow("head centred, homes") << int(eHead) << 65535 << 65535 << white << centre << "" << 0
                                             << Bytes({255, 127, 255, 127, 255, 128, 18, 52, 10, 7});
        QTest::newRow("head pan 100, tilt 0") << int(eHead) << 65535 << 65535 << white << QPointF(100, 0) << ""
                                              << 0 << Bytes({255, 255, 255, 0, 0, 128, 18, 52, 10, 7});
        // 65535 would be byte 255, which the library's maximum for Focus cuts to 200.
        QTest::newRow("head focus above max") << int(eHead) << 65535 << 65535 << white << centre << "Focus" << 65535
                                              << Bytes({255, 127, 255, 127, 255, 128, 18, 52, 200, 7});
        // A 16-bit value splits into its coarse byte AB and fine byte CD, and a level of 0 does
        // not touch it.
        QTest::newRow("head zoom 16 bit") << int(eHead) << 0 << 65535 << white << centre << "Zoom" << 0xABCD
                                          << Bytes({0, 127, 255, 127, 255, 128, 0xAB, 0xCD, 10, 7});
        QTest::newRow("head master 0") << int(eHead) << 65535 << 0 << white << QPointF(100, 100) << "" << 0
                                       << Bytes({0, 255, 255, 255, 255, 128, 18, 52, 10, 7});
        // With no intensity channel the level has to dim the colours themselves, so white at 32768
        // sends 128 three times.
        QTest::newRow("led bar half level") << int(eLedBar) << 32768 << 65535 << white << centre << "" << 0
                                            << Bytes({128, 128, 128});
        QTest::newRow("led bar master 0") << int(eLedBar) << 65535 << 0 << white << centre << "" << 0
                                          << Bytes({0, 0, 0});
    }

    void dmx()
    {
        QFETCH(int, channel);
        QFETCH(int, level);
        QFETCH(int, master);
        QFETCH(QColor, colour);
        QFETCH(QPointF, position);
        QFETCH(QString, attribute);
        QFETCH(int, value);
        QFETCH(QByteArray, bytes);
        FixtureCtrl* ctrl = Ctrl(channel);
        // Fade times of 0 apply the values at once, so no ticks are needed before the bytes are
        // read.
        ctrl->SetLevel(INTENSITY(level), 0);
        ctrl->SetColour(colour, 0, true);
        ctrl->SetPosition(0, position.x(), position.y());
        if (!attribute.isEmpty())
            ctrl->SetAttribValue(attribute, WORD(value));
        // Puts the scene's master at the wanted value straight away, for the scene's GetDmx to
        // apply.
        mCue->StartFade(WORD(master), 0);
        T_FixtureDmx out;
        mCue->GetDmx(BYTE(channel), out);
        QCOMPARE(int(out.start), gPatchStore.GetStartDmx(BYTE(channel)));
        QCOMPARE(int(out.count), bytes.size());
        // Compared as hex text so that a mismatch prints readable bytes.
        QCOMPARE(out.data.toHex(' '), bytes.toHex(' '));
    }

    void unpatchedChannelGivesAnEmptySlice()
    {
        T_FixtureDmx out;
        // A count other than 0 beforehand shows that GetDmx resets it instead of leaving the
        // caller's value.
        out.count = 3;
        mCue->GetDmx(20, out);
        QCOMPARE(int(out.count), 0);
        // A patched channel that the cue does not use gives no bytes either.
        mCue->SetUsed(eDimmer, false);
        mCue->GetDmx(eDimmer, out);
        QCOMPARE(int(out.count), 0);
    }

    // --- Attribute state --------------------------------------------------

    void capabilities_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<bool>("position");
        QTest::addColumn<bool>("attributes");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("dimmer") << int(eDimmer) << false << false << false << QStringList();
        // The names leave out intensity, the main colours, pan, tilt and UNUSED.
        QTest::newRow("cells") << int(eCells) << true << false << true
                               << QStringList{"White", "Red 1", "Green 1", "Blue 1"};
        // Having names is not enough for HasAttributes: White makes it true for Cells, but Amber 1
        // alone does not for CMY, nor Colour Wheel for Wheel.
        QTest::newRow("cmy") << int(eCmy) << true << false << false << QStringList{"Amber 1"};
        QTest::newRow("head") << int(eHead) << false << true << true << QStringList{"Gobo", "Zoom", "Focus"};
        QTest::newRow("led bar") << int(eLedBar) << true << false << false << QStringList();
        QTest::newRow("wheel") << int(eWheel) << false << false << false << QStringList{"Colour Wheel"};
    }

    void capabilities()
    {
        QFETCH(int, channel);
        QFETCH(bool, colour);
        QFETCH(bool, position);
        QFETCH(bool, attributes);
        QFETCH(QStringList, names);
        QCOMPARE(mCue->HasColour(BYTE(channel)), colour);
        QCOMPARE(mCue->HasPosition(BYTE(channel)), position);
        QCOMPARE(mCue->HasAttributes(BYTE(channel)), attributes);
        QStringList got;
        const QList<T_Attribute> list = Ctrl(channel)->GetAttributes();
        for (const T_Attribute& attribute : list)
            got.append(attribute.name);
        QCOMPARE(got, names);
    }

    void attributeValuesAndSnapFlags()
    {
        FixtureCtrl* head = Ctrl(eHead);
        // An 8-bit home is spread over 16 bits by a factor of 257: 128 x 257 = 32896, and White's
        // 255 x 257 = 65535.
        QCOMPARE(head->GetAttribValue(QStringLiteral("Gobo")), WORD(32896)); // 8-bit home 128
        QCOMPARE(head->GetAttribValue(QStringLiteral("Zoom")), WORD(4660));  // 16-bit home kept
        QCOMPARE(Ctrl(eCells)->GetAttribValue(QStringLiteral("White")), WORD(65535));
        QCOMPARE(head->GetAttribValue(QStringLiteral("gobo")), WORD(0)); // exact names only
        QVERIFY(head->IsAttribSnap(QStringLiteral("Gobo")));
        head->SetAttribSnap(QStringLiteral("Gobo"), false);
        QVERIFY(!head->IsAttribSnap(QStringLiteral("Gobo")));
        QVERIFY(head->IsAttribSnap(QStringLiteral("Prism"))); // missing
        QVERIFY(!Ctrl(eCmy)->IsAttribSnap(QStringLiteral("Amber 1")));
        // A second write replaces the first, and an attribute with no mapped value reads as 0.
        head->SetMappedValue(QStringLiteral("Gobo"), 5);
        head->SetMappedValue(QStringLiteral("Gobo"), 6);
        QCOMPARE(head->GetMappedValue(QStringLiteral("Gobo")), WORD(6));
        QCOMPARE(head->GetMappedValue(QStringLiteral("Zoom")), WORD(0));
    }

    void colourNeedsTheCapability()
    {
        FixtureCtrl* dimmer = Ctrl(eDimmer);
        // A fixture without colour ignores SetColour, and its GetColour answers white even when
        // the field holds something else.
        dimmer->SetColour(Qt::red, 0, true);
        QCOMPARE(dimmer->mColour, QColor(Qt::white));
        dimmer->mColour = Qt::red; // as a load or a copy might leave it
        QCOMPARE(dimmer->GetColour(), QColor(Qt::white));
    }

    void coloursFromTheSlidersLeaveTheCells()
    {
        FixtureCtrl* cells = Ctrl(eCells);
        cells->SetColour(Qt::red, 0, true);
        // Keeps the present colour as the start colour and the cells' values as their mapped
        // values, here 65535 for Red 1.
        cells->SaveColourStart(true);
        QCOMPARE(cells->mStartColour, QColor(Qt::red));
        QCOMPARE(cells->GetMappedValue(QStringLiteral("Red 1")), WORD(65535));
        // With false only the main colour changes, so the cells stay red.
        cells->SetColour(Qt::blue, 0, false);
        QCOMPARE(cells->GetAttribValue(QStringLiteral("Red 1")), WORD(65535));
        QCOMPARE(cells->GetAttribValue(QStringLiteral("Blue 1")), WORD(0));
    }

    void copiesAndCopyValues()
    {
        FixtureCtrl* head = Ctrl(eHead);
        head->SetLevel(1234, 0);
        head->SetPosition(0, 10, 20);
        head->SetAttribValue(QStringLiteral("Gobo"), 99);
        head->SetFlash(true);
        // The copy takes level, position and attribute values and starts its position from the
        // copied one, but the flash is not carried over.
        FixtureCtrl copy(*head, mCue.data());
        QCOMPARE(copy.mLevel, INTENSITY(1234));
        QCOMPARE(copy.mPosition, QPointF(10, 20));
        QCOMPARE(copy.mStartPosition, QPointF(10, 20));
        QCOMPARE(copy.GetAttribValue(QStringLiteral("Gobo")), WORD(99));
        QVERIFY(!copy.mFlash);
        QVERIFY(copy.mHasPosition);

        FixtureCtrl* other = Ctrl(eDimmer + 20);
        other->mLevel = 0;
        // Leaves a ten-step fade under way, and the next line a mapped value, so that CopyValues
        // has both to drop.
        other->SetLevel(500, 400);
        other->SetMappedValue(QStringLiteral("x"), 1);
        other->CopyValues(*head);
        QCOMPARE(other->mLevel, INTENSITY(1234));
        QCOMPARE(other->mLevelTicks, 0);
        QVERIFY(other->mMappedValues.isEmpty());
        QVERIFY(!other->mFlash);
    }

    void flashGivesTheFlashLevel()
    {
        FixtureCtrl* dimmer = Ctrl(eDimmer);
        dimmer->SetLevel(100, 0);
        // The flash level belongs to the class and not to one scene, so it is set back to full at
        // the end.
        Scene::StoreFlashLevel(40000);
        // Flash replaces the output level only; the channel's own 100 comes back when it ends.
        dimmer->SetFlash(true);
        QCOMPARE(dimmer->GetOutputLevel(), INTENSITY(40000));
        dimmer->SetFlash(false);
        QCOMPARE(dimmer->GetOutputLevel(), INTENSITY(100));
        Scene::StoreFlashLevel(65535);
    }

    // --- Patch changes and the faders -------------------------------------

    void patchChangesRebuildTheAttributes()
    {
        // Installed before the unpatch so that both it and its undo are recorded. The cue's
        // control rebuilds each time too, yet only the live scene's two reports are expected.
        FakeMerger merger;
        MergerLink::Install(&merger);
        FixtureCtrl* cue = Ctrl(eHead);
        cue->SetLevel(1000, 4000);
        gPatchStore.Unpatch(QByteArray(1, char(eHead)));
        QVERIFY(cue->GetAttributes().isEmpty());
        QVERIFY(!cue->mPatched);
        QVERIFY(!mCue->HasPosition(eHead));
        // PatchAll leaves no undo step, so this takes back the unpatch and patches the head again.
        gUndoStack.undo();
        QVERIFY(cue->mPatched);
        QCOMPARE(cue->mLevelTicks, 0); // the repatch stopped the fade
        QCOMPARE(cue->GetAttributes().size(), 3);
        MergerLink::Install(nullptr);
        // Only the live scene's controls tell the merger.
        QCOMPARE(merger.updated, (QList<int>{eHead, eHead}));
    }

    void unknownFaderLeavesTheChannelDarkUntilItReports()
    {
        // A channel's fader sits two places above its channel number. Moving it to full and then
        // resetting shows that a forgotten reading does not reach the new live scene.
        gHwApi.OnFaderMove(2 + eDimmer, 4095);
        gHwApi.ResetFaders();
        Scene live(Scene::cLiveScene);
        live.InitChannels();
        FixtureCtrl* dimmer = live.GetFixture(eDimmer);
        QCOMPARE(dimmer->mLevel, INTENSITY(0));
        QCOMPARE(Dmx(dimmer), Bytes({0}));
        dimmer->UpdateLevel(0);
        QCOMPARE(dimmer->mLevel, INTENSITY(0));
        // Once the fader reports 4095, UpdateLevel scales it to the full level of 65535.
        gHwApi.OnFaderMove(2 + eDimmer, 4095);
        dimmer->UpdateLevel(0);
        QCOMPARE(dimmer->mLevel, INTENSITY(65535));
        // A cue's control goes dark on UpdateLevel whatever the fader says.
        Ctrl(eDimmer)->UpdateLevel(0);
        QCOMPARE(Ctrl(eDimmer)->mLevel, INTENSITY(0));
        gHwApi.ResetFaders();
    }

    // --- Show file --------------------------------------------------------

    void saveLoadRoundTrip()
    {
        const QString path = QDir::tempPath() + QStringLiteral("/show.kvt");
        // Keys left by an earlier run could upset the checks for absent keys.
        QFile::remove(path);
        Ctrl(eDimmer)->SetLevel(40000, 0);
        Ctrl(eCells)->SetColour(QColor(10, 20, 30), 0, true);
        Ctrl(eHead)->SetPosition(0, 12.5, 87.25);
        Ctrl(eHead)->SetAttribValue(QStringLiteral("Zoom"), 777);
        Ctrl(eHead)->SetAttribSnap(QStringLiteral("Gobo"), false);
        mCue->SetUsed(30, false);
        {
            // Leaving the inner block destroys the settings object, which makes QSettings write
            // the file before it is opened again.
            QSettings show(path, QSettings::IniFormat);
            SettingsShowWriter showWriter(show);
            mCue->Save(showWriter, QStringLiteral("Cue1"));
            GetLiveScene()->Save(showWriter, QStringLiteral("Live"));
        }
        QSettings show(path, QSettings::IniFormat);
        // Keys count channels from 1, so eDimmer, which is 0, is Channel1 and the unused channel
        // 30 is Channel31.
        QCOMPARE(show.value(QStringLiteral("Cue1/Channel1_Level")).toInt(), 40000);
        QCOMPARE(show.value(QStringLiteral("Cue1/Channel2_Colour")).toUInt(), QColor(10, 20, 30).rgb());
        QVERIFY(show.contains(QStringLiteral("Cue1/Channel4_attr_val_Zoom")));
        QVERIFY(!show.contains(QStringLiteral("Cue1/Channel31_Level")));
        // The live scene saves colour but no level, since its faders set that.
        QVERIFY(!show.contains(QStringLiteral("Live/Channel1_Level")));
        QVERIFY(show.contains(QStringLiteral("Live/Channel1_Colour")));

        Scene loaded(0);
        loaded.Load(show, QStringLiteral("Cue1"));
        QCOMPARE(loaded.GetFixture(eDimmer)->mLevel, INTENSITY(40000));
        QCOMPARE(loaded.GetFixture(eCells)->GetColour(), QColor(10, 20, 30));
        QCOMPARE(loaded.GetFixture(eHead)->mPosition, QPointF(12.5, 87.25));
        QCOMPARE(loaded.GetFixture(eHead)->GetAttribValue(QStringLiteral("Zoom")), WORD(777));
        QVERIFY(!loaded.GetFixture(eHead)->IsAttribSnap(QStringLiteral("Gobo")));
        QVERIFY(loaded.GetFixture(eHead)->IsAttribSnap(QStringLiteral("Focus")));
        QVERIFY(!loaded.IsUsed(30));
        // Equal bytes also cover what was not set by hand, such as the homes of Gobo and Focus.
        QCOMPARE(Dmx(loaded.GetFixture(eHead)), Dmx(Ctrl(eHead)));
    }

    void loadDefaultsAndUnusedChannels()
    {
        const QString path = QDir::tempPath() + QStringLiteral("/sparse.kvt");
        QFile::remove(path);
        {
            QSettings show(path, QSettings::IniFormat);
            // A level of 1 to 99 or a missing key makes a cue's channel unused, while 0 is a real
            // level and keeps it in use. CMY, which would be Channel3, gets no key here.
            show.setValue(QStringLiteral("Cue/Channel4_Level"), 65535);
            show.setValue(QStringLiteral("Cue/Channel1_Level"), 50);
            show.setValue(QStringLiteral("Cue/Channel2_Level"), 0);
        }
        QSettings show(path, QSettings::IniFormat);
        gHwApi.ResetFaders();
        Scene cue(0);
        cue.Load(show, QStringLiteral("Cue"));
        QVERIFY(!cue.IsUsed(eDimmer)); // 1..99
        QVERIFY(cue.IsUsed(eCells));
        QVERIFY(!cue.IsUsed(eCmy)); // no key
        FixtureCtrl* head = cue.GetFixture(eHead);
        // With only a level key in the file, colour falls back to white, position to the centre
        // and attributes to their library home.
        QCOMPARE(head->mColour, QColor(Qt::white));
        QCOMPARE(head->mPosition, QPointF(50, 50));
        QCOMPARE(head->GetAttribValue(QStringLiteral("Gobo")), WORD(32896));
        Scene live(Scene::cLiveScene);
        live.InitChannels();
        // In the live scene a missing key does not make CMY unused, and the head takes 0 from its
        // unknown fader, not the 65535 in the file.
        live.Load(show, QStringLiteral("Cue"));
        QVERIFY(live.IsUsed(eCmy));
        QCOMPARE(live.GetFixture(eHead)->mLevel, INTENSITY(0)); // unknown fader
    }
};

TESSRA_TEST_MAIN(FixtureCtrlTest)
#include "tst_fixturectrl.moc"
