#include "GuiNavigator.h"
#include "ManualTimer.h"
#include "SchedEditDlg.h"
#include "SetupRig.h"
#include "TestMain.h"
#include "TimeDlg.h"
#include "TriggerEditDlg.h"
#include "WiFiDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

// What the operator types on a page and has not applied yet stays while
// the operator looks elsewhere (Help, the undo history, the page's own
// view) and comes back with NAV; a new opening of the page starts from the
// stored settings again. Over every page with a field to type in, the Time,
// Wi-Fi and event editor pages added beside the program's pages.
class FormVisitsTest : public SetupPagesTest
{
    Q_OBJECT

    static bool OpenPage(E_PageId id)
    {
        if (id != eTriggerEditPage && id != eSchedEditPage)
            return Open(id);
        GoHome();
        if (id == eTriggerEditPage)
            TriggerEditDlg::NewTrigger();
        else
            SchedEditDlg::NewEvent();
        return WaitIdle() && gGuiNavigator.CurrentPageId() == id;
    }

    // Leaves for the visit and comes back with NAV; false when a page did
    // not come on top.
    bool Visit(const QString& visit, E_PageId back)
    {
        E_PageId away = eHelpPage;
        if (visit == QLatin1String("help")) {
            gGuiNavigator.OnHelp();
        } else if (visit == QLatin1String("undo")) {
            gGuiNavigator.OnUndo();
            mDblPress->Expire();
            away = eUndoPage;
        } else {
            away = back == ePatchPage ? ePatchViewPage : eViewIOPage;
            gGuiNavigator.GotoPage(away);
        }
        if (!WaitIdle() || gGuiNavigator.CurrentPageId() != away)
            return false;
        gGuiNavigator.OnNavBtn();
        mDblPress->Expire();
        return WaitIdle() && gGuiNavigator.CurrentPageId() == back;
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
    }

    void cleanupTestCase() { StopRig(); }

    void init() { NewOperator(); }
    void cleanup() { DropOperator(); }

    void typingKept_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("choice"); // a button pressed before typing, "" for none
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("visit");
        struct T_Field
        {
            const char* name;
            E_PageId page;
            const char* choice;
            const char* field;
            const char* typed;
            bool view;
        };
        const T_Field fields[] = {
            {"network name", eSystemPage, "", "edtNetName", "Balcony Rig", false},
            {"static address", eSystemPage, "radioStatic", "editAddressS", "10.1.2.3", false},
            {"Art-Net net", eStreamingPage, "", "edtArtOutNet", "5", true},
            {"Art-Net subnet", eStreamingPage, "", "edtArtOutSubnet", "3", true},
            {"patch search", ePatchPage, "", "edtSearch", "wash", true},
            {"trigger name", eTriggerEditPage, "", "edtName", "Typed", false},
            {"event name", eSchedEditPage, "", "edtName", "Dawn", false},
            {"time zone", eTimePage, "", "edtTimeZone", "03:30", false},
            {"NTP server", eTimePage, "", "edtNtpServer", "10.9.8.7", false},
            {"Wi-Fi network", eWiFiPage, "radioClient", "edtSSID", "Venue", false},
        };
        for (const T_Field& f : fields) {
            QStringList visits{QStringLiteral("help"), QStringLiteral("undo")};
            if (f.view)
                visits << QStringLiteral("view");
            for (const QString& visit : visits)
                QTest::addRow("%s, %s", f.name, qPrintable(visit))
                    << int(f.page) << f.choice << f.field << f.typed << visit;
        }
    }

    // Typed, away and back: the text is there. Left and opened anew: it is
    // not.
    void typingKept()
    {
        QFETCH(int, page);
        QFETCH(QString, choice);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, visit);
        const E_PageId id = E_PageId(page);
        QVERIFY(OpenPage(id));
        if (!choice.isEmpty())
            Named<QAbstractButton>(id, qPrintable(choice))->click();
        QLineEdit* edit = Named<QLineEdit>(id, qPrintable(field));
        QVERIFY(edit->isVisible() && edit->isEnabled());
        QApplication::setActiveWindow(mFrame);
        QTRY_VERIFY(mFrame->isActiveWindow());
        edit->setFocus(Qt::MouseFocusReason);
        QVERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), typed);

        QVERIFY(Visit(visit, id));
        QCOMPARE(edit->text(), typed);
        if (!choice.isEmpty())
            QVERIFY(Named<QAbstractButton>(id, qPrintable(choice))->isChecked());

        QVERIFY(OpenPage(id));
        QVERIFY(edit->text() != typed);
    }
};

TESSRA_TEST_MAIN(FormVisitsTest)
#include "tst_formvisits.moc"
