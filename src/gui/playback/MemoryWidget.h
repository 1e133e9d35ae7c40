#pragma once

#include "CueData.h"
#include "CueRows.h"
#include "Types.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QList>

class Memory;
class Scene;
class RepeatingTimer;

// One playback slot of the Home page: the memory on that playback of the
// device the page shows (its name in the device's colour, grey while the
// fader still holds another page), its cues with their master levels and the
// current cue on top, and the chase and speed state below. In record mode
// every slot blinks a red frame and a touch acts as the slot's playback key;
// outside it a tap opens the memory editor on the memory.
//
// The slot draws its cue rows itself (CuePainter, the names laid out once):
// a refresh that changes a row's level, fade or current mark repaints that
// row alone, one that brings another cue to the top repaints the rows, and
// the rows are read anew only when the memory's cues are others.
class MemoryWidget : public QFrame
{
    Q_OBJECT

public:
    static constexpr BYTE cNoIndex = 30;
    static constexpr int cNumSlots = 10;
    static constexpr int cBlinkMs = 400;
    static constexpr int cWidth = 81;
    static constexpr int cHeight = 125;
    static constexpr int cTop = 300;

    explicit MemoryWidget(QWidget* parent = nullptr);
    ~MemoryWidget() override;

    // Places the slot in the row of ten (0..9, left to right); the last one
    // also runs the record-mode blink of all ten. Other indexes are ignored.
    void SetIndex(BYTE index);
    BYTE Index() const { return mIndex; }

    // Shows the memory of this slot for the device whose playbacks the Home
    // page shows; true when the slot shows a cue list.
    bool Refresh(E_DeviceType device);

    WORD MemNum() const { return mMemNum; }
    Memory* ShownMemory() const { return mShownMemory; }
    bool OtherPage() const { return mOtherPage; }
    QColor DeviceColour() const { return mDeviceColour; }
    QString Title() const { return mTitle; }
    QString StatusText() const { return mStatusText; }
    // The cue rows as shown: how many, what one shows, and where it is in
    // the slot (a row scrolled out of the list's area is outside it).
    int CueRowCount() const { return mCueRows.isHidden() ? 0 : mCueRows.Count(); }
    T_CueData CueRow(int row) const;
    QRect CueRowRect(int row) const { return mCueRows.RowRect(row).translated(mCueRows.pos()); }
    // The area of the cue rows in the slot; empty while the slot shows none.
    QRect CueListRect() const { return mCueRows.isHidden() ? QRect() : mCueRows.geometry(); }
    // The name as its row shows it (elided with "…" when it does not fit).
    QString ShownCueName(int row) const { return mCueRows.ShownName(row); }
    // The strip that draws the rows.
    const CueRows* CueRowsView() const { return &mCueRows; }
    // The surface or wing key of the same playback as the slot.
    int PlaybackKeyId() const;

    // The record-mode blink (slot 9 only; null on the others): it runs while
    // record mode is on, started and stopped by the refreshes. Tests hand in
    // a timer they fire by hand.
    RepeatingTimer* BlinkTimer() const { return mBlink; }
    void SetBlinkTimer(RepeatingTimer* timer);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the slot's own paint draws; a refresh that changes none of it
    // paints nothing.
    struct T_Look
    {
        const Memory* memory = nullptr;
        QRgb colour = 0;
        bool otherPage = false;
        QString title;
        QString status;
        bool frame = false;
        bool operator==(const T_Look& other) const
        {
            return memory == other.memory && colour == other.colour && otherPage == other.otherPage &&
                   title == other.title && status == other.status && frame == other.frame;
        }
    };

    T_Look CurrentLook() const;
    void UpdateIfChanged();
    void OnBlink();
    void FollowRecordMode();
    void Press();
    void Release();
    void FillCueList();
    void UpdateTexts();

    BYTE mIndex = cNoIndex;
    QString mStatusText = QStringLiteral(" ");
    CueRows mCueRows;
    WORD mMemNum = 0;
    QColor mDeviceColour;
    Memory* mShownMemory = nullptr;
    bool mOtherPage = false;
    QString mTitle;
    // The title as last drawn, cut to the band: elided again only when the
    // title, its room or its font changes, not on every repaint.
    QString mElidedTitle;
    QString mElidedFrom;
    int mElidedRoom = -1;
    QFont mElidedFont;
    RepeatingTimer* mBlink = nullptr;
    // The cue rows as the last refresh read them, with the cue each stands
    // for: a row whose cue is another one (added, removed, moved) has the
    // rows read anew.
    QList<const Scene*> mCues;
    QList<T_CueData> mRows; // reused by every refresh
    int mCurrentRow = -1;   // the row scrolled to the top
    T_Look mLook;             // as the last update asked for
    bool mLookKnown = false;  // mLook was taken at least once
};
