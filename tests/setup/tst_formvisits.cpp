#include "GuiNavigator.h"
#include "ManualTimer.h"
#include "MemEditDlg.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "SchedEditDlg.h"
#include "SetupRig.h"
#include "TestMain.h"
#include "TimeDlg.h"
#include "TriggerEditDlg.h"
#include "WiFiDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryFile>

// What the operator types on a page and has not applied yet stays while
// the operator looks elsewhere (Help, the undo history, the page's own
// view, a box the page asks) and comes back with NAV: the text, the tab, what
// is enabled and checked; a new opening of the page starts from the stored
// settings again. Over every page with a field to type in, the Time, Wi-Fi
// and event editor pages added beside the program's pages; the memory
// editor on a memory of two cues.
class FormVisitsTest : public SetupPagesTest
{
    Q_OBJECT

    static bool OpenPage(E_PageId id)
    {
        if (id != eTriggerEditPage && id != eSchedEditPage && id != eMemEditPage)
            return Open(id);
        GoHome();
        if (id == eTriggerEditPage)
            TriggerEditDlg::NewTrigger();
        else if (id == eSchedEditPage)
            SchedEditDlg::NewEvent();
        else {
            // As a playback slot opens it.
            MemEditDlg::SetMemory(cMemory);
            gGuiNavigator.GotoPage(eMemEditPage);
        }
        return WaitIdle() && gGuiNavigator.CurrentPageId() == id;
    }

    static const WORD cMemory = 4;

    // What the operator sees of a page's form: each control's enabled and
    // checked state, each field's text, each tab and stack's current page.
    static QStringList Form(E_PageId id)
    {
        QStringList form;
        const QList<QWidget*> widgets = gGuiNavigator.GetPage(id)->findChildren<QWidget*>();
        for (const QWidget* widget : widgets) {
            if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
                continue;
            QString state =
                widget->objectName() + (widget->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
            if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
                if (button->isCheckable())
                    state += button->isChecked() ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
            } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
                state += QStringLiteral(" '%1'").arg(edit->text());
            } else if (const auto* tabs = qobject_cast<const QTabWidget*>(widget)) {
                state += QStringLiteral(" tab %1").arg(tabs->currentIndex());
            } else if (const auto* stack = qobject_cast<const QStackedWidget*>(widget)) {
                state += QStringLiteral(" page %1").arg(stack->currentIndex());
            }
            form << state;
        }
        // A tab shown raises its page among its siblings: the order of the
        // children is no part of the form.
        form.sort();
        return form;
    }

    // What was and what is of two forms that differ.
    static QString Changes(const QStringList& before, const QStringList& after)
    {
        QStringList changes;
        for (const QString& state : before) {
            if (!after.contains(state))
                changes << QStringLiteral("was ") + state;
        }
        for (const QString& state : after) {
            if (!before.contains(state))
                changes << QStringLiteral("is ") + state;
        }
        return changes.join(QStringLiteral("; "));
    }

    // Leaves for the visit and comes back with NAV (from a box, with the
    // operator's No); false when a page did not come on top.
    bool Visit(const QString& visit, E_PageId back, const QString& asking)
    {
        if (visit == QLatin1String("box")) {
            mOperator->Key(OperatorAnswers::eNo);
            Named<QAbstractButton>(back, qPrintable(asking))->click();
            return Answered(*mOperator) && gGuiNavigator.CurrentPageId() == back;
        }
        return VisitAndComeBack(visit, back == ePatchPage ? ePatchViewPage : eViewIOPage);
    }

private slots:
    void initTestCase()
    {
        gGuiNavigator.RegisterPage(eTimePage, [](QWidget* parent) { return new TimeDlg(parent); });
        gGuiNavigator.RegisterPage(eWiFiPage, [](QWidget* parent) { return new WiFiDlg(parent); });
        gGuiNavigator.RegisterPage(eSchedEditPage, [](QWidget* parent) { return new SchedEditDlg(parent); });
        StartRig();
        for (E_PageId id : {eTimePage, eWiFiPage, eSchedEditPage})
            QVERIFY(gGuiNavigator.AddPage(id, mFrame, mFrame->layout()));
        // The pages' clocks stand still: nothing here waits on them.
        qobject_cast<TimeDlg*>(gGuiNavigator.GetPage(eTimePage))->SetClockTimer(new ManualRepeatingTimer(1000));
        qobject_cast<SchedEditDlg*>(gGuiNavigator.GetPage(eSchedEditPage))
            ->SetClockTimer(new ManualRepeatingTimer(1000));
        // A memory of two cues for the memory editor.
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(QStringLiteral("[Memory%1]\nName=Opening\nIsChase=false\nNumScenes=2\n"
                                  "[Memory%1-Cue0]\nName=Cue 1\n[Memory%1-Cue1]\nName=Cue 2\n")
                       .arg(cMemory)
                       .toUtf8());
        file.close();
        QSettings show(file.fileName(), QSettings::IniFormat);
        auto* memory = new Memory(cMemory);
        memory->Load(show);
        gMemoryStore.AddMemory(memory);
        QCOMPARE(memory->CueCount(), 2);
        // The custom fixture editor has a footprint: its Save is enabled on
        // the Information tab.
        Named<QSpinBox>(eFxtEditPage, "spinFootprint")->setValue(4);
    }

    void cleanupTestCase() { StopRig(); }

    void init() { NewOperator(); }
    void cleanup() { DropOperator(); }

    void typingKept_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("choices"); // buttons pressed, "list:row" rows chosen, before typing
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("visit");
        QTest::addColumn<QString>("asking"); // the button that asks, for a box
        QTest::addColumn<QString>("anew");   // what a new opening does to the text or the form
        struct T_Field
        {
            const char* name;
            E_PageId page;
            QStringList choices;
            const char* field;
            const char* typed;
            bool view;
            const char* asking;
            const char* anew;
        };
        // A new opening loads the stored settings over the text ("reloads");
        // the memory's name is applied whenever the editor is left, so a new
        // opening shows it stored ("applied"); the fixture editor keeps its
        // fields for the next visit, and a new opening takes it back to the
        // Attributes tab with Save off ("restarts").
        const T_Field fields[] = {
            {"network name", eSystemPage, {}, "edtNetName", "Balcony Rig", false, "", "reloads"},
            {"static address", eSystemPage, {"radioStatic"}, "editAddressS", "10.1.2.3", false, "", "reloads"},
            {"Art-Net net", eStreamingPage, {}, "edtArtOutNet", "5", true, "", "reloads"},
            {"Art-Net subnet", eStreamingPage, {}, "edtArtOutSubnet", "3", true, "", "reloads"},
            {"patch search", ePatchPage, {}, "edtSearch", "wash", true, "", "reloads"},
            {"trigger name", eTriggerEditPage, {}, "edtName", "Typed", false, "", "reloads"},
            {"event name", eSchedEditPage, {}, "edtName", "Dawn", false, "", "reloads"},
            {"time zone", eTimePage, {}, "edtTimeZone", "03:30", false, "", "reloads"},
            {"NTP server", eTimePage, {}, "edtNtpServer", "10.9.8.7", false, "", "reloads"},
            {"Wi-Fi network", eWiFiPage, {"radioClient"}, "edtSSID", "Venue", false, "", "reloads"},
            {"memory name", eMemEditPage, {}, "edtMemName", "Gala", false, "btnDeleteMem", "applied"},
            {"cue name", eMemEditPage, {}, "edtSceneName", "kept", false, "btnDeleteMem", "reloads"},
            {"second cue's name",
             eMemEditPage,
             {"lstCues:1"},
             "edtSceneName",
             "kept",
             false,
             "btnDeleteMem",
             "reloads"},
            {"custom make", eFxtEditPage, {"btnNext"}, "edtVendor", "Acme", false, "btnClear", "restarts"},
            {"custom model", eFxtEditPage, {"btnNext"}, "edtModel", "Spot 4", false, "btnClear", "restarts"},
        };
        for (const T_Field& f : fields) {
            QStringList visits{QStringLiteral("help"), QStringLiteral("undo")};
            if (f.view)
                visits << QStringLiteral("view");
            if (qstrlen(f.asking) > 0)
                visits << QStringLiteral("box");
            for (const QString& visit : visits)
                QTest::addRow("%s, %s", f.name, qPrintable(visit))
                    << int(f.page) << f.choices << f.field << f.typed << visit << f.asking << f.anew;
        }
    }

    // Typed, away and back: the text is there, and the form as it was (its
    // tab, what is enabled and checked). Left and opened anew: the text is
    // not, or the form starts anew around it.
    void typingKept()
    {
        QFETCH(int, page);
        QFETCH(QStringList, choices);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, visit);
        QFETCH(QString, asking);
        QFETCH(QString, anew);
        const E_PageId id = E_PageId(page);
        QVERIFY(OpenPage(id));
        for (const QString& choice : qAsConst(choices)) {
            const QStringList listRow = choice.split(QLatin1Char(':'));
            if (listRow.size() == 1) {
                Named<QAbstractButton>(id, qPrintable(choice))->click();
                continue;
            }
            auto* list = Named<QListWidget>(id, qPrintable(listRow.at(0)));
            list->clearSelection();
            list->item(listRow.at(1).toInt())->setSelected(true);
        }
        QLineEdit* edit = Named<QLineEdit>(id, qPrintable(field));
        QVERIFY(edit->isVisible() && edit->isEnabled());
        QApplication::setActiveWindow(mFrame);
        QTRY_VERIFY(mFrame->isActiveWindow());
        edit->setFocus(Qt::MouseFocusReason);
        QVERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), typed);
        edit->clearFocus();
        const QStringList form = Form(id);

        QVERIFY(Visit(visit, id, asking));
        QCOMPARE(edit->text(), typed);
        QVERIFY2(Form(id) == form, qPrintable(Changes(form, Form(id))));

        QVERIFY(OpenPage(id));
        if (anew == QLatin1String("restarts"))
            QVERIFY2(Form(id) != form, "a new opening kept the form");
        else if (anew == QLatin1String("applied"))
            QCOMPARE(edit->text(), typed);
        else
            QVERIFY(edit->text() != typed);
    }
};

TESSRA_TEST_MAIN(FormVisitsTest)
#include "tst_formvisits.moc"
