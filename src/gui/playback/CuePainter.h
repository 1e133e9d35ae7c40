#pragma once

#include <QStyledItemDelegate>

// Draws one cue row of a playback slot from its T_CueData: the slot's
// background (grey for the current cue), the cue's master level as a red bar
// from the left, its name, and a fade mark at the right while its master
// fades. A row without cue data stays unpainted.
class CuePainter : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
