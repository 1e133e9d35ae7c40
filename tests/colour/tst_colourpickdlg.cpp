#include "ColourPickDlg.h"
#include "ColourPicker.h"
#include "ColourRig.h"
#include "EngineRig.h"
#include "FormGeometry.h"
#include "HwApi.h"
#include "MemoryTestShows.h"
#include "Merger.h"
#include "MsgBox.h"
#include "OperatorAnswers.h"
#include "Scene.h"
#include "Selection.h"
#include "TestMain.h"
#include "UndoStack.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace ColourRig;

// The colour picker page over the engine rig: picks reach the live scene and
// the output, the fan and fine modes, the recent colours and their swatches,
// the "White" that follows each pick, and the refusals.
class ColourPickDlgTest : public ColourPageTest
{
    Q_OBJECT

    // Channels 1-2 RGB pars, 3 the RGBW wash, 4 a dimmer.
    static constexpr int cPar1 = 0;
    static constexpr int cPar2 = 1;
    static constexpr int cWashCh = 2;
    static constexpr int cDimmer = 3;

    ColourPickDlg* mPage = nullptr;
    ColourPicker* mField = nullptr;

    template <typename T> T* Child(const char* name) const { return mPage->findChild<T*>(QLatin1String(name)); }
    QString FineText() const { return Child<QLabel>("lblFine")->text(); }
    QString FanText() const { return Child<QLabel>("lblFan")->text(); }
    QFrame* Swatch(int i) const { return Child<QFrame>(qPrintable(QStringLiteral("swatch%1").arg(i))); }
    QString BoxText() const
    {
        return gGuiNavigator.GetPage(eMsgBoxPage)->findChild<QLabel*>(QStringLiteral("lblText"))->text();
    }

    int W() const { return mField->contentsRect().width(); }
    int H() const { return mField->contentsRect().height(); }
    void Press(const QPoint& p) { mTouch->Press(mField, InWidget(mField, p)); }
    void Move(const QPoint& p) { mTouch->Move(mField, InWidget(mField, p)); }
    void Release(const QPoint& p) { mTouch->Release(mField, InWidget(mField, p)); }
    QColor At(const QPoint& p) const { return ColourAt(mField, p); }
    QRgb RgbAt(const QPoint& p) const { return At(p).rgb(); }
    // A tap on the field: press and release at one point.
    void Pick(const QPoint& p)
    {
        Press(p);
        Release(p);
    }
    void TapSwatch(int i)
    {
        mTouch->Press(Swatch(i), Swatch(i)->rect().center());
        mTouch->Release(Swatch(i), Swatch(i)->rect().center());
    }
    static void SoftKey(int n)
    {
        gHwApi.OnButtonDown(HwApi::eKeySoftFirst + n);
        gHwApi.OnButtonUp(HwApi::eKeySoftFirst + n);
    }
    static void Select(std::initializer_list<int> channels)
    {
        QByteArray selection;
        for (int ch : channels)
            selection.append(char(ch));
        gSelection.SetSelection(selection);
    }
    static QRgb Live(int ch) { return GetLiveScene()->GetColour(BYTE(ch)).rgb(); }

    // Ten different colours, none of them on the field's grid of picks.
    static QList<QColor> TenColours()
    {
        QList<QColor> colours;
        for (int i = 0; i < 10; ++i)
            colours << QColor::fromHsv(i * 30 + 7, 131, 255);
        return colours;
    }

    static QList<QPair<QColor, QPair<int, int>>> Sent(const QSignalSpy& spy)
    {
        QList<QPair<QColor, QPair<int, int>>> sent;
        for (const QList<QVariant>& args : spy)
            sent.append({args.at(0).value<QColor>(), {args.at(1).value<int>(), args.at(2).value<int>()}});
        return sent;
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        StartRig();
        if (QTest::currentTestFailed())
            return;
        mPage = Picker();
        QVERIFY(mPage);
        mField = Child<ColourPicker>("colourPicker");
        QVERIFY(mField);
    }

    void cleanupTestCase() { StopRig(); }

    void init()
    {
        GoHome();
        mRig->Reset();
        QVERIFY(mRig->Patch(cPar1, EngineRig::eRgbPar, 0));
        QVERIFY(mRig->Patch(cPar2, EngineRig::eRgbPar, 4));
        QVERIFY(PatchWash(cWashCh, 8));
        QVERIFY(mRig->Patch(cDimmer, EngineRig::eDimmer, 13));
        Select({cPar1, cPar2});
        mPage->SetRecentColours({});
        QVERIFY(Open(eColourPickPage));
        gUndoStack.clear();
    }

    // The colour pages stay closed while no patched channel has colour.
    void refusedWithoutColourFixtures_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("colour picker") << int(eColourPickPage);
        QTest::newRow("gels") << int(eColourSelPage);
    }

    void refusedWithoutColourFixtures()
    {
        QFETCH(int, page);
        GoHome();
        mRig->Reset();
        QVERIFY(mRig->Patch(cDimmer, EngineRig::eDimmer, 0));
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eYes);
        QVERIFY(!Open(E_PageId(page)));
        QCOMPARE(answers.Asked(), QStringList{"Colour Select"});
        QCOMPARE(BoxText(), QStringLiteral("No colour fixtures found."));
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
    }

    // Nothing selected: the press of a pick tells the operator, its drag
    // and release change nothing; so does a tap on a swatch.
    void nothingSelected()
    {
        mPage->SetRecentColours(TenColours());
        gSelection.Clear();
        QSignalSpy spy(mPage, &ColourPickDlg::ColourChanged);
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eYes);
        Press({100, 100});
        QCOMPARE(answers.Asked(), QStringList{"Colour Picker"});
        QCOMPARE(BoxText(), QStringLiteral("Please select some fixtures to apply new colour to."));
        WaitIdle();
        Move({120, 100});
        Release({140, 100});
        answers.Key(OperatorAnswers::eYes);
        TapSwatch(0);
        QCOMPARE(answers.Asked(), (QStringList{"Colour Picker", "Colour Picker"}));
        WaitIdle();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(gUndoStack.count(), 0);
        QCOMPARE(mPage->RecentColours(), TenColours());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eColourPickPage);
    }

    void fanAndFineModes()
    {
        QCOMPARE(FanText(), QStringLiteral("Off"));
        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            Child<QPushButton>("btnFan")->click();
            seen << FanText();
        }
        QCOMPARE(seen, (QStringList{"Directional", "Symmetrical", "Off"}));
        // The soft keys under the buttons do the same.
        SoftKey(1);
        QCOMPARE(mPage->FanMode(), eFanDirectional);
        QCOMPARE(FineText(), QStringLiteral("Off"));
        SoftKey(0);
        QCOMPARE(FineText(), QStringLiteral("On"));
        QVERIFY(mField->IsFine());
        Child<QPushButton>("btnFine")->click();
        QCOMPARE(FineText(), QStringLiteral("Off"));
        QVERIFY(!mField->IsFine());
    }

    // Each shown page starts with Fine and Fan Off.
    void showingResetsFineAndFan()
    {
        mPage->OnBtnFine();
        mPage->OnBtnFan();
        GoHome();
        QVERIFY(Open(eColourPickPage));
        QCOMPARE(FineText(), QStringLiteral("Off"));
        QCOMPARE(FanText(), QStringLiteral("Off"));
        QVERIFY(!mField->IsFine());
        QCOMPARE(mPage->FanMode(), eFanOff);
    }

    // A pick reaches the selected channels with the page's fan mode; only
    // an unfanned commit is kept as a recent colour, once.
    void pickAndFan_data()
    {
        QTest::addColumn<int>("fanPresses");
        QTest::addColumn<int>("fan");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("fan off") << 0 << int(eFanOff) << true;
        QTest::newRow("directional") << 1 << int(eFanDirectional) << false;
        QTest::newRow("symmetrical") << 2 << int(eFanSymmetrical) << false;
    }

    void pickAndFan()
    {
        QFETCH(int, fanPresses);
        QFETCH(int, fan);
        QFETCH(bool, recorded);
        for (int i = 0; i < fanPresses; ++i)
            mPage->OnBtnFan();
        QSignalSpy spy(mPage, &ColourPickDlg::ColourChanged);
        const QPoint a(100, 50), b(300, 200), c(500, 300);
        Press(a);
        Move(b);
        Release(c);
        QCOMPARE(Sent(spy), (QList<QPair<QColor, QPair<int, int>>>{
                                {At(a), {eModifyPress, fan}}, {At(b), {eModifyDrag, fan}}, {At(c), {eModifyRelease, fan}}}));
        QCOMPARE(mPage->RecentColours(), recorded ? QList<QColor>{At(c)} : QList<QColor>{});
        QCOMPARE(Swatch(0)->styleSheet().isEmpty(), !recorded);
        // A fan spreads the change from the first channel's start colour,
        // which the first channel keeps.
        QCOMPARE(Live(cPar1) == RgbAt(c), fan == eFanOff);
    }

    // A colour already listed stays where it is; a new one goes in front
    // and the eleventh pushes the oldest out.
    void recentList()
    {
        const QPoint a(100, 50), b(300, 200), c(600, 10);
        Pick(a);
        Pick(b);
        QCOMPARE(mPage->RecentColours(), (QList<QColor>{At(b), At(a)}));
        Pick(a);
        QCOMPARE(mPage->RecentColours(), (QList<QColor>{At(b), At(a)}));

        mPage->SetRecentColours(TenColours());
        Pick(c);
        QList<QColor> expected = TenColours().mid(0, 9);
        expected.prepend(At(c));
        QCOMPARE(mPage->RecentColours(), expected);
        const QColor last = expected.last();
        QCOMPARE(Swatch(9)->styleSheet(), QStringLiteral("background-color: rgb(%1, %2, %3)")
                                              .arg(last.red())
                                              .arg(last.green())
                                              .arg(last.blue()));
    }

    // A fine commit refines the newest colour instead of adding one, or
    // starts the list when it is empty.
    void fineCommit_data()
    {
        QTest::addColumn<int>("listed");
        QTest::newRow("empty list") << 0;
        QTest::newRow("two colours") << 2;
    }

    void fineCommit()
    {
        QFETCH(int, listed);
        const QPoint last(400, 100);
        Pick(last);
        mPage->SetRecentColours(TenColours().mid(0, listed));
        mPage->OnBtnFine();
        Press({200, 200});
        Release({250, 200});
        QList<QColor> expected = TenColours().mid(0, listed);
        if (expected.isEmpty())
            expected << At(last + QPoint(10, 0));
        else
            expected[0] = At(last + QPoint(10, 0));
        QCOMPARE(mPage->RecentColours(), expected);
    }

    // A swatch re-applies its colour as one tap with the fan Off, whatever
    // the page shows, and comes to the front; a swatch without a colour
    // does nothing.
    void swatchTap()
    {
        const QList<QColor> colours = TenColours().mid(0, 3);
        mPage->SetRecentColours(colours);
        mPage->OnBtnFan();
        QCOMPARE(FanText(), QStringLiteral("Directional"));
        QSignalSpy spy(mPage, &ColourPickDlg::ColourChanged);
        TapSwatch(2);
        QCOMPARE(Sent(spy), (QList<QPair<QColor, QPair<int, int>>>{{colours.at(2), {eModifyPress, eFanOff}},
                                                                    {colours.at(2), {eModifyRelease, eFanOff}}}));
        QCOMPARE(mPage->RecentColours(), (QList<QColor>{colours.at(2), colours.at(0), colours.at(1)}));
        QCOMPARE(Live(cPar1), colours.at(2).rgb());
        QCOMPARE(Live(cPar2), colours.at(2).rgb());
        // One colour step; the swatch sets no "White".
        QCOMPARE(gUndoStack.count(), 1);

        spy.clear();
        TapSwatch(5);
        QCOMPARE(spy.count(), 0);
        QVERIFY(Swatch(5)->styleSheet().isEmpty());
        // A shorter list clears the swatches it no longer fills.
        mPage->SetRecentColours(colours.mid(0, 1));
        QVERIFY(!Swatch(0)->styleSheet().isEmpty());
        QVERIFY(Swatch(1)->styleSheet().isEmpty());
    }

    // A committed pick leaves two undo steps: the colour, then the "White"
    // that follows how pale it is, also on a selection without white.
    void whiteFollowsEachPick_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("withWash");
        QTest::newRow("saturated") << 0 << true;
        QTest::newRow("white") << -1 << true;
        QTest::newRow("pale") << -2 << true;
        QTest::newRow("no fixture with white") << -2 << false;
    }

    void whiteFollowsEachPick()
    {
        QFETCH(int, y);
        QFETCH(bool, withWash);
        const QPoint p(200, y == -1 ? H() - 1 : y == -2 ? H() * 3 / 4 : y);
        const int saturation = At(p).hsvSaturation();
        const WORD white = WORD((1.0 - saturation / 255.0) * 65535.0);
        if (withWash)
            Select({cPar1, cWashCh});
        else
            Select({cPar1});
        const QRgb before = Live(cPar1);
        Pick(p);
        QCOMPARE(gUndoStack.count(), 2);
        QVERIFY(gUndoStack.text(0).startsWith(QStringLiteral("Colour change: channel")));
        QVERIFY2(gUndoStack.text(1).startsWith(QStringLiteral("White change")), qPrintable(gUndoStack.text(1)));
        if (withWash) {
            QCOMPARE(GetLiveScene()->GetAttribute(cWashCh, QStringLiteral("White")), white);
            QCOMPARE(Live(cWashCh), RgbAt(p));
        }
        gUndoStack.undo();
        QCOMPARE(Live(cPar1), RgbAt(p));
        if (withWash)
            QCOMPARE(GetLiveScene()->GetAttribute(cWashCh, QStringLiteral("White")), WORD(0));
        gUndoStack.undo();
        QCOMPARE(Live(cPar1), before);
    }

    // A fine gesture after a coarse pick is a step of its own: undone, the
    // colours are those of the coarse pick; undone further, those before.
    void fineGestureUndo()
    {
        const QRgb before = Live(cPar1);
        const QPoint coarse(300, 100);
        Pick(coarse);
        QCOMPARE(Live(cPar1), RgbAt(coarse));
        mPage->OnBtnFine();
        Press({500, 250});
        Move({550, 250});
        Release({550, 275});
        const QRgb fine = RgbAt(coarse + QPoint(10, 5));
        QCOMPARE(Live(cPar1), fine);
        QCOMPARE(Live(cPar2), fine);
        QCOMPARE(gUndoStack.count(), 4);
        // The fine gesture's two steps: its "White", then its colour.
        gUndoStack.undo();
        gUndoStack.undo();
        QCOMPARE(Live(cPar1), RgbAt(coarse));
        QCOMPARE(Live(cPar2), RgbAt(coarse));
        gUndoStack.undo();
        gUndoStack.undo();
        QCOMPARE(Live(cPar1), before);
        QCOMPARE(Live(cPar2), before);
    }

    // The Gels button follows the selection: only a channel with colour
    // enables it.
    void gelsFollowsSelection()
    {
        auto* gels = Child<QPushButton>("btnGels");
        QVERIFY(gels->isEnabled());
        Select({cDimmer});
        QVERIFY(!gels->isEnabled());
        Select({cDimmer, cWashCh});
        QVERIFY(gels->isEnabled());
        gSelection.Clear();
        QVERIFY(!gels->isEnabled());
    }

    // A playback owns a channel's colour; a pick makes the live scene its
    // owner, so the console outputs the picked colour.
    void outputFollowsPick()
    {
        using namespace MemoryTestShows;
        const QString red = QStringLiteral("Channel1_Colour=%1\n").arg(QColor(Qt::red).rgb());
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{1, 65535}}) + red));
        // The live scene's colour shows where its own channel has intensity.
        mRig->MoveFader(EngineRig::LiveMasterFader(), 65535);
        mRig->MoveFader(EngineRig::LiveFader(cPar1), 65535);
        QVERIFY(mRig->Tick(1));
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QVERIFY(mRig->Tick(3));
        QCOMPARE(gMerger.OutputScene()->GetColour(cPar1), QColor(Qt::red));
        const QPoint p(450, 60);
        Select({cPar1});
        Pick(p);
        QVERIFY(mRig->Tick(3));
        QCOMPARE(gMerger.Stack(cPar1, Merger::eColour), QVector<Scene*>{GetLiveScene()});
        QCOMPARE(gMerger.OutputScene()->GetColour(cPar1).rgb(), At(p).rgb());
        // Red, green and blue of the par on the wire.
        const QByteArray frame = mRig->Frame();
        QCOMPARE(quint8(frame.at(1)), quint8(At(p).red()));
        QCOMPARE(quint8(frame.at(2)), quint8(At(p).green()));
        QCOMPARE(quint8(frame.at(3)), quint8(At(p).blue()));
    }

    // The page as the operator sees it with ten swatches and fine mode on.
    void form()
    {
        mPage->SetRecentColours(TenColours());
        mPage->OnBtnFine();
        mPage->OnBtnFan();
        mPage->OnBtnFan();
        FormGeometry::Verify(mPage, QRect(0, 0, 800, 480));
        for (int i = 0; i < ColourPickDlg::cSwatches; ++i) {
            QVERIFY(Swatch(i)->isVisible());
            QVERIFY(QRect(0, 0, 800, 480).contains(QRect(Swatch(i)->mapTo(mPage, QPoint()), Swatch(i)->size())));
        }
    }
};

TESSRA_TEST_MAIN(ColourPickDlgTest)
#include "tst_colourpickdlg.moc"
