#include "LicenseDlg.h"

#include "GuiNavigator.h"
#include "LogMsg.h"
#include "Platform.h"
#include "ui_LicenseDlg.h"

#include <QUrl>

namespace
{
// The program that hands an address to the board's web browser.
const char* const cBrowserOpener = "xdg-open";
} // namespace

LicenseDlg::LicenseDlg(QWidget* parent)
    : VexaDlgBase(eLicensePage, parent)
    , ui(new Ui_LicenseDlg)
{
    ui->setupUi(this);
    EnableTouch();
    // Links go to the browser through the platform, never straight from the
    // label, so that the host build starts nothing.
    ui->lblLicense->setOpenExternalLinks(false);
    ui->lblLicense->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(ui->lblLicense, SIGNAL(linkActivated(QString)), this, SLOT(OnLink(QString)));
    ui->lblQtVersion->setText(
        QStringLiteral("Qt Version %1.%2.%3").arg(QT_VERSION_MAJOR).arg(QT_VERSION_MINOR).arg(QT_VERSION_PATCH));
    connect(ui->btnClose, SIGNAL(clicked()), this, SLOT(OnBtnClose()));
}

LicenseDlg::~LicenseDlg()
{
    delete ui;
}

void LicenseDlg::OnBtnClose()
{
    emit gGuiNavigator.GoBack();
}

void LicenseDlg::OnLink(const QString& link)
{
    // Only web addresses: the text is ours, but the browser opener must never
    // be handed a local file or an option.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        LogMsg(QStringLiteral("[Credits] Not a web address: %1").arg(link));
        return;
    }
    if (!Platform::Get().StartDetached(E_HostAction::StartProgram, QLatin1String(cBrowserOpener),
                                       {url.toString(QUrl::FullyEncoded)}))
        LogMsg(QStringLiteral("[Credits] Cannot open %1").arg(link));
}

void LicenseDlg::OnSoftBtn1() {}

void LicenseDlg::OnSoftBtn2() {}

void LicenseDlg::OnSoftBtn3()
{
    OnBtnClose();
}

void LicenseDlg::showEvent(QShowEvent*) {}

void LicenseDlg::hideEvent(QHideEvent*) {}
