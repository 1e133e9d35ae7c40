/*
 * Works the pan/tilt page through its buttons, soft keys and pad, then reads back the labels, the
 * pad's modes and the live scene. The rig and the page are set up once and shared, while init()
 * goes home and patches a single spot before each test. A hand-fired timer stands in for the
 * page's repaint timer, so no test waits for real time. Qt Test runs the slots in the order they
 * are declared, and the test of the placeholder labels depends on that.
 */
#include "AttribRig.h"
#include "FormGeometry.h"
#include "ManualTimer.h"
#include "PositionPad.h"
#include "TestMain.h"

#include <QSignalSpy>

using namespace AttribRig;

// The pan/tilt page: its refusal, the fan, ortho and fine modes with their
// labels and soft keys, what a visit resets and keeps, Centre, and the
// repaint timer that runs only while the page is shown.
class PanTiltPageTest : public AttribRigTest
{
    Q_OBJECT

    static constexpr int cSpot = 0;

    PanTiltDlg* mPage = nullptr;
    ManualRepeatingTimer* mRefresh = nullptr;

    QString Text(const char* label) const { return Child<QLabel>(mPage, label)->text(); }
    QPushButton* Button(const char* name) const { return Child<QPushButton>(mPage, name); }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        StartAttribRig();
        mPage = qobject_cast<PanTiltDlg*>(gGuiNavigator.GetPage(ePanTiltPage));
        QVERIFY(mPage);
        // The test keeps this pointer after handing the timer to the page, so it can ask whether
        // the page has started it and fire it by hand.
        mRefresh = new ManualRepeatingTimer(PanTiltDlg::cRefreshMs);
        mPage->SetRefreshTimer(mRefresh);
    }

    void cleanupTestCase() { StopRig(); }

    void init()
    {
        // Leaving the page first makes the next Open() a new visit, which puts fine, fan and ortho
        // back to their defaults. The flips are not reset by this.
        ColourRig::GoHome();
        mRig->Reset();
        gSelection.SetMode(Selection::eModePatched);
        QVERIFY(mRig->Patch(cSpot, EngineRig::eSpot, 0));
        Select({cSpot});
        // Cleared last, so that the step count in centre() starts from zero.
        gUndoStack.clear();
    }

    void refusedWithoutMovingFixtures()
    {
        ColourRig::GoHome();
        mRig->Reset();
        // A colour par is now the only fixture in the patch, so nothing can pan or tilt.
        QVERIFY(mRig->Patch(cSpot, EngineRig::eRgbPar, 0));
        OperatorAnswers answers;
        // The answer is lined up beforehand because the message box comes up, and is answered,
        // within Open().
        answers.Key(OperatorAnswers::eYes);
        QVERIFY(!ColourRig::Open(ePanTiltPage));
        QCOMPARE(answers.Asked(), QStringList{"Pan / Tilt"});
        QCOMPARE(gGuiNavigator.GetPage(eMsgBoxPage)->findChild<QLabel*>(QStringLiteral("lblText"))->text(),
                 QStringLiteral("No moving fixtures found."));
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
    }

    // Has to stay ahead of every test that opens the page, because a first visit replaces these
    // texts. The refused attempt above does not count, as it never shows the page.
    void placeholdersBeforeFirstShow()
    {
        // Built but never shown in this test program until now.
        QCOMPARE(Text("lblFine"), QStringLiteral("Fine Mode: ???"));
        QCOMPARE(Text("lblOrtho"), QStringLiteral("Ortho Mode: ????"));
    }

    void fanModes()
    {
        QVERIFY(ColourRig::Open(ePanTiltPage));
        QCOMPARE(Text("lblFan"), QStringLiteral("Off"));
        QStringList labels;
        QList<int> sent;
        QSignalSpy spy(mPage->Pad(), &PositionPad::PanTiltMove);
        // Four clicks go once round the cycle and end at Off again. After each one a tap on the
        // pad makes it send its signals, and the third argument of the last signal, the release,
        // is the fan mode in force.
        for (int i = 0; i < 4; ++i) {
            Button("btnFan")->click();
            labels << Text("lblFan");
            mTouch->Press(mPage->Pad(), QPoint(100, 100));
            mTouch->Release(mPage->Pad(), QPoint(100, 100));
            sent << spy.last().at(2).value<int>();
        }
        QCOMPARE(labels, (QStringList{"Centered", "Directional", "V-Shape", "Off"}));
        // The codes are not click counts: the third click, V-Shape, sends 4.
        QCOMPARE(sent, (QList<int>{1, 2, 4, 0}));
    }

    void orthoModes()
    {
        QVERIFY(ColourRig::Open(ePanTiltPage));
        QCOMPARE(Text("lblOrtho"), QStringLiteral("Pan + Tilt"));
        QStringList labels;
        for (int i = 0; i < 3; ++i) {
            Button("btnOrtho")->click();
            labels << Text("lblOrtho");
        }
        QCOMPARE(labels, (QStringList{"Pan Only", "Tilt Only", "Pan + Tilt"}));
    }

    // A visit starts with Off, Off and Pan + Tilt; the flips stay.
    void visitResetsModesKeepsFlips()
    {
        QVERIFY(ColourRig::Open(ePanTiltPage));
        // Each setting is moved off its default, so the checks after the second Open() can tell a
        // reset from a value that was never changed.
        Button("btnFine")->click();
        Button("btnFan")->click();
        Button("btnOrtho")->click();
        Button("btnFlipPan")->click();
        QCOMPARE(Text("lblFine"), QStringLiteral("On"));
        QVERIFY(mPage->Pad()->IsFlipPan());
        ColourRig::GoHome();
        QVERIFY(ColourRig::Open(ePanTiltPage));
        QCOMPARE(Text("lblFine"), QStringLiteral("Off"));
        QCOMPARE(Text("lblFan"), QStringLiteral("Off"));
        QCOMPARE(Text("lblOrtho"), QStringLiteral("Pan + Tilt"));
        QVERIFY(!mPage->Pad()->IsFine());
        QCOMPARE(int(mPage->Pad()->FanMode()), int(eFanOff));
        QCOMPARE(mPage->Pad()->MoveMode(), int(PositionPad::ePanAndTilt));
        // The button and the pad each hold the flip, and both must still have it after the visit.
        QVERIFY(Button("btnFlipPan")->isChecked());
        QVERIFY(mPage->Pad()->IsFlipPan());
        QVERIFY(!mPage->Pad()->IsFlipTilt());
        // Neither a new visit nor init() clears a flip, so it is switched off here for the tests
        // that follow.
        Button("btnFlipPan")->click();
        QVERIFY(!mPage->Pad()->IsFlipPan());
    }

    void softKeys()
    {
        QVERIFY(ColourRig::Open(ePanTiltPage));
        // Soft keys 0, 1 and 2 do the same as the Fine, Fan and Ortho buttons.
        SoftKey(0);
        QCOMPARE(Text("lblFine"), QStringLiteral("On"));
        QVERIFY(mPage->Pad()->IsFine());
        SoftKey(1);
        QCOMPARE(Text("lblFan"), QStringLiteral("Centered"));
        SoftKey(2);
        QCOMPARE(Text("lblOrtho"), QStringLiteral("Pan Only"));
        QCOMPARE(mPage->Pad()->MoveMode(), int(PositionPad::ePanOnly));
        // The page with fine mode on.
        FormGeometry::Verify(mPage, QRect(0, 0, 800, 480));
    }

    void centre()
    {
        QVERIFY(ColourRig::Open(ePanTiltPage));
        const QPointF home = Live()->GetPosition(cSpot);
        mTouch->Press(mPage->Pad(), QPoint(340, 190));
        mTouch->Move(mPage->Pad(), QPoint(440, 90));
        mTouch->Release(mPage->Pad(), QPoint(440, 90));
        QVERIFY(Live()->GetPosition(cSpot) != home);
        Button("btnCenter")->click();
        // The whole drag is one undo step and Centre adds the second, which is why its text is
        // read at index 1.
        QCOMPARE(gUndoStack.count(), 2);
        QVERIFY2(gUndoStack.text(1).startsWith(QStringLiteral("Home Position")), qPrintable(gUndoStack.text(1)));
        QCOMPARE(Live()->GetPosition(cSpot), home);
    }

    // The pad follows changes from anywhere while the page is shown.
    void repaintTimer()
    {
        QVERIFY(!mRefresh->IsActive());
        QVERIFY(ColourRig::Open(ePanTiltPage));
        QVERIFY(mRefresh->IsActive());
        Live()->GetFixture(cSpot)->SetPosition(0, 25.0, 75.0);
        QCOMPARE(mRefresh->Fire(), 1);
        ColourRig::GoHome();
        QVERIFY(!mRefresh->IsActive());
    }
};

TESSRA_TEST_MAIN(PanTiltPageTest)
#include "tst_pantiltpage.moc"
