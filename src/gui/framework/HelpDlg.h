#pragma once

#include "VexaDlgBase.h"

class QLabel;

// The help page, reduced to what navigation relies on: it remembers the page
// whose help it shows, goes back when asked for the message page's help, and
// the HELP key closes it while it is shown. The help texts come later.
class HelpDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit HelpDlg(QWidget* parent);

    // The page whose help to show and the page that holds the language; while
    // the help page is on top the new help is shown at once.
    void SetContext(E_PageId page, VexaDlgBase* languagePage);
    E_PageId GetContext() const;

public slots:
    void OnBtn(int btnId);
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Load(bool fromShow);

    E_PageId mContext = eHomePage;
    QLabel* mLabel;
};
