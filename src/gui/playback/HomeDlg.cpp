#include "HomeDlg.h"

HomeDlg::HomeDlg(QWidget* parent)
    : StandInPage(eHomePage, parent)
{
    setObjectName(QStringLiteral("HomeDlg"));
}

void HomeDlg::StopTimer()
{
    mRefreshing = false;
}

void HomeDlg::showEvent(QShowEvent* event)
{
    StandInPage::showEvent(event);
    mRefreshing = true;
}

void HomeDlg::hideEvent(QHideEvent* event)
{
    StandInPage::hideEvent(event);
    mRefreshing = false;
}
