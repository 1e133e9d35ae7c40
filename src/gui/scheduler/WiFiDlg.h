#pragma once

#include "VexaDlgBase.h"
#include "WiFiParams.h"

#include <QMetaObject>
#include <QStringList>

class Ui_WiFiDlg;

// The console's wireless settings: off, its own access point (name,
// password and address chosen by the console), or a client of a network
// picked from a scan, with its password and an optional static address.
// Apply hands the record to the settings service, which checks it before it
// stores anything. A stored client password never comes back into its
// field: an empty field on Apply keeps it.
class WiFiDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit WiFiDlg(QWidget* parent = nullptr);
    ~WiFiDlg() override;

    // Fills the page from settings.
    void LoadSettings(const T_WiFiParams& settings);
    // The network names of a scan's output, in its order, each once;
    // hidden networks (no name) left out.
    static QStringList ScannedNetworks(const QByteArray& output);

    static const QString cAutomatic;

public slots:
    void OnModeChange();
    void OnBtnRefresh();
    void OnBtnApply();
    void OnBtnClose();
    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;
    void OnNetListSelChange(int row);
    void OnValidateIp(QString text);
    void OnRemoteSettings(QStringList settings);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum E_StackPage
    {
        ePageDisabled,
        ePageAccessPoint,
        ePageClient
    };
    // The access point's name and password fields as the console will
    // choose them.
    void ShowAutomaticAccessPoint();
    // The record the form describes; an empty client password stands for
    // the stored one of the same network.
    T_WiFiParams FormRecord() const;

    Ui_WiFiDlg* ui;
    QMetaObject::Connection mRemote;
    bool mKeepForm = false;
};
