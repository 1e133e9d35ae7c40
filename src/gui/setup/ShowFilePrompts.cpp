#include "ShowFilePrompts.h"

#include "FileDlg.h"
#include "GuiNavigator.h"

#include <functional>

namespace
{
// Opens the file page and lets choose run it (Open or Save): the chosen path,
// "" when cancelled or when the program has no file page.
QString AskFilePage(const std::function<int(FileDlg*)>& choose)
{
    FileDlg* page = FileDlg::GetInstance();
    if (!page)
        return QString();
    gGuiNavigator.GotoPage(eFilePage);
    return choose(page) == 1 ? page->GetSelectedPath() : QString();
}
} // namespace

QString ShowFileDialogPath(QString folder, QString extension)
{
    return AskFilePage([&](FileDlg* page) { return page->Open(folder, extension); });
}

QString ShowFileSaveDialogPath(QString folder, QString currentShowPath)
{
    return AskFilePage([&](FileDlg* page) { return page->Save(folder, currentShowPath); });
}
