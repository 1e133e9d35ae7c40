#include "AttribRig.h"
#include "AttribRows.h"
#include "FormGeometry.h"
#include "ManualTimer.h"
#include "MemoryTestShows.h"
#include "SliderHandle.h"
#include "TestMain.h"

#include <QSignalSpy>

using namespace AttribRig;

// The attribute page over the live scene: which fixtures and attributes it
// offers, its row pages, what its sliders, steps and snap buttons send, the
// one rule by which a row shows and sends an 8-bit or a 16-bit value, and
// that its edits are what the console outputs.
class AttribPageTest : public AttribRigTest
{
    Q_OBJECT

    // Channels 1 and 2 beams, 3 the spot, 4 the custom mover, 5 the Odd
    // fixture, 6 a par, 7 a dimmer, 8 the converted model.
    static constexpr int cBeam1 = 0;
    static constexpr int cBeam2 = 1;
    static constexpr int cSpot = 2;
    static constexpr int cMoverCh = 3;
    static constexpr int cOddCh = 4;
    static constexpr int cPar = 5;
    static constexpr int cDimmer = 6;
    static constexpr int cConverted = 7;

    AttribDlg* mPage = nullptr;

    QLabel* Info() const { return Child<QLabel>(mPage, "lblInfo"); }
    QPushButton* Prev() const { return Child<QPushButton>(mPage, "btnPrev"); }
    QPushButton* Next() const { return Child<QPushButton>(mPage, "btnNext"); }

    bool OpenPage()
    {
        return ColourRig::Open(eAttribPage);
    }

    void PatchAll()
    {
        QVERIFY(Patch(cBeam1, cBeam, cBeamFootprint, 0));
        QVERIFY(Patch(cBeam2, cBeam, cBeamFootprint, 20));
        QVERIFY(mRig->Patch(cSpot, EngineRig::eSpot, 40));
        QVERIFY(Patch(cMoverCh, cMover, cMoverFootprint, 50));
        QVERIFY(Patch(cOddCh, cOdd, cOddFootprint, 60));
        QVERIFY(mRig->Patch(cPar, EngineRig::eRgbPar, 70));
        QVERIFY(mRig->Patch(cDimmer, EngineRig::eDimmer, 80));
        const int footprint = FixtureLibrary::GetFootprint(cConvertedId);
        if (footprint > 0)
            QVERIFY(gPatchStore.AddPatch({PatchRig::Item(cConverted, ConvertedModel(), 100, 100 + footprint - 1,
                                                     ConvertedMake())},
                                     false));
        gUndoStack.clear();
    }

    static QString ConvertedMake() { return ConvertedField(1); }
    static QString ConvertedModel() { return ConvertedField(2); }
    static QString ConvertedField(int column)
    {
        const QString row =
            FixtureFiles::Query(PatchRig::MainLibraryPath(), QStringLiteral("SELECT * FROM fixtures WHERE id = 40;"));
        return row.trimmed().section(QLatin1Char('|'), column, column);
    }

    // The converted model's first 16-bit attribute that the page lists.
    static T_Attribute ConvertedAttribute()
    {
        QList<T_Attribute> attributes;
        FixtureLibrary::GetAttributes(cConvertedId, attributes);
        for (const T_Attribute& attribute : attributes) {
            if (attribute.fine_chan != -1 && !FixtureLibrary::IsColourName(attribute.name) &&
                !FixtureLibrary::IsIntensityName(attribute.name) && attribute.name.toUpper() != QLatin1String("PAN") &&
                attribute.name.toUpper() != QLatin1String("TILT"))
                return attribute;
        }
        return T_Attribute();
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        StartAttribRig();
        mPage = qobject_cast<AttribDlg*>(gGuiNavigator.GetPage(eAttribPage));
        QVERIFY(mPage);
    }

    void cleanupTestCase() { StopRig(); }

    void init()
    {
        ColourRig::GoHome();
        mRig->Reset();
        gSelection.SetMode(Selection::eModePatched);
        PatchAll();
        Select({cBeam1});
    }

    void refusedWithoutAttributes()
    {
        ColourRig::GoHome();
        mRig->Reset();
        QVERIFY(mRig->Patch(cPar, EngineRig::eRgbPar, 0));
        QVERIFY(mRig->Patch(cDimmer, EngineRig::eDimmer, 10));
        QVERIFY(ColourRig::PatchWash(cBeam1, 20));
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eYes);
        QVERIFY(!OpenPage());
        QCOMPARE(answers.Asked(), QStringList{"Attributes"});
        QCOMPARE(gGuiNavigator.GetPage(eMsgBoxPage)->findChild<QLabel*>(QStringLiteral("lblText"))->text(),
                 QStringLiteral("No suitable fixtures found."));
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
    }

    // One beam: every attribute but intensity, position, colours and the
    // colour wheel, five to a page.
    void rowPages()
    {
        QVERIFY(OpenPage());
        QCOMPARE(RowNames(mPage), cBeamAttributes.mid(0, 5));
        QVERIFY(!Info()->isVisible());
        QCOMPARE(SpaceBelow(mPage), 20);
        QVERIFY(!Prev()->isEnabled());
        QVERIFY(Next()->isEnabled());
        FormGeometry::Verify(mPage, QRect(0, 0, 800, 480));

        SoftKey(2);
        QCOMPARE(mPage->FirstRow(), 5);
        QCOMPARE(RowNames(mPage), cBeamAttributes.mid(5));
        QCOMPARE(SpaceBelow(mPage), 3 * 60 + 20);
        QVERIFY(Prev()->isEnabled());
        QVERIFY(!Next()->isEnabled());
        FormGeometry::Verify(mPage, QRect(0, 0, 800, 480));
        // Nothing further.
        Next()->click();
        QCOMPARE(mPage->FirstRow(), 5);
        // The middle soft key does nothing.
        SoftKey(1);
        QCOMPARE(mPage->FirstRow(), 5);

        SoftKey(0);
        QCOMPARE(RowNames(mPage), cBeamAttributes.mid(0, 5));
        QVERIFY(!Prev()->isEnabled());
    }

    // Every row's slider takes a finger: its strip and its handle are a
    // finger high, as the rows are built when the page is already up.
    void slidersForAFinger()
    {
        QVERIFY(OpenPage());
        for (const QString& name : cBeamAttributes.mid(0, 5)) {
            QSlider* slider = Slider(mPage, name);
            QVERIFY2(slider && slider->height() >= VexaDlgBase::cFingerSize, qPrintable(name));
            QVERIFY2(SliderHandle(slider).height() >= VexaDlgBase::cFingerSize, qPrintable(name));
        }
    }

    // Two types: the names both have, with the first selected channel's values.
    void sharedAttributes_data()
    {
        QTest::addColumn<QByteArray>("selection");
        QTest::addColumn<int>("gobo");
        QTest::newRow("beam first") << QByteArray("\x00\x02", 2) << 100;
        QTest::newRow("spot first") << QByteArray("\x02\x00", 2) << 50;
    }

    void sharedAttributes()
    {
        QFETCH(QByteArray, selection);
        QFETCH(int, gobo);
        Live()->GetFixture(cBeam1)->SetAttribValue(QStringLiteral("Gobo"), WORD(100 * 256));
        Live()->GetFixture(cSpot)->SetAttribValue(QStringLiteral("Gobo"), WORD(50 * 256));
        gSelection.SetSelection(selection);
        QVERIFY(OpenPage());
        QCOMPARE(RowNames(mPage), QStringList{"Gobo"});
        QCOMPARE(Slider(mPage, "Gobo")->value(), gobo);
        QCOMPARE(ValueLabel(mPage, "Gobo")->text(), QString::number(gobo));
        QVERIFY(!Next()->isEnabled());
        QCOMPARE(SpaceBelow(mPage), 4 * 60 + 20);
    }

    void noRows_data()
    {
        QTest::addColumn<QByteArray>("selection");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing selected")
            << QByteArray()
            << "Please select one or more fixtures with attributes other than intensity, colour, or position";
        QTest::newRow("nothing shared")
            << QByteArray("\x02\x03", 2)
            << "You have selected fixtures with no common attributes. Please de-select one or more fixtures";
    }

    void noRows()
    {
        QFETCH(QByteArray, selection);
        QFETCH(QString, text);
        gSelection.SetSelection(selection);
        QVERIFY(OpenPage());
        QVERIFY(RowNames(mPage).isEmpty());
        QVERIFY(Info()->isVisible());
        QCOMPARE(Info()->text(), text);
        FormGeometry::Verify(mPage, QRect(0, 0, 800, 480));
    }

    // Channels without attributes leave the selection.
    void selectionReduced()
    {
        Select({cPar, cDimmer, cBeam2});
        QVERIFY(OpenPage());
        QCOMPARE(Selected(), QByteArray(1, char(cBeam2)));
        QCOMPARE(RowNames(mPage), cBeamAttributes.mid(0, 5));
    }

    // What a row shows and sends, by its slider's upper limit: below 256 the
    // coarse byte of a 16-bit scene value, otherwise the value itself.
    void oneRule_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("stored"); // -1: the home value
        QTest::addColumn<int>("highest");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("target"); // -1: one plus step
        QTest::addColumn<int>("sent");
        QTest::newRow("limit 255 at 200") << cBeam1 << "Gobo" << -1 << 255 << 0 << 200 << 200 * 256;
        QTest::newRow("limit 1000 at 200") << cBeam1 << "Zoom" << -1 << 1000 << 0 << 200 << 200;
        QTest::newRow("200 x 256 without fine") << cBeam1 << "Gobo" << 200 * 256 << 255 << 200 << -1 << 201 * 256;
        QTest::newRow("custom 16-bit, no limits") << cMoverCh << "Focus" << -1 << 255 << 128 << 100 << 100 * 256;
        QTest::newRow("16-bit capped by the converter")
            << cOddCh << "Shutter" << 1000 << 199 * 256 + 255 << 1000 << -1 << 1001;
    }

    void oneRule()
    {
        QFETCH(int, channel);
        QFETCH(QString, name);
        QFETCH(int, stored);
        QFETCH(int, highest);
        QFETCH(int, shown);
        QFETCH(int, target);
        QFETCH(int, sent);
        if (stored >= 0)
            Live()->GetFixture(BYTE(channel))->SetAttribValue(name, WORD(stored));
        Select({channel});
        QVERIFY(OpenPage());
        QSlider* slider = Slider(mPage, name);
        QVERIFY(slider);
        QCOMPARE(slider->maximum(), highest);
        QCOMPARE(slider->value(), shown);
        QCOMPARE(ValueLabel(mPage, name)->text(), QString::number(shown));

        if (target < 0)
            Plus(mPage, name)->click();
        else
            DragTo(slider, shown, target);
        QCOMPARE(int(Live()->GetAttribute(BYTE(channel), name)), sent);
        QCOMPARE(gUndoStack.count(), 1);
        const int now = target < 0 ? shown + 1 : target;
        QCOMPARE(ValueLabel(mPage, name)->text(), QString::number(now));
        // Shown again as sent.
        ColourRig::GoHome();
        QVERIFY(OpenPage());
        QCOMPARE(Slider(mPage, name)->value(), now);
    }

    // A model of the generated library: its 16-bit attribute shows and sends
    // one value.
    void convertedModel()
    {
        if (FixtureLibrary::GetFootprint(cConvertedId) <= 0)
            QSKIP("the generated fixture library is not built");
        const T_Attribute attribute = ConvertedAttribute();
        QVERIFY2(!attribute.name.isEmpty(), "the generated library has no model with a 16-bit attribute");
        Select({cConverted});
        QVERIFY(OpenPage());
        while (!Slider(mPage, attribute.name) && Next()->isEnabled())
            Next()->click();
        QSlider* slider = Slider(mPage, attribute.name);
        QVERIFY(slider);
        const int highest = AttribRows::Highest(attribute);
        const bool eightBit = highest < 256;
        QCOMPARE(slider->maximum(), highest);
        const WORD stored = Live()->GetAttribute(cConverted, attribute.name);
        QCOMPARE(slider->value(), qMin(highest, eightBit ? stored / 256 : int(stored)));
        const int target = qMin(highest, 100);
        DragTo(slider, slider->value(), target);
        QCOMPARE(int(Live()->GetAttribute(cConverted, attribute.name)), eightBit ? target * 256 : target);
        QCOMPARE(ValueLabel(mPage, attribute.name)->text(), QString::number(target));
    }

    // A minus press at the lower limit still makes its one (empty) step.
    void minusAtLowerLimit()
    {
        QVERIFY(OpenPage());
        QSignalSpy changes(mPage, &AttribPageBase::AttribChange);
        Minus(mPage, "Gobo")->click();
        QCOMPARE(Slider(mPage, "Gobo")->value(), 0);
        QCOMPARE(changes.count(), 2); // press and release
        QCOMPARE(changes.at(0).at(0).toString(), QStringLiteral("Gobo"));
        QCOMPARE(changes.at(0).at(1).toByteArray(), QByteArray(1, char(cBeam1)));
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(Live()->GetAttribute(cBeam1, QStringLiteral("Gobo")), WORD(0));
        // A plus step and back: two more steps, and the value follows.
        Plus(mPage, "Gobo")->click();
        QCOMPARE(Live()->GetAttribute(cBeam1, QStringLiteral("Gobo")), WORD(256));
        Minus(mPage, "Gobo")->click();
        QCOMPARE(Live()->GetAttribute(cBeam1, QStringLiteral("Gobo")), WORD(0));
        QCOMPARE(gUndoStack.count(), 3);
    }

    void snapToggling()
    {
        Select({cBeam1, cBeam2});
        QVERIFY(OpenPage());
        QPushButton* button = SnapButton(mPage, "Prism");
        QVERIFY(button);
        // The library's attributes snap.
        QCOMPARE(SnapLabel(mPage, "Prism")->text(), QStringLiteral("(snap)"));
        QCOMPARE(button->text(), QStringLiteral("Set to\nFade"));
        QSignalSpy changes(mPage, &AttribPageBase::AttribChange);
        button->click();
        QCOMPARE(SnapLabel(mPage, "Prism")->text(), QStringLiteral("(fade)"));
        QCOMPARE(button->text(), QStringLiteral("Set to\nSnap"));
        QVERIFY(!Live()->IsAttributeSnap(cBeam1, QStringLiteral("Prism")));
        QVERIFY(!Live()->IsAttributeSnap(cBeam2, QStringLiteral("Prism")));
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Prism snap/fade change: channels 1, 2, "));
        QCOMPARE(changes.count(), 1);
        button->click();
        QCOMPARE(SnapLabel(mPage, "Prism")->text(), QStringLiteral("(snap)"));
        QCOMPARE(button->text(), QStringLiteral("Set to\nFade"));
        QVERIFY(Live()->IsAttributeSnap(cBeam1, QStringLiteral("Prism")));
        QCOMPARE(gUndoStack.count(), 2);
        // The page remembers the flag across a page step.
        button->click();
        Next()->click();
        Prev()->click();
        QCOMPARE(SnapLabel(mPage, "Prism")->text(), QStringLiteral("(fade)"));
    }

    // After a double UNDO the rows show what the scene holds.
    void doubleUndo()
    {
        QVERIFY(OpenPage());
        Plus(mPage, "Gobo")->click();
        Plus(mPage, "Gobo")->click();
        gUndoStack.undo();
        emit gGuiNavigator.UndoDblClick();
        QCOMPARE(Slider(mPage, "Gobo")->value(), 1);
        QCOMPARE(Live()->GetAttribute(cBeam1, QStringLiteral("Gobo")), WORD(256));
    }

    // Three "+" touches on the Gobo row, then UNDO pressed twice: the row
    // shows the two steps the output holds, and the next "+" makes three.
    // An undo from elsewhere (the undo history) and its redo move the row
    // too.
    void rowsFollowTheSceneAfterAnUndo()
    {
        auto* dblPress = new ManualTimer(GuiNavigator::cDoublePressMs);
        gGuiNavigator.SetDoublePressTimer(dblPress); // the page manager owns it
        gGuiNavigator.SetUndoStack(&gUndoStack);
        QVERIFY(OpenPage());
        const auto tapPlus = [this] {
            QPushButton* plus = Plus(mPage, "Gobo");
            const QPoint centre = plus->rect().center();
            mTouch->Press(plus, centre);
            mTouch->Release(plus, centre);
        };
        const auto shows = [this](int steps) {
            return Slider(mPage, "Gobo")->value() == steps &&
                   ValueLabel(mPage, "Gobo")->text() == QString::number(steps);
        };
        for (int i = 0; i < 3; ++i)
            tapPlus();
        QCOMPARE(Live()->GetAttribute(cBeam1, QStringLiteral("Gobo")), WORD(3 * 256));
        QVERIFY(shows(3));
        gGuiNavigator.OnUndo();
        gGuiNavigator.OnUndo();
        QCOMPARE(Live()->GetAttribute(cBeam1, QStringLiteral("Gobo")), WORD(2 * 256));
        QVERIFY(shows(2));
        tapPlus();
        QCOMPARE(Live()->GetAttribute(cBeam1, QStringLiteral("Gobo")), WORD(3 * 256));
        QVERIFY(shows(3));
        gUndoStack.undo();
        QVERIFY(shows(2));
        gUndoStack.redo();
        QVERIFY(shows(3));
        QVERIFY(!dblPress->IsActive());
    }

    // A playback owns the gobo of a beam; an edit on the page makes the live
    // scene its owner, so the console outputs the page's value.
    void liveSceneBecomesOwner()
    {
        using namespace MemoryTestShows;
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{1, 65535}}) +
                               QStringLiteral("Channel1_attr_val_Gobo=%1\n").arg(50 * 256)));
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        // The live scene's values show where its own channel is lit.
        mRig->MoveFader(EngineRig::LiveMasterFader(), 65535);
        mRig->MoveFader(EngineRig::LiveFader(cBeam1), 65535);
        QVERIFY(mRig->Tick(3));
        QCOMPARE(Output()->GetAttribute(cBeam1, QStringLiteral("Gobo")), WORD(50 * 256));
        QVERIFY(gMerger.AttributeStack(cBeam1, QStringLiteral("Gobo")).constLast() != Live());
        Select({cBeam1});
        QVERIFY(OpenPage());
        DragTo(Slider(mPage, "Gobo"), 0, 200);
        QVERIFY(mRig->Tick(3));
        QCOMPARE(gMerger.AttributeStack(cBeam1, QStringLiteral("Gobo")), QVector<Scene*>{Live()});
        QCOMPARE(Output()->GetAttribute(cBeam1, QStringLiteral("Gobo")), WORD(200 * 256));
        QCOMPARE(quint8(mRig->Frame().at(9)), quint8(200));
        // Hidden, the page keeps no rows and no list.
        ColourRig::GoHome();
        QCOMPARE(mPage->List().size(), 0);
        QVERIFY(RowNames(mPage).isEmpty());
    }

    // A page step while a slider is held: the slider's release commits the
    // drag before its row goes.
    void pageStepMidDrag()
    {
        QVERIFY(OpenPage());
        QSlider* slider = Slider(mPage, "Gobo");
        mTouch->Press(slider, PointFor(slider, 10));
        mTouch->Move(slider, PointFor(slider, 30));
        SoftKey(2);
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(Live()->GetAttribute(cBeam1, QStringLiteral("Gobo")), WORD(30 * 256));
        QCOMPARE(RowNames(mPage), cBeamAttributes.mid(5));
    }
};

TESSRA_TEST_MAIN(AttribPageTest)
#include "tst_attribpage.moc"
