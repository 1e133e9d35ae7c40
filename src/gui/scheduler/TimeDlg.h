#pragma once

#include "VexaDlgBase.h"

#include <QMetaObject>
#include <QStringList>

class QLineEdit;
class OrvListWidget;
class RepeatingTimer;
class Ui_TimeDlg;

// The console clock and its settings: time zone, NTP server, the
// daylight-saving rules with their switch, and the console's location,
// which sunrise and sunset events need. Apply checks every field before it
// changes anything; it then stores the location, hands the settings to the
// console clock and the settings file, and, while the show is another
// console's, sends them to that console. Settings another console sends
// while the page is shown appear in its fields.
class TimeDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit TimeDlg(QWidget* parent = nullptr);
    ~TimeDlg() override;

    // Puts timer in place of the page's one-second clock; the page owns it.
    void SetClockTimer(RepeatingTimer* timer);

    // The rule "M.W.D/hh:mm:00" the lists and the time field of one group
    // give; empty when a list has no row chosen.
    static QString RuleText(const OrvListWidget* month, const OrvListWidget* week, const OrvListWidget* day,
                            const QLineEdit* time);

public slots:
    void OnBtnApply();
    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;
    void OnBtnEnableDst();
    void OnRemoteSettings(QStringList settings);
    void OnClockTick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum E_RuleGroup
    {
        eRuleStart,
        eRuleEnd
    };
    void ShowRule(E_RuleGroup group, const QString& rule);
    void LoadStoredSettings();
    // A refused Apply: the message, and the typed values survive the
    // showing that follows it.
    void Refuse(const QString& title, const QString& text);

    Ui_TimeDlg* ui;
    RepeatingTimer* mClock;
    bool mRefreshOnShow = true;
    QMetaObject::Connection mRemote;
};
