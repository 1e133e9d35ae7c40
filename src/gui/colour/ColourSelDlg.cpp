/*
 * Hosts the colour grid and passes its picks on as ColourChanged with the fan off, as long as
 * ColourLink::HasSelection accepts the operation. Showing the page connects the link and puts the
 * selection in colour mode; hiding the page disconnects the link again.
 */
#include "ColourSelDlg.h"

#include "ColourSelect.h"
#include "Selection.h"

#include <QHBoxLayout>

ColourSelDlg::ColourSelDlg(QWidget* parent)
    : VexaDlgBase(eColourSelPage, parent)
    , mGrid(new ColourSelect(cGridSize, cGridSize, this))
    , mLink(this, ColourLink::eSceneAndOutput)
{
    setObjectName(QStringLiteral("ColourSelDlg"));
    mGrid->setObjectName(QStringLiteral("colourGrid"));
    connect(mGrid, &ColourSelect::newColour, this, &ColourSelDlg::OnNewColour);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(mGrid);
    EnableTouch();
}

bool ColourSelDlg::CanShow()
{
    return ColourLink::CanShowColourPage();
}

void ColourSelDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    mLink.Connect();
    gSelection.SetMode(Selection::eModeColour);
}

void ColourSelDlg::hideEvent(QHideEvent* event)
{
    VexaDlgBase::hideEvent(event);
    mLink.Disconnect();
}

void ColourSelDlg::OnNewColour(QColor colour, E_ModifyOp mouseOp)
{
    if (ColourLink::HasSelection(mouseOp))
        emit ColourChanged(colour, mouseOp, eFanOff);
}
