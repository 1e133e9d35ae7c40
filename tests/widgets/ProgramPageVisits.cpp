#include "ProgramPageVisits.h"

#include "MemEditDlg.h"
#include "Selection.h"

namespace ProgramPageVisits
{
QList<T_PageVisit> Table()
{
    // One row per id, in id order. Ids without a page object in the program
    // leave Home on top until they have an extra page (then: Shown).
    return {
        T_PageVisit::Shown(eHomePage),
        T_PageVisit::Shown(eHelpPage),
        T_PageVisit::Shown(eAppsPage),
        T_PageVisit::Shown(eSetupPage),
        T_PageVisit::Shown(ePatchPage),
        T_PageVisit::Shown(eToolsPage),
        T_PageVisit::Shown(eUndoPage),
        T_PageVisit::Shown(eFilePage),
        T_PageVisit::Shown(eSelectPage),
        T_PageVisit::Shown(eColourPickPage),
        T_PageVisit::Shown(eColourSelPage),
        // The sample show's heads: channels 9 and 10 RGBW movers, 11 the beam
        // head with gobo, prism and zoom.
        T_PageVisit::Shown(ePanTiltPage, [] { gSelection.SetSelection(QByteArray("\x08\x09", 2)); }),
        T_PageVisit::Shown(eAttribPage, [] { gSelection.SetSelection(QByteArray(1, char(10))); }),
        T_PageVisit::Shown(eAboutPage),
        T_PageVisit::Shown(eMsgBoxPage),
        T_PageVisit::Shown(eAnimateIntensityPage),
        T_PageVisit::Shown(eAnimateColourPage),
        T_PageVisit::Shown(eAnimatePositionPage),
        T_PageVisit::Shown(eFwUpdatePage),
        T_PageVisit::Shown(eSystemPage),
        T_PageVisit::Shown(eClearPage),
        T_PageVisit::Shown(ePatchViewPage),
        T_PageVisit::Shown(eFxtEditPage),
        T_PageVisit::Shown(ePinEntryPage),
        T_PageVisit::Shown(eServicePage),
        // The editor opens only on a memory, as a playback slot's tap gives it.
        T_PageVisit::Shown(eMemEditPage, [] { MemEditDlg::SetMemory(0); }),
        T_PageVisit::Shown(eColourSlidersPage, [] { gSelection.SetSelection(QByteArray(1, char(8))); }),
        T_PageVisit::Shown(eShapePage),
        T_PageVisit::Shown(eRecordPage),
        T_PageVisit::Shown(eLanguagePage),
        T_PageVisit::Shown(eLiveSpeedPage),
        T_PageVisit::Shown(eUnpatchPage),
        T_PageVisit::ShownAs(eSchedulerPage, eHomePage),
        T_PageVisit::ShownAs(eSchedEditPage, eHomePage),
        T_PageVisit::ShownAs(eTimePage, eHomePage),
        T_PageVisit::ShownAs(eWiFiPage, eHomePage),
        T_PageVisit::Shown(eStreamingPage),
        T_PageVisit::Shown(eViewIOPage),
        T_PageVisit::Shown(eTriggerPage),
        T_PageVisit::Shown(eTriggerEditPage),
        T_PageVisit::Shown(eLicensePage),
    };
}

ExtraPageTable ExtraPages()
{
    // {eSomePage, [](QWidget* parent) -> VexaDlgBase* { return new SomeDlg(parent); }},
    return {
    };
}
} // namespace ProgramPageVisits
