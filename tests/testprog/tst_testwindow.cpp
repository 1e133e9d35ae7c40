/*
 * Checks one MainWindow from the outside: widgets are looked up by object name and their
 * properties compared with fixed values, while globals such as gKz4 and gHwApi show the state of
 * the services. The slots share that window and run in the order they are declared. It is built
 * unshown, so its start state can be read before firstShowSelectsTheStatusTab shows it, and the
 * shortcut tests rely on it being visible. Changes to the two check boxes, the LEDs and HOME are
 * undone for the tests that follow.
 */
#include "FaderStyles.h"
#include "HwApi.h"
#include "Mocks.h"
#include "SimLedBtn.h"
#include "TestMain.h"
#include "TestProgRig.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>

using namespace TestProgRig;

// TessraTest's window: the form's names, cells and ids, the shell around it
// (tabs, title, shortcuts, timers) and the reduced services it runs on. No
// board is plugged here.
class TestWindowTest : public QObject
{
    Q_OBJECT

private:
    MainWindow* mWindow = nullptr;

    QTabWidget* Tabs() const { return Find<QTabWidget>(mWindow, "tabWidget"); }

private slots:
    void initTestCase()
    {
        PrepareProgram();
        mWindow = new MainWindow;
    }

    void cleanupTestCase()
    {
        gHwApi.Close();
        delete mWindow;
    }

    // A second, plain QMainWindow carries the bare form, so the values the form sets can be told
    // from those MainWindow changes: tab Wing becomes DMX and the title MainWindow becomes
    // TessraTest. Must run before the first show, which moves on to Status.
    void theFormShowsTheWingTabUntilTheWindowTakesOver()
    {
        QMainWindow bare;
        Ui_MainWindow form;
        form.setupUi(&bare);
        QCOMPARE(form.tabWidget->currentIndex(), int(MainWindow::eTabWing));
        QCOMPARE(bare.windowTitle(), QString("MainWindow"));

        QCOMPARE(Tabs()->currentIndex(), int(MainWindow::eTabDmx));
        QCOMPARE(mWindow->windowTitle(), QString("TessraTest"));
        QVERIFY(mWindow->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(mWindow->size(), QSize(800, 480));
        QCOMPARE(Find<QLabel>(mWindow, "lblTouch")->size(), QSize(800, 480));
        QCOMPARE(Find<QLabel>(mWindow, "lblTouch")->pos(), QPoint(-20, 0));
        const QStringList titles{"Status", "DMX", "Touchscreen", "Surface", "Wing"};
        for (int tab = 0; tab < titles.size(); ++tab)
            QCOMPARE(Tabs()->tabText(tab), titles[tab]);
    }

    void firstShowSelectsTheStatusTab()
    {
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow));
        QCOMPARE(Tabs()->currentIndex(), int(MainWindow::eTabStatus));
        QVERIFY(gKz4.isRunning());
        QVERIFY(gWingA.isRunning());
        QVERIFY(gWingB.isRunning());
    }

    void keyIds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        // Ids count up from a base per family: live key n has 19 + n, so 1 gives 20 and 36 gives
        // 55; playback key n has 99 + n, so 11 gives 110; live fader n has 1 + n, so 13 gives 14.
        QTest::newRow("first live key") << "btnLive01" << 20;
        QTest::newRow("last live key of the wing") << "btnLive36" << 55;
        QTest::newRow("first playback key of the wing") << "btnPlay11" << 110;
        QTest::newRow("first playback key") << "btnPlay01" << 100;
        QTest::newRow("first live fader") << "fdrLive01" << 2;
        QTest::newRow("live fader 13") << "fdrLive13" << 14;
        QTest::newRow("last playback fader") << "fdrPlay20" << 69;
        // The position in this list is the id, from 0 for btnNavigate to 8 for btnSoftRight. Fader
        // ids overlap with these: fdrLive01 and btnRecord both have 2, so an id names a widget
        // only together with its kind.
        const QStringList fixed{"btnNavigate", "btnHelp", "btnRecord", "btnPage", "btnUndo",
                                "btnSelect", "btnSoftLeft", "btnSoftMiddle", "btnSoftRight"};
        for (int id = 0; id < fixed.size(); ++id)
            QTest::newRow(qPrintable(fixed[id])) << fixed[id] << id;
        QTest::newRow("wing VIEW") << "btnViewWing" << 200;
        QTest::newRow("wing PAGE") << "btnPageWing" << 201;
    }

    void keyIds()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QWidget* widget = Find(mWindow, name);
        QVERIFY2(widget != nullptr, qPrintable(name));
        QCOMPARE(widget->property("id").toInt(), id);
    }

    void fadersCarryTheirStyleAndMastersNoId()
    {
        for (const char* name : {"fdrLive01", "fdrLive36", "fdrLiveMaster"})
            QCOMPARE(Find<QSlider>(mWindow, name)->styleSheet(), LiveFaderStyle);
        for (const char* name : {"fdrPlay01", "fdrPlay20", "fdrPlayMaster"})
            QCOMPARE(Find<QSlider>(mWindow, name)->styleSheet(), PlayFaderStyle);
        // An unset property would convert to 0, the id of btnNavigate, so validity is tested
        // instead of the number.
        for (const char* name : {"fdrLiveMaster", "fdrPlayMaster", "btnLedsOn", "btnLedsOff", "btnChase"})
            QVERIFY2(!Find(mWindow, name)->property("id").isValid(), qPrintable(name));
    }

    void familySearchFindsOnlyTheValueLabels()
    {
        QStringList found;
        for (const char* frame : {"frmLive", "frmLiveWing"}) {
            // The pattern is a regular expression, not a wildcard: it finds names that hold
            // lblLiv, at any depth below the frame. The comparison below fails on an extra label
            // as well as on a wrong order across the two frames.
            const QList<QLabel*> labels = Find(mWindow, frame)->findChildren<QLabel*>(QRegularExpression("lblLive*"));
            for (const QLabel* label : labels)
                found << label->objectName();
        }
        QStringList expected;
        // Value labels have no leading zero, as in lblLive1, while keys and faders do, as in
        // btnLive01.
        for (int channel = 1; channel <= 36; ++channel)
            expected << QString("lblLive%1").arg(channel);
        QCOMPARE(found, expected);
    }

    void columnTwelvePartsTheSurfaceBanks()
    {
        auto* grid = Find<QGridLayout>(mWindow, "gridLayout_3");
        QVERIFY(grid != nullptr);
        // Gives an empty name for an empty cell and for an item that is no widget.
        const auto nameAt = [grid](int row, int column) {
            QLayoutItem* item = grid->itemAtPosition(row, column);
            return item && item->widget() ? item->widget()->objectName() : QString();
        };
        // Channel 12 sits in column 11 and channel 13 in column 13, so the step between them is
        // two columns. Rows run value label, fader, LED, key; of these only the fader row has
        // something in the gap, label_9.
        QCOMPARE(nameAt(0, 12), QString());
        QCOMPARE(nameAt(1, 12), QString("label_9"));
        QCOMPARE(nameAt(2, 12), QString());
        QCOMPARE(nameAt(3, 12), QString());
        QCOMPARE(nameAt(3, 11), QString("btnLive12"));
        QCOMPARE(nameAt(1, 11), QString("fdrLive12"));
        QCOMPARE(nameAt(0, 13), QString("lblLive13"));
        QCOMPARE(nameAt(2, 13), QString("ledLive13"));
        QCOMPARE(Find<QLabel>(mWindow, "ledLive13")->text(), QString("13"));

        auto* wing = Find<QGridLayout>(mWindow, "gridLayout_12");
        QCOMPARE(wing->itemAtPosition(3, 0)->widget()->objectName(), QString("btnPlay11"));
        QCOMPARE(wing->itemAtPosition(2, 2)->widget()->objectName(), QString("label_54"));
        auto* surfacePlay = Find<QGridLayout>(mWindow, "gridLayout_4");
        QCOMPARE(surfacePlay->itemAtPosition(0, 9)->widget()->objectName(), QString("btnPage"));
        QCOMPARE(surfacePlay->itemAtPosition(4, 9)->widget()->objectName(), QString("btnPlay10"));
    }

    void fadersAndValueLabelsAreDisplaysOnly()
    {
        for (const char* page : {"tabSurface", "tabWing"}) {
            const QList<QSlider*> faders = Find(mWindow, page)->findChildren<QSlider*>();
            // Without this an empty page would pass, as the loop would check nothing.
            QVERIFY(!faders.isEmpty());
            for (const QSlider* fader : faders) {
                QVERIFY2(!fader->isEnabled(), qPrintable(fader->objectName()));
                QCOMPARE(fader->maximum(), 255);
            }
        }
        const QList<QLabel*> labels = mWindow->findChildren<QLabel*>(QRegularExpression("^lbl(Live|Play)"));
        QCOMPARE(labels.size(), 36 + 20 + 2);
        for (const QLabel* label : labels)
            QVERIFY2(!label->isEnabled(), qPrintable(label->objectName()));
        const QList<SimLedBtn*> keys = mWindow->findChildren<SimLedBtn*>();
        QCOMPARE(keys.size(), 36 + 20 + 8);
        for (const SimLedBtn* key : keys)
            QVERIFY2(key->isCheckable(), qPrintable(key->objectName()));
    }

    void tabShortcutsReachTheFirstFourTabs()
    {
        QApplication::setActiveWindow(mWindow);
        QVERIFY(QTest::qWaitForWindowActive(mWindow));
        for (int digit = 0; digit <= 9; ++digit) {
            // Starting from Wing each time shows which digits do nothing: Ctrl+1 leads to index 0
            // and Ctrl+4 to index 3, while Ctrl+0 and Ctrl+5 to Ctrl+9 leave index 4.
            Tabs()->setCurrentIndex(MainWindow::eTabWing);
            QTest::keyClick(mWindow, Qt::Key(Qt::Key_0 + digit), Qt::ControlModifier);
            const int expected = digit >= 1 && digit <= 4 ? digit - 1 : int(MainWindow::eTabWing);
            QCOMPARE(Tabs()->currentIndex(), expected);
        }
    }

    void theTwoCShortcutsActOnTheirOwnTab()
    {
        QApplication::setActiveWindow(mWindow);
        QVERIFY(QTest::qWaitForWindowActive(mWindow));
        auto* autoConnect = Find<QCheckBox>(mWindow, "chkAutoConnect");
        auto* connectButton = Find<QPushButton>(mWindow, "btnConnect");
        auto* chase = Find<QCheckBox>(mWindow, "chkDmxChase");
        QSignalSpy connectClicks(connectButton, &QPushButton::clicked);
        QSignalSpy chaseClicks(chase, &QCheckBox::clicked);

        Tabs()->setCurrentIndex(MainWindow::eTabStatus);
        // With automatic connecting switched off the button becomes enabled; a disabled button
        // would not answer its shortcut.
        autoConnect->click();
        QVERIFY(connectButton->isEnabled());
        // A shortcut clicks its button after the button's short press show.
        QTest::keyClick(mWindow, Qt::Key_C);
        QTRY_COMPARE(connectClicks.count(), 1);
        // Both widgets use the key C; the one on the hidden page stays out of it, as Qt passes
        // over shortcuts of widgets that are not visible.
        QCOMPARE(chaseClicks.count(), 0);

        Tabs()->setCurrentIndex(MainWindow::eTabDmx);
        QTest::keyClick(mWindow, Qt::Key_C);
        QTRY_COMPARE(chaseClicks.count(), 1);
        QCOMPARE(connectClicks.count(), 1);
        // One click has cleared the box, so it starts out checked and needs the second click
        // below.
        QVERIFY(!chase->isChecked());

        // Back as the program starts.
        chase->click();
        Tabs()->setCurrentIndex(MainWindow::eTabStatus);
        autoConnect->click();
        QVERIFY(!connectButton->isEnabled());
        QVERIFY(gKz4.mAutoConnect);
    }

    void withoutABoardOnlyTheTouchPictureIsDrawn()
    {
        QVERIFY(!gKz4.mConnected);
        auto* touch = Find<QLabel>(mWindow, "lblTouch");
        auto* sendView = Find<QLabel>(mWindow, "lblTxView");
        for (const int tab : {MainWindow::eTabDmx, MainWindow::eTabTouch}) {
            Tabs()->setCurrentIndex(tab);
            mWindow->OnFaderTimer();
        }
        QCOMPARE(Picture(touch).size(), QSize(800, 480));
        QVERIFY(Picture(sendView).isNull());
        QVERIFY(gFinalOutput.GetDmx().isEmpty());
        QCOMPARE(Find<QLabel>(mWindow, "lblLive1")->text(), QString("0"));
        Tabs()->setCurrentIndex(MainWindow::eTabStatus);
    }

    void setLedsSkipsNumbersBeyondTheLeds()
    {
        // LED 93 is kept, while 94 and 200 are skipped without disturbing the rest of the list.
        // LED 4 shows that a neighbour is not touched, and the second call shows that LEDs left
        // out of the list keep their state.
        gHwApi.SetLeds({E_Leds(3), E_Leds(93), E_Leds(94), E_Leds(200)}, true);
        QVERIFY(gHwApi.GetLedState(E_Leds(3)));
        QVERIFY(gHwApi.GetLedState(E_Leds(93)));
        QVERIFY(!gHwApi.GetLedState(E_Leds(94)));
        QVERIFY(!gHwApi.GetLedState(E_Leds(4)));
        gHwApi.SetLeds({E_Leds(3), E_Leds(94)}, false);
        QVERIFY(!gHwApi.GetLedState(E_Leds(3)));
        QVERIFY(gHwApi.GetLedState(E_Leds(93)));
        gHwApi.SetLed(E_Leds(93), false);
    }

    void workDirIsCleaned_data()
    {
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("folder");
        QTest::newRow("root") << QByteArray("/") << "/TESSRA";
        QTest::newRow("trailing slash") << QByteArray("/home/op/") << "/home/op/TESSRA";
        // The single dot goes and op/.. cancels out, which leaves /home/op/TESSRA.
        QTest::newRow("dot segments") << QByteArray("/home/./op/../op") << "/home/op/TESSRA";
    }

    void workDirIsCleaned()
    {
        QFETCH(QByteArray, home);
        QFETCH(QString, folder);
        const QByteArray saved = qgetenv("HOME");
        qputenv("HOME", home);
        // HOME is read during the call, and it is put back before the comparison because a failed
        // QCOMPARE returns at once.
        const QString result = workDir();
        qputenv("HOME", saved);
        QCOMPARE(result, folder);
    }

    void theIconIsOurs()
    {
        // A resource that fails to load gives a null image, whose size of 0 x 0 fails the first
        // check.
        const QImage icon(":/main-icon");
        QCOMPARE(icon.size(), QSize(92, 92));
        QVERIFY(icon.hasAlphaChannel());
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QVERIFY(!QApplication::windowIcon().isNull());
    }
};

TESSRA_TEST_MAIN(TestWindowTest)
#include "tst_testwindow.moc"
