#include "GuiPages.h"

#include "GuiNavigator.h"

void RegisterGuiPages()
{
    // One line per page class, for example:
    //   gGuiNavigator.RegisterPage(eHomePage, [](QWidget* parent) { return new HomeDlg(parent); });
    // The message page and the help page come with the framework itself.
}
