#pragma once

#include "TouchRows.h"
#include "Types.h"
#include "VexaDlgBase.h"

#include <QByteArray>
#include <QString>

class OneShotTimer;
class QPushButton;
class Ui_SelectDlg;

// The on-screen pad of the console's one channel selection: a button per
// console channel, the selection as text, the recent selections, and None,
// Thru and Reverse above the soft keys. The page keeps no selection of its
// own: a tap is a press and release of that channel's live key, sent through
// gHwApi as the surface would, and the page shows what the selection then
// reports. It never changes the selection mode and only reads the history.
class SelectDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit SelectDlg(QWidget* parent);
    ~SelectDlg() override;

    static constexpr int cNumChannels = 48;
    static constexpr int cChannelsPerRow = 12;
    // The selection can still be settling when the page arrives; the display
    // follows it once more after this time.
    static constexpr int cCatchUpMs = 100;
    // Recent selections are short texts, dragged through: dense rows, so
    // that several show under the channel buttons.
    static constexpr int cHistoryRowHeight = TouchRows::cDenseRowSize;

    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

    // Puts timer in place of the catch-up timer (of cCatchUpMs); the page
    // owns it. Tests hand in one they expire by hand.
    void SetCatchUpTimer(OneShotTimer* timer);

public slots:
    void OnListChange(QString currentText);
    void OnSelChange();
    void OnBtnAll();
    void OnBtnNone();
    void OnBtnOdd();
    void OnBtnEven();
    void OnBtnInvert();
    void OnBtnNon0();
    void OnBtnReverse();
    void OnBtnThru();
    void OnChannelBtn();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The selection as the Current field shows it.
    QByteArray CurrentChannels() const;
    // Shows channels; with apply also makes them the selection, key by key.
    void ApplySelection(const QByteArray& channels, bool apply);
    void ChannelPressed(BYTE ch);
    void UpdateHistory();
    void OnCatchUp();
    // Patched live channels, ascending, that pass the test.
    template <typename Test>
    QByteArray PatchedLiveChannels(Test test) const;

    Ui_SelectDlg* ui;
    QPushButton* ChannelButtons[cNumChannels];
    int ThruAnchor = -1;
    OneShotTimer* mCatchUp;
};
