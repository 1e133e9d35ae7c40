#include "HelpDlg.h"

#include "GuiNavigator.h"
#include "HwApi.h"
#include "StandInPage.h"

#include <QLabel>
#include <QVBoxLayout>

HelpDlg::HelpDlg(QWidget* parent)
    : VexaDlgBase(eHelpPage, parent)
    , mLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("HelpDlg"));
    mLabel->setObjectName(QStringLiteral("lblHelp"));
    mLabel->setAlignment(Qt::AlignCenter);
    mLabel->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mLabel);
    EnableTouch();
}

void HelpDlg::SetContext(E_PageId page, VexaDlgBase* /*languagePage*/)
{
    // The language page matters once there are help texts to choose from.
    mContext = page;
    if (gGuiNavigator.CurrentPageId() == eHelpPage)
        Load(false);
}

E_PageId HelpDlg::GetContext() const
{
    return mContext;
}

void HelpDlg::OnBtn(int btnId)
{
    if (btnId == 1)
        emit gGuiNavigator.GoBack();
}

void HelpDlg::reject() {}

void HelpDlg::showEvent(QShowEvent*)
{
    Load(true);
}

void HelpDlg::hideEvent(QHideEvent*)
{
    disconnect(&gHwApi, SIGNAL(BtnDown(int)), this, SLOT(OnBtn(int)));
}

void HelpDlg::Load(bool fromShow)
{
    // The message page has no help: asking for it just closes the help.
    if (mContext == eMsgBoxPage) {
        emit gGuiNavigator.GoBack();
        return;
    }
    mLabel->setText(QStringLiteral("Help: ") + StandInPage::PageName(mContext));
    if (fromShow)
        connect(&gHwApi, SIGNAL(BtnDown(int)), this, SLOT(OnBtn(int)), Qt::UniqueConnection);
}
