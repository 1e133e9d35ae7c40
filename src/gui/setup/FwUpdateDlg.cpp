#include "FwUpdateDlg.h"

#include "HwApi.h"
#include "LogMsg.h"

#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QVBoxLayout>

namespace
{
// One image for the whole program, handed over before the page is shown.
QString sImage;
} // namespace

FwUpdateDlg::FwUpdateDlg(QWidget* parent)
    : VexaDlgBase(eFwUpdatePage, parent)
    , mStatus(new QLabel(this))
{
    setObjectName(QStringLiteral("FwUpdateDlg"));
    mStatus->setObjectName(QStringLiteral("lblStatus"));
    mStatus->setAlignment(Qt::AlignCenter);
    mStatus->setWordWrap(true);
    mStatus->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mStatus);
}

FwUpdateDlg::~FwUpdateDlg()
{
    // An update cut off half way could leave a board without firmware: a
    // page that goes while the script runs lets it run on.
    if (mUpdate && mUpdate->state() != QProcess::NotRunning)
        mUpdate.release();
}

void FwUpdateDlg::SetFile(const QString& image)
{
    sImage = image;
}

QString FwUpdateDlg::File()
{
    return sImage;
}

QString FwUpdateDlg::StatusText() const
{
    return mStatus->text();
}

bool FwUpdateDlg::CanGoBack()
{
    return !mUpdating;
}

void FwUpdateDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    if (mUpdating)
        return;
    // Each image handed over is started once, whatever comes of it.
    const QString image = sImage;
    sImage.clear();
    if (image.isEmpty()) {
        mStatus->setText(tr("No firmware image chosen."));
        return;
    }
    const QString name = QFileInfo(image).fileName();
    QString why;
    if (gHwApi.UpdateFirmware(image, &mUpdate, &why)) {
        mUpdating = true;
        LogMsg(QStringLiteral("[FwUpdate] Update with %1 started").arg(name));
        if (mUpdate) {
            connect(mUpdate.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                    [](int code, QProcess::ExitStatus status) {
                        LogMsg(QStringLiteral("[FwUpdate] Update script ended: %1, exit code %2")
                                   .arg(status == QProcess::NormalExit ? QStringLiteral("normal exit")
                                                                       : QStringLiteral("crashed"))
                                   .arg(code));
                    });
        }
        mStatus->setText(tr("Updating firmware with %1.\nDo not switch the console off.").arg(name));
    } else {
        LogMsg(QStringLiteral("[FwUpdate] Update with %1 not started: %2").arg(name, why));
        mStatus->setText(tr("The firmware update with %1 did not start:\n%2").arg(name, why));
    }
}
