#pragma once

#include "PageIds.h"

#include <QString>

// Where the help of a page is found and how its text is made ready to show:
// the topic of each page, the folder of each language, and the rewrite of a
// help file written for a browser into what the help page draws.
namespace HelpTexts
{
// The help language is kept in the console settings, here.
extern const char* const cSettingsGroup; // "Language"
extern const char* const cSettingsKey;   // "Language"

// The topic of a page's help; "nohelp" for a page without one of its own.
QString Topic(E_PageId page);
// The folder of a language index ("English/" for 0 ...); empty outside 0..7.
QString Folder(int language);
// ":/help/" + folder + topic.
QString ResourcePath(E_PageId page, int language);
// The help language stored in the console settings, 0 when none is stored.
int StoredLanguage();
// Image paths pointed at the resources, the style sheet link replaced by
// the inline style, and the brand words of this edition put in.
QString Rewrite(QString text);
} // namespace HelpTexts
