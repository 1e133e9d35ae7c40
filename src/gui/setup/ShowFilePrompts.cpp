#include "ShowFilePrompts.h"

#include "FileDlg.h"
#include "GuiNavigator.h"

QString ShowFileDialogPath(QString folder, QString extension)
{
    FileDlg* page = FileDlg::GetInstance();
    if (!page)
        return QString();
    gGuiNavigator.GotoPage(eFilePage);
    return page->Open(folder, extension) == 1 ? page->GetSelectedPath() : QString();
}

QString ShowFileSaveDialogPath(QString folder, QString currentShowPath)
{
    FileDlg* page = FileDlg::GetInstance();
    if (!page)
        return QString();
    gGuiNavigator.GotoPage(eFilePage);
    return page->Save(folder, currentShowPath) == 1 ? page->GetSelectedPath() : QString();
}
