#include "DeviceMaps.h"
#include "FakeBoard.h"
#include "FormGeometry.h"
#include "HwApi.h"
#include "Mocks.h"
#include "SimLedBtn.h"
#include "TestMain.h"
#include "TestProgRig.h"
#include "WingCtrl.h"

#include <QCheckBox>
#include <QCursor>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>

#include <memory>

using namespace LinkProtocol;
using namespace TestProgRig;

// The Surface, Wing, DMX and Touchscreen tabs of TessraTest against a fake
// surface (and, last, a fake wing alone): held keys, LED clicks, all LEDs
// and the chase, fader positions, the DMX ramp, sending versus sniffing, and
// touches turned into mouse events. The window's timers are stopped (the
// window is hidden) where a test drives their steps itself.
class TestTabsTest : public QObject
{
    Q_OBJECT

private:
    static constexpr int cKeyIndexLive1 = 20;  // the surface's key index of live key 1
    static constexpr int cFaderIndexLive1 = 2;
    static constexpr int cFaderIndexWingLive1 = 2;

    MainWindow* mWindow = nullptr;
    std::unique_ptr<FakeBoard> mSurface;

    template <typename Widget = QAbstractButton>
    Widget* W(const QString& name) const
    {
        Widget* widget = Find<Widget>(mWindow, name);
        if (widget == nullptr)
            qFatal("no widget %s", qPrintable(name));
        return widget;
    }
    QTabWidget* Tabs() const { return W<QTabWidget>("tabWidget"); }
    SimLedBtn* Key(const QString& name) const { return W<SimLedBtn>(name); }

    // Whether the board's LED image has LED led lit, by the surface's map.
    static bool LitOnBoard(const QByteArray& image, int led)
    {
        for (const T_LedPair& pair : LedMapSurface) {
            if (pair.slot != 0 && int(pair.led) == led)
                return image.size() == cLedLength && (BYTE(image[pair.slot / 8]) & (1 << (pair.slot % 8)));
        }
        return false;
    }
    QByteArray BoardLeds() const { return mSurface->Last(cCmdLeds).payload; }

    // The checked state of every key button of the window.
    QMap<QString, bool> Checked() const
    {
        QMap<QString, bool> states;
        const QList<QPushButton*> buttons = mWindow->findChildren<QPushButton*>();
        for (const QPushButton* button : buttons) {
            if (button->property("id").isValid())
                states.insert(button->objectName(), button->isChecked());
        }
        return states;
    }

    QByteArray LastDmx() const { return mSurface->Last(cCmdDmx).payload.mid(2); }

    static QByteArray Ramp(int phase)
    {
        QByteArray frame(MainWindow::cDmxSlots, '\0');
        for (int slot = 0; slot < frame.size(); ++slot)
            frame[slot] = char(BYTE(phase + slot));
        return frame;
    }

    // One touch message of the surface at window point (x, y).
    void Touch(BYTE type, int x, int y, BYTE second = 0) { mSurface->SendTouch(type, second, WORD(800 - x), WORD(y)); }

    // Outside the DMX tests the board sniffs: it gets no DMX, so the frame
    // the test program's link sends every millisecond does not crowd the
    // pseudo-terminal of a busy test machine.
    void Quiet() { gKz4.SetSniffMode(true); }
    void Loud() { gKz4.SetSniffMode(false); }

    // Waits until everything the board sent so far has been handled: the
    // board's messages arrive in order, so once a sniff message sent now is
    // drawn, the messages before it are through.
    void Sync()
    {
        const qint64 drawn = Picture(W<QLabel>("lblRxView")).cacheKey();
        mSurface->SendSniff(1, 2);
        QTRY_VERIFY(Picture(W<QLabel>("lblRxView")).cacheKey() != drawn);
    }

    // Stops the window's timers, so that the test drives their steps.
    void Hold()
    {
        mWindow->hide();
        QTRY_VERIFY(!mWindow->isVisible());
    }
    void Release()
    {
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    }

    void SetChecked(const char* name, bool checked)
    {
        auto* box = W<QCheckBox>(name);
        if (box->isChecked() != checked)
            box->click();
        QCOMPARE(box->isChecked(), checked);
    }

private slots:
    void initTestCase()
    {
        PrepareProgram();
        mWindow = new MainWindow;
        mWindow->move(0, 0);
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow));
        mSurface = std::make_unique<FakeBoard>(cProductSurface);
        mSurface->DrainInBackground();
        mSurface->Plug();
        QTRY_VERIFY(gKz4.mConnected);
        Quiet();
    }

    void cleanupTestCase()
    {
        gHwApi.Close();
        delete mWindow;
        mSurface.reset();
    }

    // Keys ---------------------------------------------------------------------

    void aHeldKeyChecksItsButton()
    {
        mSurface->PressKey(cKeyIndexLive1);
        QTRY_VERIFY(Key("btnLive01")->isChecked());
        mSurface->ReleaseKey(cKeyIndexLive1);
        QTRY_VERIFY(!Key("btnLive01")->isChecked());
    }

    void keysOfASecondWingChangeNothing()
    {
        const QMap<QString, bool> before = Checked();
        for (const int id : {56, 67, 120, 129, 202, 203})
            gHwApi.OnButtonDown(id);
        QCOMPARE(Checked(), before);
        for (const int id : {56, 67, 120, 129, 202, 203})
            gHwApi.OnButtonUp(id);
    }

    void softKeysTurnTheTabsWhileTheMiddleOneIsHeld()
    {
        Tabs()->setCurrentIndex(MainWindow::eTabWing);
        // Left or right alone: only their own buttons.
        for (const int id : {6, 8}) {
            gHwApi.OnButtonDown(id);
            QVERIFY(W(id == 6 ? "btnSoftLeft" : "btnSoftRight")->isChecked());
            QCOMPARE(Tabs()->currentIndex(), int(MainWindow::eTabWing));
            gHwApi.OnButtonUp(id);
            QVERIFY(!W(id == 6 ? "btnSoftLeft" : "btnSoftRight")->isChecked());
        }
        gHwApi.OnButtonDown(7);
        QVERIFY(W("btnSoftMiddle")->isChecked());
        QTest::ignoreMessage(QtDebugMsg, "Go to Next tab");
        gHwApi.OnButtonDown(8);
        QCOMPARE(Tabs()->currentIndex(), int(MainWindow::eTabStatus));
        gHwApi.OnButtonUp(8);
        gHwApi.OnButtonDown(6);
        QCOMPARE(Tabs()->currentIndex(), int(MainWindow::eTabWing));
        gHwApi.OnButtonDown(6);
        QCOMPARE(Tabs()->currentIndex(), int(MainWindow::eTabSurface));
        gHwApi.OnButtonUp(6);
        gHwApi.OnButtonUp(7);
        gHwApi.OnButtonDown(8);
        QCOMPARE(Tabs()->currentIndex(), int(MainWindow::eTabSurface));
        gHwApi.OnButtonUp(8);
    }

    // LEDs ---------------------------------------------------------------------

    void aClickTogglesTheKeysLed()
    {
        SimLedBtn* key = Key("btnLive05");
        key->click();
        QVERIFY(gHwApi.GetLedState(E_Leds(4)));
        QVERIFY(key->getLedState());
        QVERIFY(!key->isChecked());
        QTRY_VERIFY(LitOnBoard(BoardLeds(), 4));
        key->click();
        QVERIFY(!gHwApi.GetLedState(E_Leds(4)));
        QVERIFY(!key->getLedState());
        QVERIFY(!key->isChecked());
        QTRY_VERIFY(!LitOnBoard(BoardLeds(), 4));
    }

    void keyLeds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("led");
        QTest::newRow("wing playback 1") << "btnPlay11" << 58;
        QTest::newRow("surface playback 10") << "btnPlay10" << 57;
        QTest::newRow("wing live 36") << "btnLive36" << 35;
        QTest::newRow("NAV") << "btnNavigate" << 81;
        QTest::newRow("HELP") << "btnHelp" << 83;
        QTest::newRow("RECORD") << "btnRecord" << 79;
        QTest::newRow("PAGE") << "btnPage" << 80;
        QTest::newRow("UNDO") << "btnUndo" << 82;
        QTest::newRow("SELECT") << "btnSelect" << 78;
    }

    void keyLeds()
    {
        QFETCH(QString, name);
        QFETCH(int, led);
        SimLedBtn* key = Key(name);
        for (const bool on : {true, false}) {
            key->click();
            QCOMPARE(gHwApi.GetLedState(E_Leds(led)), on);
            QCOMPARE(key->getLedState(), on);
            QVERIFY(!key->isChecked());
        }
    }

    void theWingViewKeyStaysLit()
    {
        SimLedBtn* view = Key("btnViewWing");
        view->click();
        view->click();
        QVERIFY(view->getLedState());
        QVERIFY(!gHwApi.GetLedState(eLedWing1View));
        view->setLedState(false);
    }

    void allLedsLightTheBoardAndTheSurfaceMarks()
    {
        W("btnLedsOn")->click();
        for (int led = 0; led < eNumLeds; ++led)
            QVERIFY(gHwApi.GetLedState(E_Leds(led)));
        QTRY_VERIFY([this] {
            const QByteArray image = BoardLeds();
            for (const T_LedPair& pair : LedMapSurface) {
                if (pair.slot != 0 && !LitOnBoard(image, int(pair.led)))
                    return false;
            }
            return true;
        }());
        for (const SimLedBtn* key : W<QWidget>("tabSurface")->findChildren<SimLedBtn*>())
            QVERIFY2(key->getLedState(), qPrintable(key->objectName()));
        for (const SimLedBtn* key : W<QWidget>("tabWing")->findChildren<SimLedBtn*>())
            QVERIFY2(!key->getLedState(), qPrintable(key->objectName()));

        W("btnLedsOff")->click();
        for (int led = 0; led < eNumLeds; ++led)
            QVERIFY(!gHwApi.GetLedState(E_Leds(led)));
        for (const SimLedBtn* key : W<QWidget>("tabSurface")->findChildren<SimLedBtn*>())
            QVERIFY(!key->getLedState());
        QTRY_VERIFY(!LitOnBoard(BoardLeds(), 0));
    }

    void theChaseWalksItsTable()
    {
        Hold();
        W("btnChase")->click();
        QVERIFY(mWindow->ChaseOn());
        QCOMPARE(mWindow->ChaseStepIndex(), 0);
        for (int step = 0; step < MainWindow::cChaseSteps; ++step) {
            mWindow->OnChaseTimer();
            for (int led = 0; led < eNumLeds; ++led)
                QCOMPARE(gHwApi.GetLedState(E_Leds(led)), led == MainWindow::cChaseTable[step]);
        }
        QCOMPARE(mWindow->ChaseStepIndex(), 0);
        mWindow->OnChaseTimer();
        QVERIFY(gHwApi.GetLedState(E_Leds(0)));
        QTRY_VERIFY(LitOnBoard(BoardLeds(), 0));
        // Only surface LEDs take part.
        QSet<int> table;
        for (const int led : MainWindow::cChaseTable)
            table << led;
        QCOMPARE(table.size(), MainWindow::cChaseSteps);
        for (const T_LedPair& pair : LedMapSurface)
            QVERIFY(pair.slot == 0 || table.contains(int(pair.led)));

        W("btnChase")->click();
        QVERIFY(!mWindow->ChaseOn());
        QCOMPARE(mWindow->ChaseStepIndex(), 0);
        for (int led = 0; led < eNumLeds; ++led)
            QVERIFY(!gHwApi.GetLedState(E_Leds(led)));
        Release();
    }

    // Faders -------------------------------------------------------------------

    void fadersShowTheHighByte_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("shown");
        // The fake board sends the value as it stands; the link takes 12 bits.
        QTest::newRow("65535: full") << 65535 << 255;
        QTest::newRow("level 240 shows 0") << 15 << 0;
        QTest::newRow("half") << 2048 << 128;
        QTest::newRow("level 256 shows 1") << 16 << 1;
    }

    void fadersShowTheHighByte()
    {
        QFETCH(int, raw);
        QFETCH(int, shown);
        Hold();
        // Showing the window resets what the link knows of the faders, and
        // a position not yet known reads as 0: both go to full first, so
        // that the 0 waited for below is the board's own.
        mSurface->MoveFader(cFaderIndexLive1, 0xFFF);
        mSurface->MoveFader(0, 0xFFF);
        QTRY_COMPARE(gHwApi.GetFaderPos(2) >> 8, 255);
        QTRY_COMPARE(gHwApi.GetFaderPos(0) >> 8, 255);
        mSurface->MoveFader(cFaderIndexLive1, raw);
        mSurface->MoveFader(0, raw);  // the playback master
        QTRY_COMPARE(gHwApi.GetFaderPos(2) >> 8, shown);
        QTRY_COMPARE(gHwApi.GetFaderPos(0) >> 8, shown);  // the master may come in a later message
        mWindow->UpdateFaders();
        QCOMPARE(W<QSlider>("fdrLive01")->value(), shown);
        QCOMPARE(W<QLabel>("lblLive1")->text(), QString::number(shown));
        QCOMPARE(W<QSlider>("fdrPlayMaster")->value(), shown);
        QCOMPARE(W<QLabel>("lblPlayMaster")->text(), QString::number(shown));
        Release();
    }

    // DMX ----------------------------------------------------------------------

    void theRampGoesOutAndMoves()
    {
        Loud();
        Hold();
        Tabs()->setCurrentIndex(MainWindow::eTabDmx);
        SetChecked("chkRxSniff", false);
        SetChecked("chkDmxTxOn", true);
        SetChecked("chkDmxChase", true);
        while (mWindow->DmxPhase() != 0)
            mWindow->UpdateDmx();
        SetChecked("chkDmxChase", false);
        mWindow->UpdateDmx();
        QCOMPARE(gFinalOutput.GetDmx(), Ramp(0));
        QTRY_COMPARE(LastDmx(), Ramp(0));
        QCOMPARE(BYTE(LastDmx()[255]), BYTE(255));
        QCOMPARE(BYTE(LastDmx()[256]), BYTE(0));

        // Run Chase: one step per tick; slot 1 (index 0) follows the phase.
        SetChecked("chkDmxChase", true);
        for (int tick = 0; tick < 10; ++tick)
            mWindow->UpdateDmx();
        QCOMPARE(int(mWindow->DmxPhase()), 10);
        SetChecked("chkDmxChase", false);
        mWindow->UpdateDmx();
        QTRY_COMPARE(LastDmx().left(1), QByteArray(1, char(10)));
        QCOMPARE(LastDmx(), Ramp(10));

        // Off: the pattern stands.
        mWindow->UpdateDmx();
        mWindow->UpdateDmx();
        QCOMPARE(int(mWindow->DmxPhase()), 10);
        QCOMPARE(gFinalOutput.GetDmx(), Ramp(10));

        // The send view: slot i at value v reaches v / 255 of the height.
        const QColor top = PictureColour(W<QLabel>("lblTxView"), QPoint(245, 0));
        QCOMPARE(top, QColor(Qt::green));  // slot 245 holds 255
        QCOMPARE(PictureColour(W<QLabel>("lblTxView"), QPoint(246, 70)), QColor(Qt::black));  // 0
        Release();
    }

    void activateOffSendsZerosAndPaintsTheViewYellow()
    {
        Hold();
        Tabs()->setCurrentIndex(MainWindow::eTabDmx);
        W("chkDmxTxOn")->click();
        QVERIFY(!W("chkDmxTxOn")->isChecked());
        mWindow->UpdateDmx();
        QVERIFY(gFinalOutput.GetDmx().isEmpty());
        QTRY_COMPARE(LastDmx(), QByteArray(MainWindow::cDmxSlots, '\0'));
        QCOMPARE(PictureColour(W<QLabel>("lblTxView")), QColor(Qt::yellow));
        W("chkDmxTxOn")->click();
        Release();
    }

    void sniffingAndSendingExcludeEachOther()
    {
        Hold();
        Tabs()->setCurrentIndex(MainWindow::eTabDmx);
        SetChecked("chkDmxTxOn", true);
        mWindow->UpdateDmx();

        W("chkRxSniff")->click();
        QVERIFY(W("chkRxSniff")->isChecked());
        QVERIFY(!W("chkDmxTxOn")->isChecked());
        QTRY_COMPARE(mSurface->Last(cCmdSniffMode).payload, QByteArray("\0\1", 2));
        // No DMX while sniffing: between two LED images (the device loop
        // sends one every 41 turns at the most) no DMX message comes.
        mSurface->ClearReceived();
        Key("btnLive07")->click();
        QTRY_COMPARE(mSurface->Count(cCmdLeds), 1);
        mSurface->ClearReceived();
        Key("btnLive07")->click();
        QTRY_COMPARE(mSurface->Count(cCmdLeds), 1);
        QCOMPARE(mSurface->Count(cCmdDmx), 0);

        // While sniffing the frame and the view stay.
        const QByteArray frame = gFinalOutput.GetDmx();
        const qint64 view = Picture(W<QLabel>("lblTxView")).cacheKey();
        const BYTE phase = mWindow->DmxPhase();
        mWindow->UpdateDmx();
        QCOMPARE(gFinalOutput.GetDmx(), frame);
        QCOMPARE(Picture(W<QLabel>("lblTxView")).cacheKey(), view);
        QCOMPARE(mWindow->DmxPhase(), phase);

        // Activate ends the sniffing on the board too.
        mSurface->ClearReceived();
        W("chkDmxTxOn")->click();
        QVERIFY(W("chkDmxTxOn")->isChecked());
        QVERIFY(!W("chkRxSniff")->isChecked());
        QTRY_COMPARE(mSurface->Last(cCmdSniffMode).payload, QByteArray("\0\0", 2));
        QTRY_VERIFY(mSurface->Count(cCmdDmx) > 0);
        Release();
        Quiet();
    }

    void sniffedBytesAreDrawn()
    {
        mSurface->SendSniff(255, 0);
        QTRY_VERIFY(!Picture(W<QLabel>("lblRxView")).isNull());
        auto* view = W<QLabel>("lblRxView");
        QCOMPARE(Picture(view).size(), QSize(512, 71));
        QCOMPARE(PictureColour(view, QPoint(0, 0)), QColor(Qt::green));
        QCOMPARE(PictureColour(view, QPoint(1, 70)), QColor(Qt::black));
        QCOMPARE(PictureColour(view, QPoint(2, 70)), QColor(Qt::black));
    }

    // Touch --------------------------------------------------------------------

    void touchesBecomeMouseEvents()
    {
        Tabs()->setCurrentIndex(MainWindow::eTabDmx);
        QAbstractButton* discover = W("btnDiscover");
        QSignalSpy clicks(discover, &QAbstractButton::clicked);
        const QPoint at = discover->mapTo(mWindow, discover->rect().center());
        int releases = 0;
        struct ReleaseCounter : QObject
        {
            int* count;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::MouseButtonRelease)
                    ++*count;
                return false;
            }
        } counter;
        counter.count = &releases;
        discover->installEventFilter(&counter);

        Touch(1, at.x(), at.y());
        QTRY_VERIFY(discover->isDown());
        QCOMPARE(QCursor::pos(), mWindow->pos() + at);
        Touch(0, at.x(), at.y());
        Touch(0, at.x(), at.y());
        // A second byte other than 0: no pointer move, no event.
        Touch(1, 300, 300, 1);
        Sync();
        discover->removeEventFilter(&counter);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(releases, 1);
        QCOMPARE(QCursor::pos(), mWindow->pos() + at);
        QVERIFY(!discover->isDown());
    }

    void aTouchOutsideAnyWidgetOnlyMovesThePointer()
    {
        Touch(1, 800, 240);
        QTRY_COMPARE(QCursor::pos(), mWindow->pos() + QPoint(800, 240));
        Touch(0, 800, 240);
        Sync();
    }

    // The tab checks a panel's calibration: the cross-hair and the grid are
    // drawn where the window's points lie on screen, so a touch at (x, y)
    // shows its lines through (x, y) of the window.
    void theCrossHairFollowsTheTouch_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::newRow("100, 200") << QPoint(100, 200);
        QTest::newRow("near the top left") << QPoint(40, 12);
        QTest::newRow("near the bottom right") << QPoint(780, 440);
    }
    void theCrossHairFollowsTheTouch()
    {
        QFETCH(QPoint, at);
        Hold();
        Tabs()->setCurrentIndex(MainWindow::eTabTouch);
        auto* touch = W<QLabel>("lblTouch");
        // The picture's pixel under a point of the window.
        const auto under = [&](QPoint inWindow) { return touch->mapFrom(mWindow, inWindow); };
        const auto textArea = [&] {
            const QImage image = Picture(touch).toImage().copy(QRect(under(QPoint(700, 2)), QSize(100, 20)));
            int dark = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            return dark;
        };
        T_TouchEvent tev;
        tev.type = 0;
        mWindow->OnTouchEvent(tev);
        mWindow->DrawTouch();
        QCOMPARE(textArea(), 0);
        // The grid is numbered in window points: its (dashed) line 250 lies
        // there, between the lines 300 and 350 across it (and their numbers).
        const auto inkBetweenLines = [&](int x) {
            int ink = 0;
            for (int y = 310; y <= 340; ++y)
                ink += PictureColour(touch, under(QPoint(x, y))) != QColor(Qt::white) ? 1 : 0;
            return ink;
        };
        QVERIFY(inkBetweenLines(250) > 0);
        QCOMPARE(inkBetweenLines(249), 0);
        QCOMPARE(inkBetweenLines(251), 0);

        tev.type = 1;
        tev.x = WORD(at.x());
        tev.y = WORD(at.y());
        mWindow->OnTouchEvent(tev);
        mWindow->DrawTouch();
        const QPoint away(at.x() < 400 ? 333 : 233, at.y() < 240 ? 333 : 133);
        QCOMPARE(PictureColour(touch, under(QPoint(at.x(), away.y()))), QColor(Qt::black));
        QCOMPARE(PictureColour(touch, under(QPoint(away.x(), at.y()))), QColor(Qt::black));
        QCOMPARE(PictureColour(touch, under(QPoint(at.x() + 1, away.y()))), QColor(Qt::white));
        QCOMPARE(PictureColour(touch, under(QPoint(away.x(), at.y() + 1))), QColor(Qt::white));
        QCOMPARE(PictureColour(touch, under(away)), QColor(Qt::white));
        QVERIFY(textArea() > 0);

        // A release of type 0 takes the cross-hair away.
        tev.type = 0;
        mWindow->OnTouchEvent(tev);
        mWindow->DrawTouch();
        QVERIFY(PictureColour(touch, under(QPoint(at.x(), away.y()))) != QColor(Qt::black));
        QCOMPARE(textArea(), 0);
        Release();
    }

    // The pictures of the surface and the wing fit the 800 x 480 screen:
    // nothing reaches past the window's right edge or under its status bar.
    void tabsFitTheScreen_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("Surface") << int(MainWindow::eTabSurface);
        QTest::newRow("Wing") << int(MainWindow::eTabWing);
        QTest::newRow("Status") << int(MainWindow::eTabStatus);
        QTest::newRow("DMX") << int(MainWindow::eTabDmx);
    }
    void tabsFitTheScreen()
    {
        QFETCH(int, tab);
        QCOMPARE(mWindow->size(), QSize(800, 480));
        Tabs()->setCurrentIndex(tab);
        QWidget* page = Tabs()->widget(tab);
        QWidget* central = mWindow->centralWidget();
        // What the operator sees of the page: inside the page, above the
        // status bar and inside the window.
        const QRect seen = QRect(page->mapFrom(central, QPoint(0, 0)), central->size()) & page->rect();
        FormGeometry::Verify(page, seen);
    }

    // A wing alone ------------------------------------------------------------

    void aWingAloneStillShowsItsFaders()
    {
        mSurface->Unplug();
        QTRY_VERIFY(!gKz4.mConnected);
        FakeBoard wing(cProductWing);
        wing.SetIdentity(0x00000A11);
        wing.DrainInBackground();
        wing.Plug();
        QTRY_VERIFY(WingCtrl::GetInstance()->IsConnected(WingCtrl::eWingSlot1));

        Hold();
        wing.MoveFader(cFaderIndexWingLive1, 4095);
        QTRY_COMPARE(gHwApi.GetFaderPos(26), 65535);
        mWindow->OnFaderTimer();
        QCOMPARE(W<QSlider>("fdrLive25")->value(), 255);
        QCOMPARE(W<QLabel>("lblLive25")->text(), QString("255"));

        // The chase waits for the surface.
        W("btnChase")->click();
        const int step = mWindow->ChaseStepIndex();
        mWindow->OnChaseTimer();
        mWindow->OnChaseTimer();
        QCOMPARE(mWindow->ChaseStepIndex(), step);
        W("btnChase")->click();
        Release();
        wing.Unplug();
    }
};

TESSRA_TEST_MAIN(TestTabsTest)
#include "tst_testtabs.moc"
