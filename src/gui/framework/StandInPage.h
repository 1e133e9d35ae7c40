#pragma once

#include "VexaDlgBase.h"

class QLabel;

// The page shown for a page id whose real page is not part of the program:
// its name in the middle of the screen. NAV leaves it like any other page.
class StandInPage : public VexaDlgBase
{
    Q_OBJECT

public:
    StandInPage(E_PageId id, QWidget* parent);

    // The operator's name of a page, "Page %1" for an id without one.
    static QString PageName(E_PageId id);

public slots:
    // No wait of its own to end; the dialog class would hide the page.
    void reject() override;

private:
    QLabel* mLabel;
};
