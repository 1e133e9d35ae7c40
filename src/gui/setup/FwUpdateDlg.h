#pragma once

#include "VexaDlgBase.h"

#include <QString>

#include <memory>

class QProcess;

class QLabel;

// The firmware update page until its progress display is built: showing it
// starts the update of the image handed over with SetFile (the window's
// firmware action, or a forced update found at start-up) and says whether
// it started. Once an update runs the operator cannot leave the page.
class FwUpdateDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit FwUpdateDlg(QWidget* parent = nullptr);
    ~FwUpdateDlg() override;

    // The image the page installs when it is next shown.
    static void SetFile(const QString& image);
    static QString File();

    bool IsUpdating() const { return mUpdating; }
    QString StatusText() const;

    bool CanGoBack() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* mStatus;
    bool mUpdating = false;
    // The running update script; null before and in the host build.
    std::unique_ptr<QProcess> mUpdate;
};
