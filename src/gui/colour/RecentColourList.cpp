/*
 * Keeps a short list of colours, newest first, and moves it to and from a settings group with
 * numbered keys. Read only returns what it finds, which can be more than the list holds; handing
 * the result to Set cuts it to ten.
 */
#include "RecentColourList.h"

#include "LogMsg.h"

#include <QSettings>
#include <QVariant>

namespace
{
const QString cGroup = QStringLiteral("RecentColours");

QString Key(int position)
{
    return QStringLiteral("Colour%1").arg(position);
}

bool IsOpaqueBlack(const QColor& colour)
{
    // The validity test is needed because an invalid QColor also reads as 0, 0, 0.
    return colour.isValid() && colour.red() == 0 && colour.green() == 0 && colour.blue() == 0 &&
           colour.alpha() == 255;
}
} // namespace

void RecentColourList::Set(const QList<QColor>& colours)
{
    mColours = colours.mid(0, cMaxColours);
}

bool RecentColourList::Record(const QColor& colour, bool refine)
{
    if (mColours.contains(colour))
        return false;
    if (refine && !mColours.isEmpty()) {
        mColours[0] = colour;
        return true;
    }
    // Makes room before inserting: ten colours shrink to nine, and the new one makes ten again.
    while (mColours.size() >= cMaxColours)
        mColours.removeLast();
    mColours.prepend(colour);
    return true;
}

bool RecentColourList::MoveToFront(int index)
{
    if (index < 0 || index >= mColours.size())
        return false;
    mColours.move(index, 0);
    return true;
}

void RecentColourList::Save(ShowWriter& show) const
{
    show.beginGroup(cGroup);
    // Keys count from 1, so the newest colour at index 0 is stored as Colour1.
    for (int i = 0; i < mColours.size(); ++i)
        show.setValue(Key(i + 1), mColours.at(i));
    show.endGroup();
}

QList<QColor> RecentColourList::Read(QSettings& show)
{
    QList<QColor> colours;
    show.beginGroup(cGroup);
    for (int position = 1; position <= cMaxKeys; ++position) {
        const QVariant value = show.value(Key(position));
        if (!value.isValid())
            break;
        const QColor colour = value.value<QColor>();
        if (!colour.isValid()) {
            // Whoever edited the file by hand: the other colours still count.
            LogMsg(QStringLiteral("[Show] RecentColours/%1 is no colour: %2").arg(Key(position), value.toString()));
            continue;
        }
        // Black ends the list, whereas an unreadable value above is merely skipped; both exits
        // from the loop still reach endGroup.
        if (IsOpaqueBlack(colour))
            break;
        colours.append(colour);
    }
    show.endGroup();
    return colours;
}
