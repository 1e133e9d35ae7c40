#pragma once

#include "VexaDlgBase.h"

#include <QMetaObject>
#include <QStringList>

class QShortcut;
class RepeatingTimer;
class Ui_SystemDlg;
class VexaProtocol;

// The system settings page: the console's wired network (DHCP or a static
// address, and its network name), the backlight, the fixture-library import
// from the USB stick, and the ways to About, Language, the firmware update
// (action 8) and, behind the service access code, the Service page. A
// keyboard's Ctrl+Alt+Shift+Backspace starts a debug console. Nothing here
// is show content: it goes to Network and SysSettings. Values typed but not
// applied survive the boxes and sub-pages the page opens (its refresh flag),
// Help and the undo history. While another console's show is open, the
// settings that console announced go back to it on Apply.
class SystemDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit SystemDlg(QWidget* parent = nullptr);
    ~SystemDlg() override;

    // Puts timer (of cRefreshMs) in place of the lease and stick refresh.
    void SetRefreshTimer(RepeatingTimer* timer);
    // The protocol that asks another console for its network settings;
    // VexaProtocol::GetInstance() unless a test hands in its own.
    void SetProtocol(VexaProtocol* protocol);

    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

    // The library update to import among the names found on the stick:
    // the highest "_v" version, the plain name only when none has one;
    // "" for none.
    static QString BestLibraryUpdate(const QStringList& names);

    static constexpr int cRefreshMs = 1000;

public slots:
    void OnDhcpChange();
    void OnNetApply();
    void OnNetChange();
    void OnBtnAbout();
    void OnBtnFirmware();
    void OnBacklight(int percent);
    void OnBtnService();
    void OnImportLib();
    void OnBtnLanguage();
    void OnDebugConsole();
    void OnRemoteSettings(QStringList settings);
    void OnBtnReload();
    void OnBtnTime();
    void OnBtnWiFi();
    void OnRefresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Reload();
    void SetStaticEnabled(bool enabled);
    // The library update on the stick, as a path; "" for none.
    static QString LibraryUpdateOnStick();

    Ui_SystemDlg* ui;
    RepeatingTimer* mRefresh = nullptr;
    QShortcut* mDebugConsole = nullptr;
    VexaProtocol* mProtocol = nullptr;
    QMetaObject::Connection mRemoteSettings;
    bool mChanged = false;
    bool mRefreshAll = true;
    // The console whose network settings the form holds: "" for this one,
    // else the address of the console whose show was open when its answer
    // filled the form. Apply sends only to that console, and only while its
    // show is open.
    QString mShownNode;
};
