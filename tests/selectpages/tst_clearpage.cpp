#include "ClearDlg.h"
#include "EffectParams.h"
#include "PagesRig.h"
#include "TestMain.h"

#include <QPushButton>

// The clear page: each button one undo step on the live scene, enabled only
// while it has something to act on.
class ClearPageTest : public PagesRig
{
    Q_OBJECT

    QPushButton* Button(const char* name) const { return On<QPushButton>(eClearPage, name); }

    static T_AnimateParams Animation(int type, const QByteArray& channels)
    {
        T_AnimateParams params;
        params.Type = type;
        params.Speed = 60;
        params.channels = channels;
        return params;
    }

    static T_ShapeParams Ellipse(const QByteArray& channels)
    {
        T_ShapeParams params;
        params.Speed = 4000;
        params.ExtX = params.ExtY = 10;
        params.channels = channels;
        return params;
    }

private slots:
    void init()
    {
        ResetRig();
        // Spots on 1-3, a dimmer on 4.
        PatchChannels(Channels({1, 2, 3}), EngineRig::eSpot);
        PatchChannels(Channels({4}), EngineRig::eDimmer);
    }

    // Two intensity animations and a colour one: I and C can delete, P not;
    // I deletes both intensity animations in one step and leaves the colour
    // one running.
    void deleteAnimationsOfOneType()
    {
        Scene* live = GetLiveScene();
        live->AddAnimation(Animation(T_AnimateParams::eIntensity, Channels({1, 2})));
        live->AddAnimation(Animation(T_AnimateParams::eColour, Channels({1, 3})));
        live->AddAnimation(Animation(T_AnimateParams::eIntensity, Channels({2, 3})));
        const int steps = gUndoStack.count();
        Open(eClearPage);
        QVERIFY(Button("btnAnimI")->isEnabled());
        QVERIFY(Button("btnAnimC")->isEnabled());
        QVERIFY(!Button("btnAnimP")->isEnabled());
        Tap(Button("btnAnimI"));
        QCOMPARE(gUndoStack.count(), steps + 1);
        QCOMPARE(gUndoStack.text(steps), QStringLiteral("Delete intensity animations"));
        QCOMPARE(gUndoStack.command(steps)->childCount(), 2);
        QCOMPARE(live->AnimationCount(), 1);
        QVariant params;
        live->GetAnimationInfo(0, 2, params);
        QCOMPARE(params.value<T_AnimateParams>().Type, int(T_AnimateParams::eColour));
        QVERIFY(!Button("btnAnimI")->isEnabled());
        QVERIFY(Button("btnAnimC")->isEnabled());
        gUndoStack.undo();
        QCOMPARE(live->AnimationCount(), 3);
    }

    // Shapes go in one step; the button then has nothing left to act on.
    void deleteShapes()
    {
        Scene* live = GetLiveScene();
        Open(eClearPage);
        QVERIFY(!Button("btnShapes")->isEnabled());
        live->AddShape(Ellipse(Channels({1, 2})));
        live->AddShape(Ellipse(Channels({3})));
        Reopen();
        QVERIFY(Button("btnShapes")->isEnabled());
        const int steps = gUndoStack.count();
        Tap(Button("btnShapes"));
        QCOMPARE(gUndoStack.count(), steps + 1);
        QCOMPARE(gUndoStack.text(steps), QStringLiteral("Delete shapes"));
        QCOMPARE(gUndoStack.command(steps)->childCount(), 2);
        QCOMPARE(live->ShapeCount(), 0);
        QVERIFY(!Button("btnShapes")->isEnabled());
    }

    // A dimmer alone has nothing to send home; a spot added while the page
    // is shown enables the home buttons at once.
    void homeButtonsFollowTheSelection()
    {
        gSelection.SetSelection(Channels({4}));
        Open(eClearPage);
        QVERIFY(!Button("btnWhite")->isEnabled());
        QVERIFY(!Button("btnHomePos")->isEnabled());
        QVERIFY(!Button("btnHomeAttrib")->isEnabled());
        gSelection.SetMode(gSelection.GetMode()); // adding, not starting afresh
        gSelection.Toggle(BYTE(0));
        QCOMPARE(gSelection.GetSelected(), Channels({4, 1}));
        QVERIFY(Button("btnWhite")->isEnabled());
        QVERIFY(Button("btnHomePos")->isEnabled());
        QVERIFY(Button("btnHomeAttrib")->isEnabled());
        gSelection.Clear();
        QVERIFY(!Button("btnHomePos")->isEnabled());
    }

    // Nothing selected when the page comes: the selection takes patched
    // channels only.
    void emptySelectionOnShowing()
    {
        gSelection.SetMode(Selection::eModeAllChannels);
        Open(eClearPage);
        QCOMPARE(gSelection.GetMode(), int(Selection::eModePatched));
    }

    void homeButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("colour") << "btnWhite" << "Home Colour";
        QTest::newRow("position") << "btnHomePos" << "Home Position";
        QTest::newRow("attributes") << "btnHomeAttrib" << "Home Attributes";
    }

    // Each home button is one undo entry naming the selected channels.
    void homeButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        gSelection.SetSelection(Channels({1, 3}));
        Open(eClearPage);
        const int steps = gUndoStack.count();
        Tap(Button(qPrintable(button)));
        QCOMPARE(gUndoStack.count(), steps + 1);
        QVERIFY2(gUndoStack.text(steps).startsWith(text), qPrintable(gUndoStack.text(steps)));
        QVERIFY2(gUndoStack.text(steps).contains(QStringLiteral("1, 3")), qPrintable(gUndoStack.text(steps)));
        QVERIFY(Button(qPrintable(button))->isEnabled());
    }

    // All: one step "Clear Live Scene", the selection empty, the page closed.
    void clearAll()
    {
        Scene* live = GetLiveScene();
        live->AddAnimation(Animation(T_AnimateParams::eIntensity, Channels({1, 2})));
        live->AddShape(Ellipse(Channels({1})));
        gSelection.SetSelection(Channels({2}));
        Open(eClearPage);
        const int steps = gUndoStack.count();
        Tap(Button("btnClearAll"));
        QVERIFY(WaitIdle());
        QCOMPARE(gUndoStack.count(), steps + 1);
        QCOMPARE(gUndoStack.text(steps), QStringLiteral("Clear Live Scene"));
        QCOMPARE(live->AnimationCount(), 0);
        QCOMPARE(live->ShapeCount(), 0);
        QVERIFY(gSelection.GetSelected().isEmpty());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
    }

    // The soft keys do nothing here.
    void softKeysDoNothing()
    {
        GetLiveScene()->AddAnimation(Animation(T_AnimateParams::eIntensity, Channels({1})));
        gSelection.SetSelection(Channels({1}));
        Open(eClearPage);
        const int steps = gUndoStack.count();
        for (int key = 1; key <= 3; ++key)
            SoftKey(key);
        QVERIFY(WaitIdle());
        QCOMPARE(gUndoStack.count(), steps);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eClearPage);
        QCOMPARE(gSelection.GetSelected(), Channels({1}));
    }
};

TESSRA_TEST_MAIN(ClearPageTest)
#include "tst_clearpage.moc"
