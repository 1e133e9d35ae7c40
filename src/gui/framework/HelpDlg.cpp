#include "HelpDlg.h"

#include "FlickCharm.h"
#include "GuiNavigator.h"
#include "HelpTexts.h"
#include "HwApi.h"
#include "TextUtils.h"
#include "ui_HelpDlg.h"

#include <QDebug>

HelpDlg::HelpDlg(QWidget* parent)
    : VexaDlgBase(eHelpPage, parent)
    , ui(new Ui_HelpDlg)
{
    ui->setupUi(this);
    EnableTouch();
    gFlickCharm.Attach(ui->helpText);
    connect(ui->helpText, SIGNAL(anchorClicked(QUrl)), this, SLOT(OnLink(QUrl)));
}

HelpDlg::~HelpDlg()
{
    delete ui;
}

void HelpDlg::SetContext(E_PageId page, VexaDlgBase* languagePage)
{
    mContext = page;
    mLanguagePage = languagePage;
    if (gGuiNavigator.CurrentPageId() == eHelpPage)
        Load(false);
}

E_PageId HelpDlg::GetContext() const
{
    return mContext;
}

void HelpDlg::OnLink(QUrl link)
{
    qDebug() << "Hyperlink:" << link;
}

void HelpDlg::OnBtn(int btnId)
{
    if (btnId == HwApi::eKeyHelp)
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
    // A topic the language lacks, or no language at all, leaves the page
    // empty rather than showing another language.
    const QString path = HelpTexts::ResourcePath(mContext, HelpTexts::StoredLanguage());
    ui->helpText->setHtml(HelpTexts::Rewrite(ReadTextFile(path)));
    if (fromShow)
        connect(&gHwApi, SIGNAL(BtnDown(int)), this, SLOT(OnBtn(int)), Qt::UniqueConnection);
}
