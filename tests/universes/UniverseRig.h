#pragma once

#include "EntryRig.h"
#include "FakeWings.h"
#include "FormGeometry.h"
#include "GuiPages.h"
#include "GuiTestFrame.h"
#include "ManualTimer.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

// The program's pages in an 800x480 window under the console's style sheet,
// on the test's animation clock, with the page manager's double press in the
// test's hands; the wings as the tests set them.
class UniverseScreen
{
public:
    EntryScreen Screen;

    bool Start(QString* why)
    {
        InitGuiResources();
        if (!FormGeometry::UseConsoleStyleSheet(why))
            return false;
        RegisterGuiPages();
        return Screen.Start();
    }

    void Stop()
    {
        Screen.Stop();
        WingCtrlTest::Reset();
    }

    // Home, then the page, each slide played to its end.
    static bool Open(E_PageId id)
    {
        if (!WaitIdle())
            return false;
        if (gGuiNavigator.CurrentPageId() != eHomePage) {
            emit gGuiNavigator.GoHome();
            if (!WaitIdle())
                return false;
        }
        gGuiNavigator.GotoPage(id);
        return WaitIdle() && gGuiNavigator.CurrentPageId() == id;
    }

    static void SetWings(bool wing1, bool wing2)
    {
        WingCtrlTest::SetConnected(WingCtrl::eWingSlot1, wing1);
        WingCtrlTest::SetConnected(WingCtrl::eWingSlot2, wing2);
    }

    // What the engine thread sent the GUI thread meanwhile.
    static void Deliver() { QCoreApplication::processEvents(); }

    template <typename T>
    static T* Named(E_PageId id, const char* name)
    {
        return gGuiNavigator.GetPage(id)->findChild<T*>(QLatin1String(name));
    }
};
