#pragma once

#include <QMetaType>

// The id of each page; every page object is built once with its id. Kept
// with the core types because the engine side names pages too (the memory
// store asks which page is on top) without linking the pages.
enum E_PageId : int
{
    eHomePage = 0,
    eHelpPage = 1,
    eAppsPage = 2,
    eSetupPage = 3,
    ePatchPage = 4,
    eToolsPage = 5,
    eUndoPage = 6,
    eFilePage = 7,
    eSelectPage = 8,
    eColourPickPage = 9,
    eColourSelPage = 10,
    ePanTiltPage = 11,
    eAttribPage = 12,
    eAboutPage = 13,
    eMsgBoxPage = 14,
    eAnimateIntensityPage = 15,
    eAnimateColourPage = 16,
    eAnimatePositionPage = 17,
    eFwUpdatePage = 18,
    eSystemPage = 19,
    eClearPage = 20,
    ePatchViewPage = 21,
    eFxtEditPage = 22,
    ePinEntryPage = 23,
    eServicePage = 24,
    eMemEditPage = 25,
    eColourSlidersPage = 26,
    eShapePage = 27,
    eRecordPage = 28,
    eLanguagePage = 29,
    eLiveSpeedPage = 30,
    eUnpatchPage = 31,
    eSchedulerPage = 32,
    eSchedEditPage = 33,
    eTimePage = 34,
    eWiFiPage = 35,
    eStreamingPage = 36,
    eViewIOPage = 37,
    eTriggerPage = 38,
    eTriggerEditPage = 39,
    eLicensePage = 40
};

Q_DECLARE_METATYPE(E_PageId)
