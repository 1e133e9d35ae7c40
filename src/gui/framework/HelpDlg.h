#pragma once

#include "VexaDlgBase.h"

#include <QUrl>

class Ui_HelpDlg;

// The help page: the help text of the page the operator came from, in the
// help language kept by the language page. The text is read anew at every
// showing, so a new language shows the next time help is opened; while the
// page is shown the HELP key closes it.
class HelpDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit HelpDlg(QWidget* parent);
    ~HelpDlg() override;

    // The page whose help to show and the page that holds the language; while
    // the help page is on top the new help is shown at once.
    void SetContext(E_PageId page, VexaDlgBase* languagePage);
    E_PageId GetContext() const;

public slots:
    void OnLink(QUrl link);
    void OnBtn(int btnId);
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Load(bool fromShow);

    Ui_HelpDlg* ui;
    E_PageId mContext = eHomePage;
    // The language itself is read from the console settings, where the
    // language page keeps it.
    VexaDlgBase* mLanguagePage = nullptr;
};
