#pragma once

#include "ColourLink.h"
#include "Types.h"
#include "VexaDlgBase.h"

#include <QColor>

class ColourSelect;

// The gels page: a 10 x 10 grid of fixed colours; a tap on a cell gives its
// colour to the selected channels at once, as one undo step, and makes it
// what the console outputs. Opened from the colour picker page.
class ColourSelDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    static constexpr int cGridSize = 10;

    explicit ColourSelDlg(QWidget* parent);

    ColourSelect* Grid() const { return mGrid; }

    bool CanShow() override;

signals:
    void ColourChanged(QColor colour, E_ModifyOp op, E_FanMode fanMode);

public slots:
    void OnNewColour(QColor colour, E_ModifyOp mouseOp);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ColourSelect* mGrid;
    ColourLink mLink;
};
