#include "FileDlg.h"
#include "LogMsg.h"
#include "PinHashFree.h"
#include "Scene.h"
#include "SetupDlg.h"
#include "SetupRig.h"
#include "SliderHandle.h"
#include "TestMain.h"
#include "UndoStack.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

// The setup page among the program's pages: flash level and default fade
// time with their undo steps, the default show saved and deleted behind its
// PIN (answered on the real PIN page), the master PIN, Delete Show through
// the file page, and the page's ways out.
class SetupPageTest : public SetupPagesTest
{
    Q_OBJECT

    static SetupDlg* Page() { return qobject_cast<SetupDlg*>(gGuiNavigator.GetPage(eSetupPage)); }
    static QSlider* Flash() { return Named<QSlider>(eSetupPage, "sldrFlashLevel"); }
    static QSlider* Fade() { return Named<QSlider>(eSetupPage, "sldrFadeTime"); }
    static QPushButton* Button(const char* name) { return Named<QPushButton>(eSetupPage, name); }
    static QString FadeTitle() { return Named<QGroupBox>(eSetupPage, "grpFadeTime")->title(); }
    static bool Open() { return SetupPagesTest::Open(eSetupPage); }
    static bool DefaultShowThere() { return QFileInfo::exists(DefaultShowPath()); }

    static void PutDefaultShow()
    {
        QDir().mkpath(DataPath());
        QFile file(DefaultShowPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Version]\n");
    }

    // Runs a press of the page's button; true once every answer was given
    // and the page is back on top.
    bool Press(void (SetupDlg::*slot)())
    {
        (Page()->*slot)();
        return Answered(*mOperator) && gGuiNavigator.CurrentPageId() == eSetupPage;
    }

    // Neither the settings file nor the log ever holds the digits (a hash's
    // random hex may).
    static void DigitsNowhere(const QByteArray& digits)
    {
        QVERIFY(!WithoutPinHashes(SettingsFile()).contains(digits));
        QFile log(LogFilePath());
        if (log.open(QIODevice::ReadOnly))
            QVERIFY(!log.readAll().contains(digits));
    }

private slots:
    void initTestCase()
    {
        StartRig();
        QVERIFY(Page());
    }

    void cleanupTestCase() { StopRig(); }

    void init()
    {
        NewOperator();
        QFile::remove(DefaultShowPath());
        QDir(DefaultShowPath()).removeRecursively();
        SysSettings::GetInstance()->SetDefaultShowPin(QString());
        SysSettings::GetInstance()->SetMasterPin(QString());
        gUndoStack.clear();
    }

    void cleanup() { DropOperator(); }

    // As first shown, and Save or Delete Default by whether default.kvt is
    // there.
    void firstShown()
    {
        QVERIFY(Open());
        FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
        QVERIFY(!Button("btnSchedule")->isVisible());
        QVERIFY(!Named<QLabel>(eSetupPage, "lblSchedule")->isVisible());
        QVERIFY(Button("btnDefaultShow")->isEnabled());
        QVERIFY(!Button("btnClearDefault")->isEnabled());
        PutDefaultShow();
        QVERIFY(Open());
        QVERIFY(!Button("btnDefaultShow")->isEnabled());
        QVERIFY(Button("btnClearDefault")->isEnabled());
    }

    // The flash level and fade time sliders take a finger: their strips
    // and handles are a finger high, and a touch on the handle leaves the
    // value where it is.
    void slidersForAFinger()
    {
        QVERIFY(Open());
        for (QSlider* slider : {Flash(), Fade()}) {
            QVERIFY(slider->height() >= VexaDlgBase::cFingerSize);
            const QRect handle = SliderHandle(slider);
            QVERIFY2(handle.height() >= VexaDlgBase::cFingerSize,
                     qPrintable(QStringLiteral("%1 handle %2 px high").arg(slider->objectName()).arg(handle.height())));
            const int value = slider->value();
            Tap(slider, QPoint(handle.left() + handle.width() / 2, slider->height() / 2));
            QCOMPARE(slider->value(), value);
        }
    }

    // Whole percent of 65535, cut: 50 % stores 32767, which shows as 49.
    void flashLevel()
    {
        Scene::StoreFlashLevel(65535);
        QVERIFY(Open());
        QCOMPARE(Flash()->value(), 100);
        Flash()->setValue(50);
        QCOMPARE(int(Scene::GetFlashLevel()), 32767);
        QVERIFY(Open());
        QCOMPARE(Flash()->value(), 49);
    }

    // Tenths of a second; a loaded time between the tenths is cut.
    void fadeTime()
    {
        Scene::StoreDefaultFadeTime(2000);
        QVERIFY(Open());
        Fade()->setValue(25);
        QCOMPARE(int(Scene::GetDefaultFadeTime()), 2500);
        QCOMPARE(FadeTitle(), QStringLiteral("Default Fade Time = 2.5 sec"));
        Scene::StoreDefaultFadeTime(2050);
        QVERIFY(Open());
        QCOMPARE(Fade()->value(), 20);
        QCOMPARE(FadeTitle(), QStringLiteral("Default Fade Time = 2.0 sec"));
        // A refresh applies nothing.
        QCOMPARE(int(Scene::GetDefaultFadeTime()), 2050);
    }

    // A drag is one undo step back to where it began; a double UNDO brings
    // the slider to the restored value and pushes nothing.
    void dragsAndDoubleUndo()
    {
        Scene::StoreFlashLevel(65535);
        QVERIFY(Open());
        const int steps = gUndoStack.count();
        for (int percent : {90, 70, 40})
            Flash()->setValue(percent);
        QCOMPARE(gUndoStack.count(), steps + 1);
        QCOMPARE(gUndoStack.index(), steps + 1);
        gGuiNavigator.OnUndo();
        gGuiNavigator.OnUndo();
        QCOMPARE(int(Scene::GetFlashLevel()), 65535);
        QCOMPARE(Flash()->value(), 100);
        QCOMPARE(gUndoStack.count(), steps + 1);
        QCOMPARE(gUndoStack.index(), steps);
    }

    // No PIN stored and No: saved without a lock.
    void saveWithoutLock()
    {
        QVERIFY(Open());
        mOperator->Key(OperatorAnswers::eNo);
        mOperator->Key(OperatorAnswers::eYes);
        QVERIFY(Press(&SetupDlg::OnDefaultShow));
        QVERIFY(DefaultShowThere());
        QVERIFY(!SysSettings::HasDefaultShowPin());
        QCOMPARE(mOperator->Asked(), (QStringList{"Default Show", "Default Show"}));
        QCOMPARE(LastBoxText(), QStringLiteral("Default Show saved successfully."));
        QVERIFY(!Button("btnDefaultShow")->isEnabled());
        QVERIFY(Button("btnClearDefault")->isEnabled());
    }

    // The default-show question breaks its lines where its text does: the
    // box never wraps one of them again, which would leave a word or two
    // alone on a line of their own.
    void defaultShowQuestionLines()
    {
        QVERIFY(Open());
        mOperator->Key(OperatorAnswers::eCancel);
        QVERIFY(Press(&SetupDlg::OnDefaultShow));
        QCOMPARE(mOperator->Asked(), QStringList{"Default Show"});
        QVERIFY(!DefaultShowThere());
        auto* label = gGuiNavigator.GetPage(eMsgBoxPage)->findChild<QLabel*>(QStringLiteral("lblText"));
        QVERIFY(label);
        const QString text = LastBoxText();
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setDefaultFont(label->font());
        document.setHtml(text);
        document.setTextWidth(label->contentsRect().width());
        int laidOut = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            document.documentLayout()->blockBoundingRect(block); // lays the block out
            laidOut += block.layout()->lineCount();
        }
        QCOMPARE(laidOut, text.count(QStringLiteral("<br"), Qt::CaseInsensitive) + 1);
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(text));
    }

    // Yes and four digits: the lock is kept as a hash, the digits nowhere.
    void saveWithNewLock()
    {
        QVERIFY(Open());
        mOperator->Key(OperatorAnswers::eYes);
        mOperator->Pin("2468");
        mOperator->Key(OperatorAnswers::eYes);
        QVERIFY(Press(&SetupDlg::OnDefaultShow));
        QCOMPARE(mOperator->Asked(), (QStringList{"Default Show", "Set PIN", "Default Show"}));
        QVERIFY(DefaultShowThere());
        QVERIFY(SysSettings::CheckDefaultShowPin("2468"));
        QVERIFY(SettingsFile().contains("Default_Show"));
        DigitsNowhere("2468");
    }

    // Six digits are refused with a word and the prompt comes again; NAV on
    // the set prompt saves without a lock; Cancel saves nothing.
    void setPrompt_data()
    {
        QTest::addColumn<QStringList>("pins");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("saves");
        QTest::addColumn<QString>("lock");
        QTest::newRow("six digits, then four")
            << QStringList{"123456", "4321"}
            << QStringList{"Default Show", "Set PIN", "Default Show Lock PIN", "Set PIN", "Default Show"} << 1
            << "4321";
        QTest::newRow("NAV") << QStringList{"nav"} << QStringList{"Default Show", "Set PIN", "Default Show"} << 1
                             << "";
        QTest::newRow("Cancel") << QStringList{"cancel"} << QStringList{"Default Show"} << 0 << "";
    }

    void setPrompt()
    {
        QFETCH(QStringList, pins);
        QFETCH(QStringList, asked);
        QFETCH(int, saves);
        QFETCH(QString, lock);
        QVERIFY(Open());
        if (pins.first() == QLatin1String("cancel")) {
            mOperator->Key(OperatorAnswers::eCancel);
        } else {
            mOperator->Key(OperatorAnswers::eYes);
            for (const QString& pin : qAsConst(pins)) {
                if (pin == QLatin1String("nav")) {
                    mOperator->Key(OperatorAnswers::eNav);
                } else {
                    mOperator->Pin(pin);
                    // The refusal, or the success.
                    mOperator->Key(OperatorAnswers::eYes);
                }
            }
            if (pins.last() == QLatin1String("nav"))
                mOperator->Key(OperatorAnswers::eYes);
        }
        QVERIFY(Press(&SetupDlg::OnDefaultShow));
        QCOMPARE(mOperator->Asked(), asked);
        QCOMPARE(mDefaultSaves, saves);
        QCOMPARE(DefaultShowThere(), saves > 0);
        QCOMPARE(SysSettings::HasDefaultShowPin(), !lock.isEmpty());
        if (!lock.isEmpty())
            QVERIFY(SysSettings::CheckDefaultShowPin(lock));
        QVERIFY(!SysSettings::CheckDefaultShowPin("123456"));
        DigitsNowhere("123456");
    }

    void unlock_data()
    {
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::newRow("stored PIN") << "" << "1357" << true;
        QTest::newRow("wrong PIN") << "" << "9999" << false;
        QTest::newRow("stored PIN and one digit more") << "" << "13570" << false;
        QTest::newRow("master PIN") << "" << "5820" << true;
        QTest::newRow("master PIN and one digit more") << "" << "58201" << false;
        QTest::newRow("changed master, the default") << "1111" << "5820" << false;
        QTest::newRow("changed master") << "1111" << "1111" << true;
    }

    // Save and delete behind the stored PIN or the master PIN, each typed
    // whole.
    void unlock()
    {
        QFETCH(QString, master);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        SysSettings::GetInstance()->SetMasterPin(master);
        SysSettings::GetInstance()->SetDefaultShowPin("1357");
        QVERIFY(Open());
        mOperator->Pin(typed);
        mOperator->Key(OperatorAnswers::eYes);
        QVERIFY(Press(&SetupDlg::OnDefaultShow));
        QCOMPARE(DefaultShowThere(), opens);
        QCOMPARE(mOperator->Asked(), (QStringList{"Unlock", opens ? "Default Show" : "Default Show Lock PIN"}));
        QCOMPARE(LastBoxText(), opens ? QStringLiteral("Default Show saved successfully.")
                                      : QStringLiteral("Incorrect PIN entered."));
        // Unlocking keeps the lock as it was.
        QVERIFY(SysSettings::CheckDefaultShowPin("1357"));

        PutDefaultShow();
        QVERIFY(Open());
        mOperator->Pin(typed);
        mOperator->Key(OperatorAnswers::eYes);
        QVERIFY(Press(&SetupDlg::OnClearDefault));
        QCOMPARE(DefaultShowThere(), !opens);
        QCOMPARE(SysSettings::HasDefaultShowPin(), !opens);
        QCOMPARE(LastBoxText(), opens ? QStringLiteral("Default Show deleted successfully.")
                                      : QStringLiteral("Incorrect PIN.<br>If you do not know the pin, check the "
                                                       "user manual."));
        DigitsNowhere(typed.toLatin1());
    }

    // NAV on the unlock prompt ends save and delete without a word.
    void navOnTheUnlockPrompt()
    {
        SysSettings::GetInstance()->SetDefaultShowPin("1357");
        QVERIFY(Open());
        mOperator->Key(OperatorAnswers::eNav);
        QVERIFY(Press(&SetupDlg::OnDefaultShow));
        QCOMPARE(mDefaultSaves, 0);
        QCOMPARE(mOperator->Asked(), QStringList{"Unlock"});

        PutDefaultShow();
        QVERIFY(Open());
        mOperator->Key(OperatorAnswers::eNav);
        QVERIFY(Press(&SetupDlg::OnClearDefault));
        QVERIFY(DefaultShowThere());
        QVERIFY(SysSettings::CheckDefaultShowPin("1357"));
        QCOMPARE(mOperator->Asked(), (QStringList{"Unlock", "Unlock"}));
    }

    // A folder where default.kvt would go: no success box, the lock as it
    // was, whether it was stored or being set.
    void failedSaveKeepsTheLock_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("stored lock") << "1357" << QStringList{"Unlock"};
        QTest::newRow("new lock") << "" << QStringList{"Default Show", "Set PIN"};
    }

    void failedSaveKeepsTheLock()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, asked);
        SysSettings::GetInstance()->SetDefaultShowPin(stored);
        QVERIFY(QDir().mkpath(DefaultShowPath()));
        QVERIFY(Open());
        if (stored.isEmpty()) {
            mOperator->Key(OperatorAnswers::eYes);
            mOperator->Pin("2468");
        } else {
            mOperator->Pin(stored);
        }
        QVERIFY(Press(&SetupDlg::OnDefaultShow));
        QCOMPARE(mDefaultSaves, 1);
        QCOMPARE(mOperator->Asked(), asked);
        QCOMPARE(SysSettings::HasDefaultShowPin(), !stored.isEmpty());
        if (!stored.isEmpty())
            QVERIFY(SysSettings::CheckDefaultShowPin(stored));
        QVERIFY(!SysSettings::CheckDefaultShowPin("2468"));
    }

    // The lock goes only after the file: a default show that cannot be
    // removed keeps it, and no success is told.
    void deleteRemovesTheLockAfterTheFile()
    {
        SysSettings::GetInstance()->SetDefaultShowPin("1357");
        QVERIFY(QDir().mkpath(DefaultShowPath() + "/inside"));
        QVERIFY(Open());
        QVERIFY(Button("btnClearDefault")->isEnabled());
        mOperator->Pin("1357");
        mOperator->Key(OperatorAnswers::eYes);
        QVERIFY(Press(&SetupDlg::OnClearDefault));
        QCOMPARE(mOperator->Asked(), (QStringList{"Unlock", "Default Show"}));
        QVERIFY(!LastBoxText().contains("successfully"));
        QVERIFY(SysSettings::CheckDefaultShowPin("1357"));
        QVERIFY(QDir(DefaultShowPath()).removeRecursively());
    }

    // Delete Show runs the file page in its delete mode over the shows
    // folder; NAV there comes back here.
    void deleteShowThroughTheFilePage()
    {
        QDir().mkpath(ShowsPath());
        QFile show(ShowsPath() + "Old.kvt");
        QVERIFY(show.open(QIODevice::WriteOnly));
        show.close();
        QVERIFY(Open());
        QStringList offered;
        bool asked = false;
        WhenReady(
            this, [] { return FileDlg::GetInstance()->IsWaiting(); },
            [&] {
                asked = gGuiNavigator.CurrentPageId() == eFilePage;
                offered = FileDlg::GetInstance()->Files();
                gGuiNavigator.OnNavBtn();
                mDblPress->Expire();
            });
        Page()->OnBtnDelShow();
        QVERIFY(WaitIdle());
        QVERIFY(asked);
        QVERIFY(offered.contains("Old.kvt"));
        QCOMPARE(gGuiNavigator.CurrentPageId(), eSetupPage);
        QVERIFY(QFile::exists(ShowsPath() + "Old.kvt"));
    }

    // Soft keys ask for the patch, universes and system settings pages;
    // Remote Triggers for the triggers page.
    void waysOut_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("page");
        QTest::newRow("soft key 1") << 0 << int(ePatchPage);
        QTest::newRow("soft key 2") << 1 << int(eStreamingPage);
        QTest::newRow("soft key 3") << 2 << int(eSystemPage);
        QTest::newRow("Remote Triggers") << -1 << int(eTriggerPage);
    }

    void waysOut()
    {
        QFETCH(int, key);
        QFETCH(int, page);
        QVERIFY(Open());
        QSignalSpy asked(&gGuiNavigator, &GuiNavigator::ShowPage);
        if (key < 0)
            Tap(Button("btnTriggers"), QPoint(40, 40));
        else
            gGuiNavigator.OnSoftButton(BYTE(key));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(int(asked.first().first().value<E_PageId>()), page);
        QVERIFY(WaitIdle());
    }
};

TESSRA_TEST_MAIN(SetupPageTest)
#include "tst_setuppage.moc"
