#include "AppsDlg.h"
#include "HwApi.h"
#include "OperatorAnswers.h"
#include "PagesRig.h"
#include "TestMain.h"

#include <thread>

#include <QLabel>
#include <QPushButton>

// The apps page: each picture opens its page through the page manager,
// Clear opens the clear page, Clear All clears the live scene as one step,
// and a live fader selects its channel or tells that it is not patched.
class AppsPageTest : public PagesRig
{
    Q_OBJECT

    struct T_Box
    {
        QString title;
        QString text;
    };

    // The pages the apps page opens, as probes: whatever the program builds
    // there later, these tests only see whether the page was asked for.
    const QList<E_PageId> cTargets = {eColourPickPage, eColourSlidersPage, ePanTiltPage, eAttribPage,
                                      eAnimateIntensityPage, eAnimateColourPage, eAnimatePositionPage, eShapePage};

    void RegisterTestPages() override
    {
        for (const E_PageId id : cTargets)
            gGuiNavigator.RegisterPage(id, [id](QWidget* parent) { return new ProbePage(id, parent); });
    }

    static ProbePage* Probe(E_PageId id) { return qobject_cast<ProbePage*>(gGuiNavigator.GetPage(id)); }

    QPushButton* Button(const char* name) const { return On<QPushButton>(eAppsPage, name); }

    // Every box the page puts up, answered Ok at once; while the box is up
    // the fader goes on moving.
    void AnswerBoxes(int movingFader)
    {
        gGuiNavigator.SetMessageResponder([this, movingFader](int, const QString& title, const QString& text) {
            mBoxes.append({title, text});
            if (movingFader >= 0)
                mRig->MoveFader(movingFader, 20000);
            return int(eMsgYesOk);
        });
    }

    QList<T_Box> mBoxes;

private slots:
    void init()
    {
        ResetRig();
        for (const E_PageId id : cTargets)
            Probe(id)->ShowAllowed = true;
        mBoxes.clear();
        Open(eAppsPage);
    }

    void pictureButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("page");
        QTest::newRow("picker") << "btnClrPick" << int(eColourPickPage);
        QTest::newRow("sliders") << "btnSliders" << int(eColourSlidersPage);
        QTest::newRow("position") << "btnPosition" << int(ePanTiltPage);
        QTest::newRow("attributes") << "btnAttrib" << int(eAttribPage);
        QTest::newRow("animate intensity") << "btnAnimateI" << int(eAnimateIntensityPage);
        QTest::newRow("animate colour") << "btnAnimateC" << int(eAnimateColourPage);
        QTest::newRow("animate position") << "btnAnimateP" << int(eAnimatePositionPage);
        QTest::newRow("shapes") << "btnShapes" << int(eShapePage);
        QTest::newRow("clear") << "btnClear" << int(eClearPage);
    }

    // Each picture opens its page; a page that refuses leaves the apps page
    // on top. The animate buttons empty the selection before they ask, so
    // it is empty even when the animation page refuses.
    void pictureButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, page);
        const bool animate = button.startsWith(QLatin1String("btnAnimate"));
        PatchChannels(QByteArray("\x00\x01", 2), EngineRig::eDimmer);
        for (const bool allowed : {true, false}) {
            if (Probe(E_PageId(page)))
                Probe(E_PageId(page))->ShowAllowed = allowed;
            else if (!allowed)
                continue;
            gSelection.SetSelection(QByteArray("\x00\x01", 2));
            QSignalSpy asked(&gGuiNavigator, &GuiNavigator::ShowPage);
            Tap(Button(qPrintable(button)));
            QVERIFY(WaitIdle());
            QCOMPARE(asked.count(), 1);
            QCOMPARE(asked.first().first().value<E_PageId>(), E_PageId(page));
            QCOMPARE(gGuiNavigator.CurrentPageId(), allowed ? E_PageId(page) : eAppsPage);
            QCOMPARE(gSelection.GetSelected().isEmpty(), animate);
            if (allowed) {
                emit gGuiNavigator.GoBack();
                QVERIFY(WaitIdle());
                QCOMPARE(gGuiNavigator.CurrentPageId(), eAppsPage);
            }
        }
    }

    void softKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("page");
        QTest::newRow("soft key 1 clears") << 1 << int(eClearPage);
        QTest::newRow("soft key 3 does nothing") << 3 << int(eAppsPage);
    }

    void softKeys()
    {
        QFETCH(int, key);
        QFETCH(int, page);
        QSignalSpy asked(&gGuiNavigator, &GuiNavigator::ShowPage);
        SoftKey(key);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), E_PageId(page));
        QCOMPARE(asked.count(), page == eAppsPage ? 0 : 1);
        QCOMPARE(gUndoStack.count(), 0);
    }

    // The spare button does nothing.
    void spareButton()
    {
        gSelection.SetSelection(QByteArray(1, char(0)));
        const QByteArray selected = gSelection.GetSelected();
        QSignalSpy asked(&gGuiNavigator, &GuiNavigator::ShowPage);
        Tap(Button("btnSpare"));
        QVERIFY(WaitIdle());
        QCOMPARE(asked.count(), 0);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eAppsPage);
        QCOMPARE(gSelection.GetSelected(), selected);
        QCOMPARE(gUndoStack.count(), 0);
    }

    void clearAll_data()
    {
        QTest::addColumn<bool>("softKey");
        QTest::newRow("button") << false;
        QTest::newRow("soft key 2") << true;
    }

    // One undo step "Clear Live Scene" that takes the animation away, an
    // empty selection, and the page closed.
    void clearAll()
    {
        QFETCH(bool, softKey);
        PatchChannels(QByteArray("\x00\x01\x02", 3), EngineRig::eSpot);
        T_AnimateParams animation;
        animation.Type = T_AnimateParams::eIntensity;
        animation.Speed = 60;
        animation.channels = QByteArray("\x00\x01", 2);
        GetLiveScene()->AddAnimation(animation);
        const int steps = gUndoStack.count();
        if (softKey)
            SoftKey(2);
        else
            Tap(Button("btnClearAll"));
        QVERIFY(WaitIdle());
        QCOMPARE(gUndoStack.count(), steps + 1);
        QCOMPARE(gUndoStack.text(steps), QStringLiteral("Clear Live Scene"));
        QCOMPARE(GetLiveScene()->AnimationCount(), 0);
        QVERIFY(gSelection.GetSelected().isEmpty());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        QVERIFY(!gGuiNavigator.BusyLabel() || !gGuiNavigator.BusyLabel()->isVisible());
        gUndoStack.undo();
        QCOMPARE(GetLiveScene()->AnimationCount(), 1);
    }

    void faders_data()
    {
        QTest::addColumn<int>("fader");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("boxes");
        QTest::newRow("unpatched channel 5") << 6 << 65535 << 1;
        QTest::newRow("live master") << int(EngineRig::LiveMasterFader()) << 65535 << 0;
        QTest::newRow("first playback") << int(EngineRig::PlayFader(0)) << 65535 << 0;
        QTest::newRow("patched channel 1") << 2 << 65535 << 0;
    }

    // A live fader of an unpatched channel raises one box per visit, however
    // far it goes on moving; other faders raise none.
    void faders()
    {
        QFETCH(int, fader);
        QFETCH(int, level);
        QFETCH(int, boxes);
        PatchChannels(QByteArray(1, char(0)), EngineRig::eDimmer);
        AnswerBoxes(fader);
        mRig->MoveFader(fader, level);
        QCOMPARE(mBoxes.size(), boxes);
        if (boxes > 0) {
            QCOMPARE(mBoxes.first().title, QStringLiteral("Live Channel Move"));
            QCOMPARE(mBoxes.first().text, QStringLiteral("Channel 5 has not been patched. Try different channel."));
        }
        mRig->MoveFader(fader, level / 3);
        QCOMPARE(mBoxes.size(), boxes);
    }

    // Pulled down to 0 an unpatched channel's fader raises no box; shown
    // anew, the page hears the faders again.
    void faderBackToZero()
    {
        AnswerBoxes(-1);
        mRig->MoveFader(6, 65535);
        QCOMPARE(mBoxes.size(), 1);
        Reopen();
        mRig->MoveFader(6, 0);
        QCOMPARE(mBoxes.size(), 1);
        mRig->MoveFader(6, 65535);
        QCOMPARE(mBoxes.size(), 2);
    }

    // One move of an unpatched channel's fader as the board reports it: a
    // run of reports from the board's thread, queued for the page before
    // the first of them raises the box, and the operator answering it with
    // the surface's key. One box, and the page back on screen.
    void queuedReportsOfOneMove()
    {
        OperatorAnswers answers;
        answers.Key(OperatorAnswers::eYes);
        answers.Key(OperatorAnswers::eYes); // a second box would be answered too, not hang
        std::thread board([] {
            for (int raw = 400; raw <= 4000; raw += 400)
                gHwApi.OnFaderMove(6, raw);
        });
        board.join();
        // Answered, and the slide back over (played on the test's clock).
        const auto settled = [&answers] {
            if (answers.Asked().isEmpty())
                return false;
            WaitIdle();
            return gGuiNavigator.CurrentPageId() == eAppsPage && !gGuiNavigator.IsSliding();
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
        // A box put off until the first has gone comes at the next turn of
        // the event loop.
        QCoreApplication::processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
        QCOMPARE(answers.Asked(), QStringList{QStringLiteral("Live Channel Move")});
        QCOMPARE(answers.Pending(), 1);
    }
};

TESSRA_TEST_MAIN(AppsPageTest)
#include "tst_appspage.moc"
