/*
 * Drives the colour grid with simulated touches and key presses and checks what comes out: the
 * grid's signals, the live scene, the merger's output, the undo stack and the page shown. The rig
 * starts once, and init() gives the tests a common state of three patched channels, two of them
 * selected, the grid's page open and an empty undo stack. Tests aim at cells through the grid's
 * own rectangles and attach their signal spies just before the action they measure, so signals
 * from earlier taps stay out of the counts.
 */
#include "ColourRig.h"
#include "ColourSelect.h"
#include "EngineRig.h"
#include "Merger.h"
#include "OperatorAnswers.h"
#include "Scene.h"
#include "Selection.h"
#include "TestMain.h"
#include "UndoStack.h"

#include <QPushButton>
#include <QSignalSpy>

using namespace ColourRig;

// The gels page and its grid: what a tap applies, the keys, the edges, and
// the way back to the colour picker page.
class GelsTest : public ColourPageTest
{
    Q_OBJECT

    ColourSelect* mGrid = nullptr;

    QPoint CellCentre(int row, int col) const { return mGrid->CellRect(row, col).center(); }
    void Tap(int row, int col)
    {
        mTouch->Press(mGrid, CellCentre(row, col));
        mTouch->Release(mGrid, CellCentre(row, col));
    }
    QColor Cell(int row, int col) const { return mGrid->CellBrush(row, col).color(); }
    // Compared as QRgb, because QColor's own equality also looks at the colour spec: an HSV colour
    // and the RGB colour it converts to count as different.
    static QRgb Live(int ch) { return GetLiveScene()->GetColour(BYTE(ch)).rgb(); }

    static QList<QPair<QRgb, int>> Sent(const QSignalSpy& spy)
    {
        QList<QPair<QRgb, int>> sent;
        // newColour carries the colour first and the modify phase second; the pairs keep the order
        // of emission, so a test can check press before release.
        for (const QList<QVariant>& args : spy)
            sent.append({args.at(0).value<QColor>().rgb(), args.at(1).value<int>()});
        return sent;
    }

private slots:
    void initTestCase()
    {
        StartRig();
        // A failed check inside StartRig() returns from that function alone, so the failure has to
        // be asked for here before the page is used.
        if (QTest::currentTestFailed())
            return;
        mGrid = Gels()->Grid();
    }

    void cleanupTestCase() { StopRig(); }

    void init()
    {
        GoHome();
        mRig->Reset();
        // Channels 0 and 1 get colour fixtures and channel 2 a dimmer; backOnThePicker() needs the
        // dimmer as a selection that disables the Gels button.
        QVERIFY(mRig->Patch(0, EngineRig::eRgbPar, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eRgbPar, 4));
        QVERIFY(mRig->Patch(2, EngineRig::eDimmer, 8));
        // The length is given because the first channel is byte 0: without it the literal would
        // end there and the selection would be empty.
        gSelection.SetSelection(QByteArray("\x00\x01", 2));
        QVERIFY(Open(eColourSelPage));
        // Cleared last, so that the step counts in the tests start from 0 whatever the setup put
        // on the stack.
        gUndoStack.clear();
    }

    // White in the corner; hue by row, saturation by column, full value.
    void cells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("top left") << 0 << 0 << QColor(Qt::white);
        // These rows fit hue 35 * (row + 1) and saturation 25 * (col + 1): row 0, column 1 gives
        // 35 and 50, row 9, column 9 gives 350 and 250. The top left cell would be 35 and 25 but
        // is white instead.
        QTest::newRow("top row") << 0 << 1 << QColor::fromHsv(35, 50, 255);
        QTest::newRow("left column") << 4 << 0 << QColor::fromHsv(175, 25, 255);
        QTest::newRow("bottom right") << 9 << 9 << QColor::fromHsv(350, 250, 255);
    }

    void cells()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QColor, colour);
        QCOMPARE(Cell(row, col), colour);
        // pressOutsideTheGrid_data() has this cell size written into its points, so a change here
        // has to be made there too.
        QCOMPARE(mGrid->CellWidth(), 78);
        QCOMPARE(mGrid->CellHeight(), 40);
        // On screen as well.
        const QImage picture = mGrid->grab().toImage();
        QCOMPARE(picture.pixelColor(CellCentre(row, col)).rgb(), colour.rgb());
    }

    // The cell under the press is applied, wherever the finger is lifted,
    // as one step to every selected channel, which the output then shows.
    void pressedCellIsApplied()
    {
        // The live scene's colour shows where its channels have intensity.
        mRig->MoveFader(EngineRig::LiveMasterFader(), 65535);
        mRig->MoveFader(EngineRig::LiveFader(0), 65535);
        mRig->MoveFader(EngineRig::LiveFader(1), 65535);
        gSelection.SetSelection(QByteArray("\x00\x01", 2));
        QSignalSpy colours(mGrid, &ColourSelect::newColour);
        QSignalSpy selected(mGrid, &ColourSelect::selected);
        mTouch->Press(mGrid, CellCentre(2, 3));
        mTouch->Move(mGrid, CellCentre(4, 6));
        mTouch->Release(mGrid, CellCentre(5, 7));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0), (QVariantList{2, 3}));
        QCOMPARE(mGrid->property("selectedRow").toInt(), 2);
        QCOMPARE(mGrid->property("selectedColumn").toInt(), 3);
        const QRgb gel = Cell(2, 3).rgb();
        // One touch sends the pressed cell's colour twice, at press and at release, and still
        // leaves a single undo step below.
        QCOMPARE(Sent(colours), (QList<QPair<QRgb, int>>{{gel, eModifyPress}, {gel, eModifyRelease}}));
        QCOMPARE(Live(0), gel);
        QCOMPARE(Live(1), gel);
        QCOMPARE(gUndoStack.count(), 1);
        QVERIFY(mRig->Tick(2));
        QCOMPARE(gMerger.Stack(0, Merger::eColour), QVector<Scene*>{GetLiveScene()});
        QCOMPARE(gMerger.OutputScene()->GetColour(1).rgb(), gel);
    }

    void sameCellTwiceCommitsTwice()
    {
        QSignalSpy selected(mGrid, &ColourSelect::selected);
        Tap(6, 1);
        Tap(6, 1);
        // Tapping the cell that is already selected is not dropped as no change.
        QCOMPARE(selected.count(), 2);
        QCOMPARE(gUndoStack.count(), 2);
    }

    // Below the tenth row or right of the tenth column there is no cell.
    void pressOutsideTheGrid_data()
    {
        QTest::addColumn<QPoint>("at");
        // Ten rows of 40 end at 400 and ten columns of 78 at 780, so y = 402 and x = 781 lie just
        // past the cells.
        QTest::newRow("below the last row") << QPoint(100, 10 * 40 + 2);
        QTest::newRow("right of the last column") << QPoint(10 * 78 + 1, 100);
    }

    void pressOutsideTheGrid()
    {
        QFETCH(QPoint, at);
        // The point has to be on the widget itself, or the press would prove nothing about the
        // grid's margin.
        QVERIFY(mGrid->rect().contains(at));
        // A cell is selected first, so that -1 below shows the outside press clearing it, and the
        // undo count of 1 is this tap's own step.
        Tap(1, 1);
        QSignalSpy colours(mGrid, &ColourSelect::newColour);
        QSignalSpy selected(mGrid, &ColourSelect::selected);
        mTouch->Press(mGrid, at);
        mTouch->Release(mGrid, at);
        QCOMPARE(colours.count(), 0);
        QCOMPARE(selected.count(), 0);
        QCOMPARE(mGrid->SelectedRow(), -1);
        QCOMPARE(mGrid->SelectedColumn(), -1);
        QCOMPARE(gUndoStack.count(), 1);
    }

    // The arrows move the current cell and stop at the edges; Space applies it.
    void keys()
    {
        Tap(0, 0);
        mGrid->setFocus();
        QSignalSpy colours(mGrid, &ColourSelect::newColour);
        QTest::keyClick(mGrid, Qt::Key_Left);
        QTest::keyClick(mGrid, Qt::Key_Up);
        QCOMPARE(mGrid->CurrentRow(), 0);
        QCOMPARE(mGrid->CurrentColumn(), 0);
        // Nine steps lead from 0 to 9; the other three of the twelve push against the edge.
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(mGrid, Qt::Key_Right);
            QTest::keyClick(mGrid, Qt::Key_Down);
        }
        QCOMPARE(mGrid->CurrentRow(), 9);
        QCOMPARE(mGrid->CurrentColumn(), 9);
        QCOMPARE(colours.count(), 0);
        QTest::keyClick(mGrid, Qt::Key_Space);
        const QRgb gel = Cell(9, 9).rgb();
        QCOMPARE(Sent(colours), (QList<QPair<QRgb, int>>{{gel, eModifyPress}, {gel, eModifyRelease}}));
        QCOMPARE(Live(0), gel);
        // Other keys are the page's: Escape is NAV.
        QTest::keyClick(mGrid, Qt::Key_Escape);
        WaitIdle();
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
    }

    // Nothing selected: the tap tells the operator once and changes nothing.
    void nothingSelected()
    {
        gSelection.Clear();
        OperatorAnswers answers;
        // The answer is queued before the tap that brings up the message; nothing pending
        // afterwards shows that it was used.
        answers.Key(OperatorAnswers::eYes);
        Tap(3, 3);
        WaitIdle();
        QCOMPARE(answers.Asked(), QStringList{"Colour Picker"});
        QCOMPARE(answers.Pending(), 0);
        QCOMPARE(gUndoStack.count(), 0);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eColourSelPage);
    }

    // Back on the colour picker page its Gels button still follows the
    // selection.
    void backOnThePicker()
    {
        GoHome();
        QVERIFY(Open(eColourPickPage));
        auto* gels = Picker()->findChild<QPushButton*>(QStringLiteral("btnGels"));
        mTouch->Press(gels, gels->rect().center());
        mTouch->Release(gels, gels->rect().center());
        WaitIdle();
        QCOMPARE(gGuiNavigator.CurrentPageId(), eColourSelPage);
        Tap(5, 5);
        emit gGuiNavigator.GoBack();
        WaitIdle();
        QCOMPARE(gGuiNavigator.CurrentPageId(), eColourPickPage);
        // The dimmer alone disables the button; adding channel 1 to it below is enough to enable
        // it again, so a mixed selection counts as having colour.
        gSelection.SetSelection(QByteArray("\x02", 1));
        QVERIFY(!gels->isEnabled());
        gSelection.SetSelection(QByteArray("\x02\x01", 2));
        QVERIFY(gels->isEnabled());
    }
};

TESSRA_TEST_MAIN(GelsTest)
#include "tst_gels.moc"
