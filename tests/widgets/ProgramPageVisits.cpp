#include "ProgramPageVisits.h"

#include "FakeWings.h"
#include "FixtureLibrary.h"
#include "GuiNavigator.h"
#include "GuiTestFrame.h"
#include "HostPlatform.h"
#include "MemEditDlg.h"
#include "SchedEditDlg.h"
#include "Scheduler.h"
#include "SchedulerDlg.h"
#include "Selection.h"
#include "SysSettings.h"
#include "TestAnimationClock.h"
#include "TimeDlg.h"
#include "VirtKbd.h"
#include "WiFiDlg.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace ProgramPageVisits
{
namespace
{
// The page's tab of that name, as a tap on it would choose it, with the
// fixture library's answers to what the tab asked for delivered (a blocking
// request queues behind the others and returns once they are answered).
void ShowTab(VexaDlgBase* page, const QString& name)
{
    for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
        if (QWidget* tab = tabs->findChild<QWidget*>(name))
            tabs->setCurrentWidget(tab);
    }
    for (int round = 0; round < 8; ++round) {
        FixtureLibrary::GetId(QString(), QString());
        QCoreApplication::sendPostedEvents();
    }
}

// Wing 1 connected, and the page shown anew for it (pages read the wings
// when they are shown).
void ShowWithWing(E_PageId id)
{
    WingCtrlTest::SetConnected(0, true);
    emit WingCtrl::GetInstance()->WingOn(0);
    emit gGuiNavigator.GoHome();
    WaitIdle();
    gGuiNavigator.GotoPage(id);
}

void DisconnectWing()
{
    WingCtrlTest::SetConnected(0, false);
    emit WingCtrl::GetInstance()->WingOff(0);
}

// The on-screen keyboard's slide played out on the run's clock.
void SettleKeyboard()
{
    if (TestAnimationClock* clock = TestAnimationClock::Installed())
        clock->Advance(VirtKbd::cSlideMs + 2 * TestAnimationClock::cFrameMs);
}

// The page's field of that name taken by a finger: the keyboard up for it.
void TypeInto(VexaDlgBase* page, const char* name)
{
    if (auto* field = page->findChild<QLineEdit*>(QLatin1String(name)))
        field->setFocus(Qt::MouseFocusReason);
    SettleKeyboard();
}

void PutKeyboardAway()
{
    VirtKbd::Hide();
    SettleKeyboard();
}

// A button of the page tapped.
void Click(VexaDlgBase* page, const char* name)
{
    if (auto* button = page->findChild<QAbstractButton*>(QLatin1String(name)))
        button->click();
}

// The message page as a question with all three answers.
void ShowAnswers(VexaDlgBase* page, bool show)
{
    for (const char* name : {"btnCancel", "btnNo", "btnYes"}) {
        if (auto* button = page->findChild<QPushButton*>(QLatin1String(name)))
            button->setVisible(show);
    }
}

// Recent selections for the selection page to list.
void SelectSome()
{
    for (const QByteArray& channels : {QByteArray("\x00\x01\x02", 3), QByteArray("\x04\x06", 2),
                                       QByteArray("\x08\x09\x0a", 3), QByteArray("\x0b", 1)}) {
        gSelection.SetSelection(channels);
        gSelection.PushHistory();
    }
    gSelection.Clear();
}
} // namespace

QList<T_PageVisit> Table()
{
    // One row per id, in id order. Ids without a page object in the program
    // leave Home on top until they have an extra page (then: Shown).
    return {
        T_PageVisit::Shown(eHomePage),
        T_PageVisit::Shown(eHelpPage),
        T_PageVisit::Shown(eAppsPage),
        T_PageVisit::Shown(eSetupPage),
        // The universe field is enabled only with a wing connected, as the
        // page finds the wings when it is shown.
        T_PageVisit::Shown(ePatchPage)
            .Also(
                QStringLiteral("wing"), [](VexaDlgBase*) { ShowWithWing(ePatchPage); }, DisconnectWing),
        T_PageVisit::Shown(eToolsPage),
        T_PageVisit::Shown(eUndoPage),
        T_PageVisit::Shown(eFilePage),
        T_PageVisit::Shown(eSelectPage, SelectSome),
        T_PageVisit::Shown(eColourPickPage),
        T_PageVisit::Shown(eColourSelPage),
        // The sample show's heads: channels 9 and 10 RGBW movers, 11 the beam
        // head with gobo, prism and zoom.
        T_PageVisit::Shown(ePanTiltPage, [] { gSelection.SetSelection(QByteArray("\x08\x09", 2)); }),
        T_PageVisit::Shown(eAttribPage, [] { gSelection.SetSelection(QByteArray(1, char(10))); }),
        T_PageVisit::Shown(eAboutPage),
        T_PageVisit::Shown(eMsgBoxPage)
            .Also(
                QStringLiteral("question"), [](VexaDlgBase* page) { ShowAnswers(page, true); },
                [] { ShowAnswers(gGuiNavigator.GetPage(eMsgBoxPage), false); }),
        T_PageVisit::Shown(eAnimateIntensityPage),
        T_PageVisit::Shown(eAnimateColourPage),
        T_PageVisit::Shown(eAnimatePositionPage),
        // No firmware image was chosen on the sample show: the page stays shut.
        T_PageVisit::Refused(eFwUpdatePage),
        T_PageVisit::Shown(eSystemPage),
        T_PageVisit::Shown(eClearPage),
        T_PageVisit::Shown(ePatchViewPage),
        // It opens on Attributes.
        T_PageVisit::Shown(eFxtEditPage)
            .Also(QStringLiteral("load"), [](VexaDlgBase* page) { ShowTab(page, QStringLiteral("tabLoad")); })
            .Also(
                QStringLiteral("information"), [](VexaDlgBase* page) { ShowTab(page, QStringLiteral("tabInfo")); },
                [] { ShowTab(gGuiNavigator.GetPage(eFxtEditPage), QStringLiteral("tabAttrib")); }),
        T_PageVisit::Shown(ePinEntryPage),
        T_PageVisit::Shown(eServicePage),
        // The editor opens only on a memory, as a playback slot's tap gives it:
        // the chase, whose Speed, Cross Fade and Direction tabs a cue list hides.
        T_PageVisit::Shown(eMemEditPage, [] { MemEditDlg::SetMemory(1); })
            .Also(
                QStringLiteral("keyboard"), [](VexaDlgBase* page) { TypeInto(page, "edtMemName"); }, PutKeyboardAway)
            .Also(QStringLiteral("cuelist"),
                  [](VexaDlgBase*) {
                      // Left before another memory is chosen: leaving
                      // applies the shown memory's name to the memory edited.
                      emit gGuiNavigator.GoHome();
                      WaitIdle();
                      MemEditDlg::SetMemory(0);
                      gGuiNavigator.GotoPage(eMemEditPage);
                  }),
        T_PageVisit::Shown(eColourSlidersPage, [] { gSelection.SetSelection(QByteArray(1, char(8))); }),
        T_PageVisit::Shown(eShapePage),
        T_PageVisit::Shown(eRecordPage),
        T_PageVisit::Shown(eLanguagePage),
        T_PageVisit::Shown(eLiveSpeedPage),
        T_PageVisit::Shown(eUnpatchPage),
        T_PageVisit::Shown(eSchedulerPage),
        T_PageVisit::Shown(eSchedEditPage)
            .Also(QStringLiteral("day"), [](VexaDlgBase* page) { Click(page, "btnDay"); })
            .Also(QStringLiteral("date"), [](VexaDlgBase* page) { Click(page, "btnDate"); }),
        T_PageVisit::Shown(eTimePage),
        T_PageVisit::Shown(eWiFiPage),
        T_PageVisit::Shown(eStreamingPage),
        T_PageVisit::Shown(eViewIOPage),
        T_PageVisit::Shown(eTriggerPage),
        T_PageVisit::Shown(eTriggerEditPage),
        T_PageVisit::Shown(eLicensePage),
    };
}

namespace
{
// Four events of the sample show's memories, one of each kind of time,
// stored once however often a page is built.
void AddSampleEvents()
{
    Scheduler* scheduler = Scheduler::GetInstance();
    if (scheduler->NumEvents() > 0)
        return;
    T_SchedEvent opening;
    opening.Name = QStringLiteral("Doors open");
    opening.Memory = 0;
    opening.Scene = 0;
    opening.Time = QStringLiteral("19:30:00");
    for (int day = 0; day < 5; ++day)
        opening.Days[day] = true;
    T_SchedEvent dusk;
    dusk.Name = QStringLiteral("Facade at dusk");
    dusk.Memory = 2;
    dusk.Scene = 0;
    dusk.Sunset = true;
    dusk.Offset = -30;
    for (int day = 0; day < 7; ++day)
        dusk.Days[day] = true;
    T_SchedEvent gala;
    gala.Name = QStringLiteral("Gala chase");
    gala.Memory = 1;
    gala.Date = QStringLiteral("2026-Dec-31");
    gala.Time = QStringLiteral("23:59:00");
    T_SchedEvent night;
    night.Name = QStringLiteral("Night off");
    night.AllCuesOff = true;
    night.Level = 0;
    night.Time = QStringLiteral("01:00:00");
    night.Days[5] = true;
    night.Days[6] = true;
    for (const T_SchedEvent& event : {opening, dusk, gala, night})
        scheduler->StoreEvent(event);
}

// A network scan as the board's tool prints it.
const QByteArray cSampleScan = QByteArrayLiteral("wlan0     Scan completed :\n"
                                                 "          Cell 01 - Address: 02:11:22:33:44:01\n"
                                                 "                    ESSID:\"Theatre Stage\"\n"
                                                 "          Cell 02 - Address: 02:11:22:33:44:02\n"
                                                 "                    ESSID:\"Foyer Guest\"\n"
                                                 "          Cell 03 - Address: 02:11:22:33:44:03\n"
                                                 "                    ESSID:\"\"\n"
                                                 "          Cell 04 - Address: 02:11:22:33:44:04\n"
                                                 "                    ESSID:\"Backstage Crew\"\n");

// A console in central Europe: its time zone, daylight saving from the last
// Sunday of March to the last of October, a time server and its place.
void SetSampleTimeAndPlace()
{
    T_TimeSettings time;
    time.TimeZone = QStringLiteral("1");
    time.NtpAddress = QStringLiteral("192.168.1.10");
    time.DstStart = QStringLiteral("3.5.6/02:00:00");
    time.DstEnd = QStringLiteral("10.5.6/03:00:00");
    Scheduler::GetInstance()->SetTimeSettings(time);
    SysSettings::GetInstance()->SaveLocation(48.2f, 16.4f);
}
} // namespace

ExtraPageTable ExtraPages()
{
    // {eSomePage, [](QWidget* parent) -> VexaDlgBase* { return new SomeDlg(parent); }},
    return {
        {eSchedulerPage,
         [](QWidget* parent) -> VexaDlgBase* {
             AddSampleEvents();
             return new SchedulerDlg(parent);
         }},
        // The dusk event in the editor, its sunset time at the sample
        // place in its own time zone.
        {eSchedEditPage,
         [](QWidget* parent) -> VexaDlgBase* {
             AddSampleEvents();
             SetSampleTimeAndPlace();
             auto* page = new SchedEditDlg(parent);
             page->SetRecord(Scheduler::GetInstance()->GetEvent(1));
             return page;
         }},
        // Daylight saving from the last Sunday of March to the last of
        // October, at a location.
        {eTimePage,
         [](QWidget* parent) -> VexaDlgBase* {
             SetSampleTimeAndPlace();
             return new TimeDlg(parent);
         }},
        // A client of a stored network, with the networks of a scan.
        {eWiFiPage,
         [](QWidget* parent) -> VexaDlgBase* {
             T_WiFiParams client;
             client.Mode = eWiFiClient;
             client.Ssid = QStringLiteral("Theatre Stage");
             client.Password = QStringLiteral("stage-door-42");
             client.StaticIp = QStringLiteral("192.168.1.60");
             client.Netmask = QStringLiteral("255.255.255.0");
             SysSettings::GetInstance()->ApplyWiFi(client, false);
             if (auto* host = dynamic_cast<HostPlatform*>(&Platform::Get()))
                 host->SetCannedOutput(QStringLiteral("iwlist"), cSampleScan);
             auto* page = new WiFiDlg(parent);
             page->OnBtnRefresh();
             return page;
         }},
    };
}
} // namespace ProgramPageVisits
