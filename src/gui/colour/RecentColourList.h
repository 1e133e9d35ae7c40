#pragma once

#include "ShowWriter.h"
#include <QColor>
#include <QList>

class QSettings;

// The colours the operator picked last on the colour picker page, newest
// first, at most cMaxColours; the show file keeps them in its group
// "RecentColours" as "Colour1".."ColourN".
class RecentColourList
{
public:
    static constexpr int cMaxColours = 10;
    // A show file's group is read this far at most.
    static constexpr int cMaxKeys = 49;

    const QList<QColor>& Colours() const { return mColours; }
    int Count() const { return mColours.size(); }

    // Replaces the list; colours after the tenth are dropped.
    void Set(const QList<QColor>& colours);
    // A committed pick. A colour already listed stays where it is. Refining
    // (fine mode) replaces the newest colour, so a fine adjustment refines
    // the colour just recorded; into an empty list it goes as the first.
    // Otherwise it goes in front and the oldest beyond ten drops out.
    // Whether the list changed.
    bool Record(const QColor& colour, bool refine);
    // The colour at index becomes the newest; false for an index outside.
    bool MoveToFront(int index);

    // Writes the group "RecentColours", newest first.
    void Save(ShowWriter& show) const;
    // The colours of the group "RecentColours": from "Colour1" on, ending
    // at the first missing key or opaque black, at most cMaxKeys keys. A
    // value that is no colour is passed over.
    static QList<QColor> Read(QSettings& show);

private:
    QList<QColor> mColours;
};
