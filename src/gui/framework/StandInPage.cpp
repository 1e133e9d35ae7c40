/*
 * Builds a page that shows nothing but its own name, centred in large type. The constructor looks
 * the name up from the page id through the static PageName, which can also be called without a
 * page.
 */
#include "StandInPage.h"

#include <QLabel>
#include <QVBoxLayout>

StandInPage::StandInPage(E_PageId id, QWidget* parent)
    : VexaDlgBase(id, parent)
    , mLabel(new QLabel(PageName(id), this))
{
    // The id keeps object names distinct: id 3 gives StandInPage3.
    setObjectName(QStringLiteral("StandInPage%1").arg(int(id)));
    mLabel->setObjectName(QStringLiteral("lblName"));
    mLabel->setAlignment(Qt::AlignCenter);
    mLabel->setTextFormat(Qt::PlainText);
    mLabel->setStyleSheet(QStringLiteral("font-size:24pt;"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mLabel);
    EnableTouch();
}

// Empty on purpose of behaviour: a reject neither closes the page nor navigates.
void StandInPage::reject() {}

QString StandInPage::PageName(E_PageId id)
{
    // The position is the page id, so the order must match E_PageId; an entry put in the middle
    // renames all that follow.
    static const char* const cNames[] = {
        "Home",
        "Help",
        "Apps",
        "Setup",
        "Patch",
        "Tools",
        "Undo History",
        "Files",
        "Select Channels",
        "Colour Picker",
        "Colour Gels",
        "Pan / Tilt",
        "Attributes",
        "About",
        "Message",
        "Intensity Animation",
        "Colour Animation",
        "Position Animation",
        "Firmware Update",
        "System",
        "Clear",
        "Patch View",
        "Custom Fixture",
        "PIN Entry",
        "Service",
        "Edit Memory",
        "Colour Sliders",
        "Shapes",
        "Record",
        "Language",
        "Live Speed",
        "Unpatch",
        "Scheduler",
        "Scheduled Event",
        "Time",
        "Wi-Fi",
        "Universes",
        "DMX Output",
        "Remote Triggers",
        "Remote Trigger",
        "Credits",
    };
    const int index = int(id);
    // Ids 0 to 40 have a name; 41 gives "Page 41" and a negative id is caught too.
    if (index >= 0 && index < int(sizeof(cNames) / sizeof(cNames[0])))
        return QString::fromLatin1(cNames[index]);
    return QStringLiteral("Page %1").arg(index);
}
