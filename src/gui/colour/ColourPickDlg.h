#pragma once

#include "ShowWriter.h"
#include "ColourLink.h"
#include "RecentColourList.h"
#include "Types.h"
#include "VexaDlgBase.h"

#include <QColor>
#include <QList>
#include <QMetaObject>

class QFrame;
class Ui_ColourPickDlg;

// The colour picker page: the operator picks a colour for the selected
// channels on the hue/saturation field, spreads it over the selection with a
// fan mode (Off, Directional, Symmetrical), refines it in fine mode,
// re-applies one of the ten most recent colours from the column of swatches,
// or opens the gels page. Each pick also sets the "White" attribute from the
// colour's saturation, so an RGBW fixture mixes its white in for pale colours.
// The recent colours travel with the show. Fine and fan start Off whenever
// the page comes on screen.
class ColourPickDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    static constexpr int cSwatches = RecentColourList::cMaxColours;

    explicit ColourPickDlg(QWidget* parent);
    ~ColourPickDlg() override;

    // Newest first.
    const QList<QColor>& RecentColours() const { return mRecent.Colours(); }
    // Replaces the recent colours (the first ten are kept) and repaints the
    // swatches; a swatch without a colour shows none.
    void SetRecentColours(const QList<QColor>& colours);

    bool IsFine() const { return mFine; }
    E_FanMode FanMode() const { return mFan; }

    bool CanShow() override;
    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

    // The show file's group "RecentColours".
    void SaveShowSettings(ShowWriter& settings) override;
    void LoadShowSettings(QSettings& settings) override;

signals:
    void ColourChanged(QColor colour, E_ModifyOp op, E_FanMode fanMode);

public slots:
    void OnNewColour(QColor colour, E_ModifyOp mouseOp);
    void OnBtnFine();
    void OnBtnFan();
    void OnBtnGels();
    void OnSelChange();

protected:
    // A tap on a swatch (the swatches and labels leave their touches to the page).
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SetFine(bool fine);
    void SetFan(E_FanMode fan);
    // The swatch under a point of the page; -1 for none.
    int SwatchAt(const QPoint& p) const;
    void RepaintSwatches();

    Ui_ColourPickDlg* ui;
    RecentColourList mRecent;
    QList<QFrame*> mSwatches;
    bool mFine = false;
    E_FanMode mFan = eFanOff;
    ColourLink mLink;
    QMetaObject::Connection mSelectionLink;
};
