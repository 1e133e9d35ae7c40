/*
 * Turns a page id and a stored language number into help text the help page can draw.
 * HelpDlg::Load takes the number from StoredLanguage, hands it with the page to ResourcePath,
 * which joins Folder and Topic, and passes the text read from that path through Rewrite. Only the
 * constant tables are kept between calls, and no function reports a failure: an unlisted page or
 * language number yields a default string instead.
 */
#include "HelpTexts.h"

#include "ConsoleSettingsFile.h"

#include <QHash>
#include <QPair>
#include <QVector>

namespace HelpTexts
{
// A language already stored is found only under these two names; with either one changed,
// StoredLanguage no longer sees it.
const char* const cSettingsGroup = "Language";
const char* const cSettingsKey = "Language";

namespace
{
const char* const cNoHelp = "nohelp";

// The link every help file puts in its head; the inline style replaces it.
const char* const cStyleLink = R"(<link rel="stylesheet" href="../help.css" type="text/css">)";

const char* const cInlineStyle = "<style type=\"text/css\">\n"
                                 ".mName { font-family: Arial; font-size: 18pt; font-weight: normal; "
                                 "font-style: normal; width: 400px; height: 40px; }\n"
                                 ".mid { width: 10px; height: 40px; }\n"
                                 ".mTitle { font-family: Arial; font-size: 18pt; text-decoration: underline; "
                                 "align: right; width: 380px; height: 40px; }\n"
                                 "body { font-family: Arial; font-size: 13pt; }\n"
                                 "</style>";
} // namespace

QString Topic(E_PageId page)
{
    // The values end the resource path as they stand, since ResourcePath adds no extension. A page
    // missing here, eMsgBoxPage for one, gets "nohelp", looked up in the same language folder.
    static const QHash<int, QString> cTopics = {
        {eHomePage, QStringLiteral("home")},
        {eAppsPage, QStringLiteral("apps")},
        {eSetupPage, QStringLiteral("setup")},
        {ePatchPage, QStringLiteral("patch")},
        {eToolsPage, QStringLiteral("tools")},
        {eUndoPage, QStringLiteral("undo")},
        {eSelectPage, QStringLiteral("select")},
        {eColourPickPage, QStringLiteral("picker")},
        {eColourSelPage, QStringLiteral("gels")},
        {ePanTiltPage, QStringLiteral("position")},
        {eAttribPage, QStringLiteral("attrib")},
        {eAnimateIntensityPage, QStringLiteral("animate-int")},
        {eAnimateColourPage, QStringLiteral("animate-clr")},
        {eAnimatePositionPage, QStringLiteral("animate-pos")},
        {eSystemPage, QStringLiteral("network")},
        {eClearPage, QStringLiteral("clear")},
        {ePatchViewPage, QStringLiteral("view-patch")},
        {eFxtEditPage, QStringLiteral("fxt-edit")},
        {eMemEditPage, QStringLiteral("edit-mem")},
        {eColourSlidersPage, QStringLiteral("sliders")},
        {eShapePage, QStringLiteral("shapes")},
        {eLiveSpeedPage, QStringLiteral("live-speed")},
        {eSchedulerPage, QStringLiteral("scheduler")},
        {eSchedEditPage, QStringLiteral("schedule-edit")},
        {eTimePage, QStringLiteral("time")},
        {eWiFiPage, QStringLiteral("wifi")},
        {eStreamingPage, QStringLiteral("universes")},
        {eViewIOPage, QStringLiteral("dmx-view")},
        {eTriggerPage, QStringLiteral("triggers")},
        {eTriggerEditPage, QStringLiteral("trigger-edit")},
    };
    return cTopics.value(int(page), QLatin1String(cNoHelp));
}

QString Folder(int language)
{
    // The position is the number kept in the settings, so a new language goes at the end: inserted
    // earlier, it would shift the stored choices after it. Each name brings its own slash because
    // ResourcePath adds none.
    static const char* const cFolders[] = {"English/", "French/",  "German/", "Italian/",
                                           "Danish/",  "Chinese/", "Dutch/",  "Japanese/"};
    const int count = int(sizeof(cFolders) / sizeof(cFolders[0]));
    // With eight folders, 7 gives "Japanese/", while -1 and 8 give an empty string, and the Home
    // page's path becomes ":/help/home".
    return language >= 0 && language < count ? QLatin1String(cFolders[language]) : QString();
}

QString ResourcePath(E_PageId page, int language)
{
    return QStringLiteral(":/help/") + Folder(language) + Topic(page);
}

int StoredLanguage()
{
    ConsoleSettingsFile settings(ConsoleSettingsFile::eRead);
    settings.beginGroup(QLatin1String(cSettingsGroup));
    // A stored value that is not a number also reads as 0, English; a number out of range is
    // returned unchanged and left to Folder.
    return settings.value(QLatin1String(cSettingsKey), 0).toInt();
}

QString Rewrite(QString text)
{
    // The back key's picture carries the product word in its file name: it
    // is pointed at its resource before the product words are replaced.
    static const QVector<QPair<QString, QString>> cReplacements = {
        {QStringLiteral("../Icons/Page.png"), QStringLiteral(":/help/Icons/PageIcon")},
        {QStringLiteral("../Icons/Tessra_Back.png"), QStringLiteral(":/help/Icons/BackIcon")},
        {QStringLiteral("../Icons/Record.png"), QStringLiteral(":/help/Icons/RecordIcon")},
        {QStringLiteral("../Icons/Select.png"), QStringLiteral(":/help/Icons/SelectIcon")},
        {QStringLiteral("../Icons/Undo.png"), QStringLiteral(":/help/Icons/UndoIcon")},
        {QStringLiteral("../Icons/View.png"), QStringLiteral(":/images/ViewIcon")},
        {QStringLiteral("../Icons/tick.png"), QStringLiteral(":/images/tick")},
        {QLatin1String(cStyleLink), QLatin1String(cInlineStyle)},
        {QStringLiteral("Orv"), QStringLiteral("Strond")},
        {QStringLiteral("Tessra"), QStringLiteral("Valmora")},
        {QStringLiteral("tessra"), QStringLiteral("valmora")},
    };
    // Each pair works on the whole text left by the pair before it and matches anywhere, even
    // inside a word. Case counts: "Tessra" and "tessra" need a pair each, and "TESSRA" stays.
    for (const auto& replacement : cReplacements)
        text.replace(replacement.first, replacement.second, Qt::CaseSensitive);
    return text;
}
} // namespace HelpTexts
