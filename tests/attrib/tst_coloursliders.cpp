#include "AttribRig.h"
#include "FormGeometry.h"
#include "MemoryTestShows.h"
#include "TestMain.h"

#include <QSignalSpy>

using namespace AttribRig;

// The colour sliders page: its rows (mixing colours first, then colour
// levels and colour features), the colour its mixing sliders send and to
// which channels, the levels it sends as attributes, where its values come
// from, and an undo that moves a slider without sending anything.
class ColourSlidersTest : public AttribRigTest
{
    Q_OBJECT

    // Channels 1 and 2 beams (RGB and a colour wheel), 3 the CMY fixture,
    // 4 the Odd fixture, 5 the custom RGBW wash, 6 and 7 dimmers.
    static constexpr int cBeam1 = 0;
    static constexpr int cBeam2 = 1;
    static constexpr int cCmyCh = 2;
    static constexpr int cOddCh = 3;
    static constexpr int cWashCh = 4;
    static constexpr int cDimmer1 = 5;
    static constexpr int cDimmer2 = 6;

    ColourSlidersDlg* mPage = nullptr;

    static bool OpenPage() { return ColourRig::Open(eColourSlidersPage); }

    // The live colour of a channel, and the output's after a few ticks.
    void SetColour(int ch, const QColor& colour)
    {
        Live()->GetFixture(BYTE(ch))->SetColour(colour, 0, true);
        QVERIFY(mRig->Tick(3));
    }

    static QColor SentColour(const QSignalSpy& spy, int i) { return spy.at(i).at(0).value<QColor>(); }
    static int SentOp(const QSignalSpy& spy, int i) { return spy.at(i).at(1).value<int>(); }
    static int SentFan(const QSignalSpy& spy, int i) { return spy.at(i).at(2).value<int>(); }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        StartAttribRig();
        mPage = qobject_cast<ColourSlidersDlg*>(gGuiNavigator.GetPage(eColourSlidersPage));
        QVERIFY(mPage);
    }

    void cleanupTestCase() { StopRig(); }

    void init()
    {
        ColourRig::GoHome();
        mRig->Reset();
        gSelection.SetMode(Selection::eModePatched);
        QVERIFY(Patch(cBeam1, cBeam, cBeamFootprint, 0));
        QVERIFY(Patch(cBeam2, cBeam, cBeamFootprint, 20));
        QVERIFY(Patch(cCmyCh, cCmy, cCmyFootprint, 40));
        QVERIFY(Patch(cOddCh, cOdd, cOddFootprint, 50));
        QVERIFY(ColourRig::PatchWash(cWashCh, 60));
        QVERIFY(mRig->Patch(cDimmer1, EngineRig::eDimmer, 70));
        QVERIFY(mRig->Patch(cDimmer2, EngineRig::eDimmer, 71));
        gUndoStack.clear();
        Select({cBeam1});
    }

    // No colour attribute anywhere: the page stays closed without a word.
    void refusedWithoutColour()
    {
        ColourRig::GoHome();
        mRig->Reset();
        QVERIFY(mRig->Patch(cDimmer1, EngineRig::eDimmer, 0));
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eYes);
        QVERIFY(!OpenPage());
        QVERIFY(answers.Asked().isEmpty());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
    }

    void rows_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("RGB and a colour wheel") << cBeam1 << QStringList{"Red", "Green", "Blue", "Colour Wheel"};
        QTest::newRow("CMY, its wheel after the colours")
            << cCmyCh << QStringList{"Cyan", "Magenta", "Yellow", "Colour Wheel"};
        QTest::newRow("RED is a colour name") << cOddCh << QStringList{"Red", "Green", "Blue", "RED"};
        QTest::newRow("RGBW") << cWashCh << QStringList{"Red", "Green", "Blue", "White"};
    }

    void rows()
    {
        QFETCH(int, channel);
        QFETCH(QStringList, names);
        Select({channel});
        QVERIFY(OpenPage());
        QCOMPARE(RowNames(mPage), names);
        // Colours have no snap control; the wheel has.
        QVERIFY(!SnapButton(mPage, names.first()));
        QCOMPARE(bool(SnapButton(mPage, "Colour Wheel")), names.contains(QStringLiteral("Colour Wheel")));
        QCOMPARE(SpaceBelow(mPage), 60 + 20);
        FormGeometry::Verify(mPage, QRect(0, 0, 800, 480));
    }

    // The rows start at the colour the channel has; components of a colour
    // without limits count up to 255.
    void startValues_data()
    {
        QTest::addColumn<int>("channel");
        QTest::newRow("library RGB") << cBeam1;
        QTest::newRow("custom RGB") << cWashCh;
        QTest::newRow("RGB without limits") << cOddCh;
    }

    void startValues()
    {
        QFETCH(int, channel);
        SetColour(channel, QColor(200, 100, 50));
        Select({channel});
        QVERIFY(OpenPage());
        QCOMPARE(Slider(mPage, "Red")->maximum(), 255);
        QCOMPARE(Slider(mPage, "Red")->value(), 200);
        QCOMPARE(Slider(mPage, "Green")->value(), 100);
        QCOMPARE(Slider(mPage, "Blue")->value(), 50);
        QCOMPARE(ValueLabel(mPage, "Green")->text(), QStringLiteral("100"));
    }

    // Red at 128 of 255: red 128/255, green and blue of the first selected
    // channel's output colour; the press sends that colour unchanged. Fan Off.
    void redSlider()
    {
        SetColour(cBeam1, QColor(10, 60, 200));
        const QColor output = Output()->GetColour(cBeam1);
        QVERIFY(OpenPage());
        QSignalSpy spy(mPage, &ColourSlidersDlg::ColourChanged);
        DragTo(Slider(mPage, "Red"), 10, 128);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(SentOp(spy, 0), int(eModifyPress));
        QCOMPARE(SentColour(spy, 0), output);
        QCOMPARE(SentOp(spy, 2), int(eModifyRelease));
        const QColor sent = SentColour(spy, 2);
        QCOMPARE(sent.red(), 128);
        QCOMPARE(sent.green(), output.green());
        QCOMPARE(sent.blue(), output.blue());
        QCOMPARE(SentFan(spy, 2), int(eFanOff));
        QCOMPARE(Live()->GetColour(cBeam1).rgb(), sent.rgb());
        QCOMPARE(gUndoStack.count(), 1);
        QVERIFY(gUndoStack.text(0).startsWith(QStringLiteral("Colour change: channel")));
    }

    // Cyan keeps magenta, yellow and black.
    void cyanSlider()
    {
        SetColour(cCmyCh, QColor::fromCmyk(40, 80, 120, 30));
        const QColor output = Output()->GetColour(cCmyCh).toCmyk();
        Select({cCmyCh});
        QVERIFY(OpenPage());
        QSignalSpy spy(mPage, &ColourSlidersDlg::ColourChanged);
        DragTo(Slider(mPage, "Cyan"), Slider(mPage, "Cyan")->value(), 200);
        const QColor sent = SentColour(spy, spy.count() - 1).toCmyk();
        QCOMPARE(sent.cyan(), 200);
        QCOMPARE(sent.magenta(), output.magenta());
        QCOMPARE(sent.yellow(), output.yellow());
        QCOMPARE(sent.black(), output.black());
    }

    // A press of a mixing slider gives every selected channel the first
    // one's colour at once.
    void pressTakesFirstColour()
    {
        SetColour(cBeam1, QColor(250, 20, 20));
        SetColour(cBeam2, QColor(20, 20, 250));
        Select({cBeam1, cBeam2});
        QVERIFY(OpenPage());
        QSlider* green = Slider(mPage, "Green");
        mTouch->Press(green, PointFor(green, green->value()));
        QCOMPARE(Live()->GetColour(cBeam2).rgb(), Output()->GetColour(cBeam1).rgb());
        mTouch->Release(green, PointFor(green, green->value()));
    }

    // "RED" is a colour level, not mixed; "White" at 100 of 255 sends 100 x 256.
    void levels_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("name");
        QTest::newRow("RED") << cOddCh << "RED";
        QTest::newRow("White") << cWashCh << "White";
    }

    void levels()
    {
        QFETCH(int, channel);
        QFETCH(QString, name);
        Select({channel});
        QVERIFY(OpenPage());
        QSignalSpy colours(mPage, &ColourSlidersDlg::ColourChanged);
        QSignalSpy attributes(mPage, &AttribPageBase::AttribChange);
        DragTo(Slider(mPage, name), 0, 100);
        QCOMPARE(colours.count(), 0);
        QCOMPARE(attributes.count(), 3);
        QCOMPARE(attributes.at(2).at(0).toString(), name);
        QCOMPARE(attributes.at(2).at(1).toByteArray(), QByteArray(1, char(channel)));
        QCOMPARE(gUndoStack.count(), 1);
        if (name == QLatin1String("White"))
            QCOMPARE(Live()->GetAttribute(BYTE(channel), name), WORD(100 * 256));
    }

    // Undoing an attribute edit moves its slider and sends nothing.
    void undoMovesSlider()
    {
        Live()->GetFixture(cWashCh)->SetAttribValue(QStringLiteral("White"), WORD(30 * 256));
        Select({cWashCh});
        QVERIFY(OpenPage());
        QSlider* white = Slider(mPage, "White");
        QCOMPARE(white->value(), 30);
        DragTo(white, 30, 100);
        QSignalSpy colours(mPage, &ColourSlidersDlg::ColourChanged);
        QSignalSpy attributes(mPage, &AttribPageBase::AttribChange);
        QSignalSpy moved(white, &QSlider::sliderMoved);
        gUndoStack.undo();
        QCOMPARE(white->value(), 30);
        QCOMPARE(ValueLabel(mPage, "White")->text(), QStringLiteral("30"));
        QCOMPARE(Live()->GetAttribute(cWashCh, QStringLiteral("White")), WORD(30 * 256));
        QCOMPARE(colours.count() + attributes.count() + moved.count(), 0);
        gUndoStack.redo();
        QCOMPARE(white->value(), 100);
    }

    // Where the rows' values come from: the live scene while the first
    // channel gives no light there, the output otherwise.
    void sourceScene()
    {
        using namespace MemoryTestShows;
        const int ch = cWashCh + 1;
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{ch, 65535}}) +
                               QStringLiteral("Channel%1_attr_val_White=%2\n").arg(ch).arg(150 * 256)));
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        Live()->GetFixture(cWashCh)->SetAttribValue(QStringLiteral("White"), WORD(50 * 256));
        QVERIFY(mRig->Tick(3));
        QCOMPARE(Output()->GetAttribute(cWashCh, QStringLiteral("White")), WORD(150 * 256));
        Select({cWashCh});
        QVERIFY(OpenPage());
        QCOMPARE(Slider(mPage, "White")->value(), 50);

        ColourRig::GoHome();
        mRig->MoveFader(EngineRig::LiveMasterFader(), 65535);
        mRig->MoveFader(EngineRig::LiveFader(cWashCh), 65535);
        QVERIFY(mRig->Tick(3));
        QVERIFY(Live()->GetOutputLevel(cWashCh, true) != 0);
        QCOMPARE(Output()->GetAttribute(cWashCh, QStringLiteral("White")), WORD(150 * 256));
        QVERIFY(OpenPage());
        QCOMPARE(Slider(mPage, "White")->value(), 150);
    }

    // Only colour fixtures stay selected.
    void selectionReduced()
    {
        Select({cDimmer1, cDimmer2, cWashCh});
        QVERIFY(OpenPage());
        QCOMPARE(Selected(), QByteArray(1, char(cWashCh)));
        QCOMPARE(RowNames(mPage), (QStringList{"Red", "Green", "Blue", "White"}));
    }

    void noRows_data()
    {
        QTest::addColumn<QByteArray>("selection");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing selected") << QByteArray() << "Please select one or more colour fixtures.";
        QTest::newRow("nothing shared") << QByteArray("\x02\x04", 2)
                                        << "You have selected fixtures with no common colour attributes.\n"
                                           "Please remove some fixtures from selection.";
    }

    void noRows()
    {
        QFETCH(QByteArray, selection);
        QFETCH(QString, text);
        gSelection.SetSelection(selection);
        QVERIFY(OpenPage());
        QVERIFY(RowNames(mPage).isEmpty());
        QCOMPARE(Child<QLabel>(mPage, "lblInfo")->text(), text);
    }

    // The page is named after the form it shares.
    void objectName() { QCOMPARE(mPage->objectName(), QStringLiteral("AttribDlg")); }
};

TESSRA_TEST_MAIN(ColourSlidersTest)
#include "tst_coloursliders.moc"
