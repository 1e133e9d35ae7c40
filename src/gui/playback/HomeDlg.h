#pragma once

#include "StandInPage.h"

// The Home page until its rig view and playback slots are built: the page's
// name on screen, and of the refresh that the real page runs every 40 ms
// while it is shown only whether it runs, so that the page manager's
// slides already stop and restart it.
class HomeDlg : public StandInPage
{
    Q_OBJECT

public:
    explicit HomeDlg(QWidget* parent);

    bool IsRefreshing() const { return mRefreshing; }

public slots:
    // A slide takes the page off the screen: the refresh stops at once; the
    // page starts it again when it is shown.
    void StopTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool mRefreshing = false;
};
