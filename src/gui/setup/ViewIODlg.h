#pragma once

#include "Types.h"
#include "VexaDlgBase.h"

class RepeatingTimer;
class Ui_ViewIODlg;

// The levels the console sends, one DMX universe at a time, as a grid of 512
// numbered cells redrawn every 150 ms while the page is shown. Universes 2
// and 3 are offered while the wing that outputs them is connected. The page
// only reads the final frame.
class ViewIODlg : public VexaDlgBase
{
    Q_OBJECT

public:
    static constexpr int cRefreshMs = 150;
    static constexpr int cRows = 16;
    static constexpr int cColumns = 32;

    explicit ViewIODlg(QWidget* parent = nullptr);
    ~ViewIODlg() override;

    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;
    QMap<QString, QString> NarrowTouchTargets() const override;

    // Tests run the refresh by hand.
    void SetRefreshTimer(RepeatingTimer* timer);
    RepeatingTimer* RefreshTimer() const { return mRefresh; }
    // The slot offset of the universe shown: 0, 512 or 1024.
    WORD Offset() const { return mOffset; }

public slots:
    void OnBtnUniversity1();
    void OnBtnUniversity2();
    void OnBtnUniversity3();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void OnRefresh();

private:
    void Choose(int universe);

    Ui_ViewIODlg* ui;
    WORD mOffset = 0;
    RepeatingTimer* mRefresh;
};
