#include "GuiPages.h"

#include "FileDlg.h"
#include "GuiNavigator.h"

void RegisterGuiPages()
{
    // One line per page class, for example:
    //   gGuiNavigator.RegisterPage(eHomePage, [](QWidget* parent) { return new HomeDlg(parent); });
    // The message page and the help page come with the framework itself.
    gGuiNavigator.RegisterPage(eFilePage, [](QWidget* parent) { return new FileDlg(parent); });
}
