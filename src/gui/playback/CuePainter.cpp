#include "CuePainter.h"

#include "CueData.h"
#include "MemoryWidget.h"
#include "PlaybackColours.h"

#include <QPainter>
#include <QPixmap>

void CuePainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    T_CueData::Register();
    const QVariant data = index.data(Qt::DisplayRole);
    if (!data.canConvert<T_CueData>())
        return;
    const T_CueData cue = data.value<T_CueData>();
    const QRect row = option.rect;

    QColor background = PlaybackColours::SlotBackground(cue.Owner ? cue.Owner->Index() : 0);
    if (cue.IsCurrent)
        background = QColor(Qt::gray);
    const int bar = cue.Level * row.width() / 100;
    painter->save();
    painter->fillRect(QRect(row.left(), row.top(), bar, row.height()), PlaybackColours::Console());
    painter->fillRect(QRect(row.left() + bar, row.top(), row.width() - bar, row.height()), background);

    QFont font = painter->font();
    font.setPointSize(9);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(row.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, cue.Name);

    if (cue.IsFading) {
        const int side = row.height();
        const QRect mark(row.left() + row.width() - side + 1, row.top(), side, side);
        painter->drawPixmap(mark, QPixmap(QStringLiteral(":/images/fade")));
    }
    painter->restore();
}
