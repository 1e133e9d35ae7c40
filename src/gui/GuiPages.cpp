/*
 * Ties page ids to the dialog classes that draw them, so that code asking for a page needs its id
 * and not its class. RegisterGuiPages hands the shared gGuiNavigator one small factory per id; no
 * dialog is built while it runs. A dialog comes into being when its factory is called with a
 * parent widget, and each such call makes a new object. The dialog headers are gathered here
 * because a factory needs the complete class, both for the new expression and to turn the result
 * into a base pointer.
 */
#include "GuiPages.h"

#include "AboutDlg.h"
#include "AnimateDlg.h"
#include "AppsDlg.h"
#include "AttribDlg.h"
#include "ClearDlg.h"
#include "ColourPickDlg.h"
#include "ColourSelDlg.h"
#include "ColourSlidersDlg.h"
#include "EffectParams.h"
#include "FileDlg.h"
#include "FwUpdateDlg.h"
#include "FxtEdit.h"
#include "GuiNavigator.h"
#include "HomeDlg.h"
#include "MemEditDlg.h"
#include "RecordDlg.h"
#include "PanTiltDlg.h"
#include "PatchDlg.h"
#include "PatchViewDlg.h"
#include "LanguageDlg.h"
#include "LicenseDlg.h"
#include "SelectDlg.h"
#include "ServiceDlg.h"
#include "SetupDlg.h"
#include "ShapeDlg.h"
#include "StreamingDlg.h"
#include "SystemDlg.h"
#include "TriggerDlg.h"
#include "TriggerEditDlg.h"
#include "UnpatchDlg.h"
#include "ToolsDlg.h"
#include "ViewIODlg.h"
#include "LiveSpeedDlg.h"
#include "UndoDlg.h"

// Adding a page takes an id, the include of its class and a line here. The ids are passed
// explicitly, so the order of the lines doesn't set which id gets which class.
void RegisterGuiPages()
{
    // One line per page class. The message, help and PIN pages come with
    // the framework itself.
    gGuiNavigator.RegisterPage(eHomePage, [](QWidget* parent) { return new HomeDlg(parent); });
    // The factories capture nothing, so they hold no reference to this function's locals and stay
    // valid after it returns. The parent arrives only when a factory is called.
    gGuiNavigator.RegisterPage(eAppsPage, [](QWidget* parent) { return new AppsDlg(parent); });
    gGuiNavigator.RegisterPage(eSelectPage, [](QWidget* parent) { return new SelectDlg(parent); });
    gGuiNavigator.RegisterPage(eClearPage, [](QWidget* parent) { return new ClearDlg(parent); });
    gGuiNavigator.RegisterPage(eUndoPage, [](QWidget* parent) { return new UndoDlg(parent); });
    gGuiNavigator.RegisterPage(eSetupPage, [](QWidget* parent) { return new SetupDlg(parent); });
    gGuiNavigator.RegisterPage(eSystemPage, [](QWidget* parent) { return new SystemDlg(parent); });
    gGuiNavigator.RegisterPage(eServicePage, [](QWidget* parent) { return new ServiceDlg(parent); });
    gGuiNavigator.RegisterPage(eToolsPage, [](QWidget* parent) { return new ToolsDlg(parent); });
    gGuiNavigator.RegisterPage(eMemEditPage, [](QWidget* parent) { return new MemEditDlg(parent); });
    gGuiNavigator.RegisterPage(eRecordPage, [](QWidget* parent) { return new RecordDlg(parent); });
    gGuiNavigator.RegisterPage(eFilePage, [](QWidget* parent) { return new FileDlg(parent); });
    gGuiNavigator.RegisterPage(eAboutPage, [](QWidget* parent) { return new AboutDlg(parent); });
    gGuiNavigator.RegisterPage(eFwUpdatePage, [](QWidget* parent) { return new FwUpdateDlg(parent); });
    // The three colour pages are separate classes, so unlike the animate pages below they need no
    // type argument.
    gGuiNavigator.RegisterPage(eColourPickPage, [](QWidget* parent) { return new ColourPickDlg(parent); });
    gGuiNavigator.RegisterPage(eColourSelPage, [](QWidget* parent) { return new ColourSelDlg(parent); });
    gGuiNavigator.RegisterPage(eColourSlidersPage, [](QWidget* parent) { return new ColourSlidersDlg(parent); });
    gGuiNavigator.RegisterPage(eAttribPage, [](QWidget* parent) { return new AttribDlg(parent); });
    gGuiNavigator.RegisterPage(ePanTiltPage, [](QWidget* parent) { return new PanTiltDlg(parent); });
    gGuiNavigator.RegisterPage(eStreamingPage, [](QWidget* parent) { return new StreamingDlg(parent); });
    gGuiNavigator.RegisterPage(eViewIOPage, [](QWidget* parent) { return new ViewIODlg(parent); });
    // One animate page class, built once per type of animation.
    gGuiNavigator.RegisterPage(eAnimateIntensityPage,
                               [](QWidget* parent) { return new AnimateDlg(parent, T_AnimateParams::eIntensity); });
    // A factory receives nothing but the parent, so the type of animation has to be fixed inside
    // it. Asking for eAnimateColourPage, for example, runs new AnimateDlg(parent,
    // T_AnimateParams::eColour). Id and type must be kept in step by hand: a mismatched pair still
    // compiles, but opens the page for another type.
    gGuiNavigator.RegisterPage(eAnimateColourPage,
                               [](QWidget* parent) { return new AnimateDlg(parent, T_AnimateParams::eColour); });
    gGuiNavigator.RegisterPage(eAnimatePositionPage,
                               [](QWidget* parent) { return new AnimateDlg(parent, T_AnimateParams::ePosition); });
    gGuiNavigator.RegisterPage(eShapePage, [](QWidget* parent) { return new ShapeDlg(parent); });
    gGuiNavigator.RegisterPage(eLiveSpeedPage, [](QWidget* parent) { return new LiveSpeedDlg(parent); });
    gGuiNavigator.RegisterPage(ePatchPage, [](QWidget* parent) { return new PatchDlg(parent); });
    gGuiNavigator.RegisterPage(ePatchViewPage, [](QWidget* parent) { return new PatchViewDlg(parent); });
    gGuiNavigator.RegisterPage(eUnpatchPage, [](QWidget* parent) { return new UnpatchDlg(parent); });
    gGuiNavigator.RegisterPage(eTriggerPage, [](QWidget* parent) { return new TriggerDlg(parent); });
    // Listing and editing ids such as eTriggerPage and eTriggerEditPage are registered
    // independently; neither factory passes anything from one dialog to the other.
    gGuiNavigator.RegisterPage(eTriggerEditPage, [](QWidget* parent) { return new TriggerEditDlg(parent); });
    gGuiNavigator.RegisterPage(eLanguagePage, [](QWidget* parent) { return new LanguageDlg(parent); });
    gGuiNavigator.RegisterPage(eLicensePage, [](QWidget* parent) { return new LicenseDlg(parent); });
    gGuiNavigator.RegisterPage(eFxtEditPage, [](QWidget* parent) { return new FxtEdit(parent); });
}
