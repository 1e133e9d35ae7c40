#pragma once

#include "CueData.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

class QPainter;
class QRect;

// Draws the cue rows of a playback slot from their T_CueData: the slot's
// background (grey for the current cue), the cue's master level as a red bar
// from the left, its name, and a fade mark at the right while its master
// fades. A name is laid out once, into an image of white on transparent,
// cut with "…" where it does not fit so that it still reads apart from the
// slot's other cue names (ElideApart), and only laid on its row again.
class CuePainter
{
public:
    static constexpr int cRowHeight = 19;

    CuePainter();

    // Draws one row into the rectangle row (cRowHeight high) on the slot's
    // background.
    void Paint(QPainter& painter, const QRect& row, const T_CueData& cue, const QColor& background);
    // The font the names are drawn in (its point size is set here); a
    // change lays them out again.
    void SetFont(const QFont& font);
    // Names laid out for rows of other widths, or no longer shown, go.
    void Forget();
    // The names of the slot's cues, which a cut name reads apart from; other
    // names lay the rows out again.
    void SetNames(const QStringList& names);

    // The text of a name as its row shows it, in a row of that width.
    QString ShownName(const QString& name, int rowWidth) const;

private:
    const QImage& NameImage(const QString& name, int rowWidth);

    QFont mFont;
    QImage mFadeMark;
    int mNameWidth = 0;
    QHash<QString, QImage> mNames;
    QStringList mSlotNames;
};
