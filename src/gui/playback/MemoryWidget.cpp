/*
 * Shows one playback slot as a title band, a cue list and a status band, and turns a tap on it
 * into a playback key in record mode or the opening of the edit page otherwise. SetIndex places
 * the slot first, because Refresh derives the memory number from that index. Refresh then looks up
 * the memory, refills rows and texts, and requests a repaint only when the resulting look differs
 * from the last one. Painting works from those stored values, but reads record mode and the blink
 * phase live. That phase is shared by the slots, and the last slot sets up a timer for it.
 */
#include "MemoryWidget.h"

#include "CueData.h"
#include "GuiNavigator.h"
#include "GuiState.h"
#include "HwApi.h"
#include "MemEditDlg.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "PlaybackColours.h"
#include "RepeatingTimer.h"
#include "Scene.h"

#include <QMouseEvent>
#include <QPainter>

namespace
{
// The bands must meet without overlap: the title's outline reaches one pixel past its 14 rows and
// covers 0 to 14, the list takes 15 to 109, and the status band starts at 110.
const int cListTop = 15;
const int cListHeight = 95;
const int cBandHeight = 14;
const int cStatusTop = 110;
} // namespace

MemoryWidget::MemoryWidget(QWidget* parent)
    : QFrame(parent)
    , mCueRows(this)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setFixedSize(cWidth, cHeight);
    mCueRows.setObjectName(QStringLiteral("lstCues"));
    mCueRows.setFixedSize(cWidth - 1, cListHeight);
    mCueRows.move(1, cListTop);
    mCueRows.hide();
}

MemoryWidget::~MemoryWidget() = default;

// An index out of range leaves the slot where it was. Neighbours overlap by one column, so slot 3
// starts at 3 * (cWidth - 1). The move precedes the narrowing below, which would otherwise pull
// the last slot left.
void MemoryWidget::SetIndex(BYTE index)
{
    if (index >= cNumSlots)
        return;
    mIndex = index;
    move(index * (width() - 1), cTop);
    if (index == cNumSlots - 1) {
        // The last slot ends at the screen's right edge.
        setFixedWidth(cWidth - 1);
        mCueRows.setFixedWidth(cWidth - 2);
        // One timer is enough for the shared phase; a second one would flip it back. An existing
        // timer is kept.
        if (!mBlink)
            SetBlinkTimer(new RepeatingTimer(cBlinkMs));
        FollowRecordMode();
    }
    // The next slot lies over the last column of the strip: a changed row
    // need not repaint it.
    const int nextSlot = width() - 1;
    // With the strip at x = 1 and cWidth - 1 wide, right() + 1 is cWidth, so exactly one column
    // counts as hidden. The last slot has no neighbour over it and hides none.
    mCueRows.SetHiddenRight(index < cNumSlots - 1 ? qMax(0, mCueRows.geometry().right() + 1 - nextSlot) : 0);
    mCueRows.SetBackground(PlaybackColours::SlotBackground(index));
}

void MemoryWidget::SetBlinkTimer(RepeatingTimer* timer)
{
    RepeatingTimer::Replace(mBlink, timer, this, &MemoryWidget::OnBlink);
}

// Runs on every Refresh, so it acts only when the timer's state and the mode disagree.
void MemoryWidget::FollowRecordMode()
{
    // Out of record mode nothing blinks: the timer rests with the page.
    if (!mBlink)
        return;
    const bool on = gMemoryStore.mWidgetFlags.recordMode;
    if (on && !mBlink->IsActive())
        mBlink->Start();
    else if (!on && mBlink->IsActive())
        mBlink->Stop();
}

// Requests no repaint: a slot notices the new phase when its next Refresh compares looks.
void MemoryWidget::OnBlink()
{
    if (gMemoryStore.mWidgetFlags.recordMode)
        gGuiState.BlinkPhase = !gGuiState.BlinkPhase;
}

// Returns whether the cue list is showing. For eWing1, index 3 and held page 2, the slot is 13 and
// the memory number 100 + 20 + 3 = 123.
bool MemoryWidget::Refresh(E_DeviceType device)
{
    FollowRecordMode();
    int slot = mIndex;
    WORD firstNumber = 0;
    if (device == eWing1) {
        slot += 10;
        firstNumber = 100;
    } else if (device == eWing2) {
        slot += 20;
        firstNumber = 200;
    } else {
        // Any other device counts as the surface from here on, for both the colour and the page
        // lookup.
        device = eSurface;
    }
    mDeviceColour = PlaybackColours::Device(device);
    const int heldPage = gMemoryStore.GetSlotPage(BYTE(slot));
    const int currentPage = gMemoryStore.GetPage(device);
    mMemNum = WORD(firstNumber + heldPage * 10 + mIndex);
    mShownMemory = gMemoryStore.GetMemory(mMemNum);
    if (!mShownMemory) {
        // The fader's page has no memory here: the device's own page may.
        mMemNum = WORD(firstNumber + currentPage * 10 + mIndex);
        mShownMemory = gMemoryStore.GetMemory(mMemNum);
    }
    if (!mShownMemory) {
        // Hiding the list also makes the next FillCueList rebuild its rows, even if the same cues
        // return.
        mCueRows.hide();
        UpdateIfChanged();
        return false;
    }
    mOtherPage = heldPage != currentPage;
    FillCueList();
    UpdateTexts();
    UpdateIfChanged();
    return !mCueRows.isHidden();
}

MemoryWidget::T_Look MemoryWidget::CurrentLook() const
{
    T_Look look;
    look.memory = mShownMemory;
    look.colour = mDeviceColour.rgba();
    look.otherPage = mOtherPage;
    // An empty slot keeps the old texts in its members; leaving them out here keeps them from
    // causing a repaint.
    if (mShownMemory) {
        look.title = mTitle;
        look.status = mStatusText;
    }
    // Out of record mode this stays false whatever phase the blinking stopped in.
    look.frame = gMemoryStore.mWidgetFlags.recordMode && gGuiState.BlinkPhase;
    return look;
}

// The first call always repaints, as there is no earlier look to compare with. The cue rows are
// not part of the look; FillCueList updates them itself.
void MemoryWidget::UpdateIfChanged()
{
    const T_Look look = CurrentLook();
    if (mLookKnown && look == mLook)
        return;
    mLook = look;
    mLookKnown = true;
    update();
}

T_CueData MemoryWidget::CueRow(int row) const
{
    return row >= 0 && row < CueRowCount() ? mCueRows.Row(row) : T_CueData();
}

// One pass builds the rows and compares the cues, by address, with those of the last fill. The
// same cues in the same order allow an update in place; anything else resets the list.
void MemoryWidget::FillCueList()
{
    const Scene* current = mShownMemory->GetCurrentScene();
    mRows.clear();
    int currentRow = -1;
    bool sameCues = true;
    int count = 0;
    for (; const Scene* cue = mShownMemory->GetScene(count); ++count) {
        T_CueData row;
        row.IsCurrent = cue == current;
        row.IsFading = cue->IsFading();
        row.Level = T_CueData::Percent(cue->GetMasterLevel());
        row.Name = cue->Name();
        if (row.IsCurrent)
            currentRow = count;
        // Once one cue differs, the result stays false and every later entry is overwritten, so
        // mCues ends up matching the memory.
        sameCues = sameCues && count < mCues.size() && mCues.at(count) == cue;
        if (!sameCues) {
            if (count < mCues.size())
                mCues[count] = cue;
            else
                mCues.append(cue);
        }
        mRows.append(row);
    }
    // Catches cues removed from the end: with A, B, C stored and A, B found, the loop sees no
    // difference, but 2 is not 3.
    sameCues = sameCues && count == mCues.size();
    mCues.erase(mCues.begin() + count, mCues.end());
    // Must be read before show(), which would make it always true.
    const bool shown = !mCueRows.isHidden();
    mCueRows.show();

    if (sameCues && shown) {
        // A level, a fade or the current cue changed: the rows that show it
        // repaint, the rest stays; a new current cue scrolls to the top.
        if (currentRow >= 0 && currentRow != mCurrentRow)
            mCueRows.SetTop(mCueRows.TopFor(currentRow));
        for (int i = 0; i < mRows.size(); ++i)
            mCueRows.SetRow(i, mRows.at(i));
        // Without a current cue the last row is remembered, so the same row becoming current again
        // does not scroll the list.
        if (currentRow >= 0)
            mCurrentRow = currentRow;
        return;
    }
    // Other cues: the rows anew, at the top or at the current cue.
    mCueRows.SetRows(mRows);
    if (currentRow >= 0)
        mCueRows.SetTop(mCueRows.TopFor(currentRow));
    mCurrentRow = currentRow;
}

void MemoryWidget::UpdateTexts()
{
    if (mShownMemory->IsChase()) {
        mStatusText = tr("Chase");
        if (mShownMemory->IsSpeedModified())
            mStatusText += QStringLiteral(" >");
        if (mShownMemory->IsPaused())
            mStatusText += QStringLiteral(" ||");
    } else {
        QString marker;
        int cues = 0;
        for (; Scene* cue = mShownMemory->GetScene(cues); ++cues) {
            if (cue->IsSpeedModified())
                marker = QStringLiteral(" >");
        }
        // A single cue shows only its marker, if any. Three cues with one modified speed give
        // "List >".
        mStatusText = cues >= 2 ? tr("List") + marker : marker;
    }
    mTitle = mShownMemory->DisplayName(false);
}

// The page digit drops out: memory 23 gives key 103, memory 123 gives 113. Refresh sets the number
// for an empty slot too, so its key works in record mode.
int MemoryWidget::PlaybackKeyId() const
{
    const int first = mMemNum < 100 ? 100 : mMemNum < 200 ? 110 : 120;
    return first + mMemNum % 10;
}

void MemoryWidget::mousePressEvent(QMouseEvent*)
{
    Press();
}

void MemoryWidget::mouseReleaseEvent(QMouseEvent*)
{
    Release();
}

void MemoryWidget::Press()
{
    if (gMemoryStore.mWidgetFlags.recordMode)
        gHwApi.OnButtonDown(PlaybackKeyId());
    // Cleared after the key is passed on, so only a flag set between here and the release
    // suppresses the editor for this tap.
    gMemoryStore.mWidgetFlags.skipEditorTap = false;
}

void MemoryWidget::Release()
{
    if (gMemoryStore.mWidgetFlags.recordMode) {
        gHwApi.OnButtonUp(PlaybackKeyId());
        return;
    }
    if (gMemoryStore.mWidgetFlags.skipEditorTap || !mShownMemory)
        return;
    MemEditDlg::SetMemory(mMemNum);
    gGuiNavigator.GotoPage(eMemEditPage);
}

void MemoryWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor grey = PlaybackColours::OtherPage();
    if (mShownMemory) {
        QFont font = painter.font();
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(mDeviceColour);
        // The outline keeps the device's colour even when the fill turns grey for another page.
        painter.setBrush(mOtherPage ? grey : mDeviceColour);
        const QRect title(QPoint(0, 0), QPoint(cWidth - 3, cBandHeight - 1));
        painter.drawRect(title);
        painter.setPen(Qt::white);
        // A long name keeps its start readable.
        const int room = title.width() - 2;
        // The shortened title is kept between paints and measured again only when the text, the
        // room or the font changes.
        if (mTitle != mElidedFrom || room != mElidedRoom || font != mElidedFont) {
            mElidedTitle = painter.fontMetrics().elidedText(mTitle, Qt::ElideRight, room);
            mElidedFrom = mTitle;
            mElidedRoom = room;
            mElidedFont = font;
        }
        painter.drawText(title, Qt::AlignHCenter | Qt::AlignTop, mElidedTitle);
        painter.setPen(grey);
        painter.setBrush(grey);
        const QRect status(QPoint(0, cStatusTop), QPoint(cWidth - 2, cHeight - 1));
        painter.drawRect(status);
        painter.setPen(Qt::white);
        painter.drawText(status, Qt::AlignHCenter | Qt::AlignTop, mStatusText);
    } else {
        const QColor background = PlaybackColours::SlotBackground(mIndex);
        painter.setPen(background);
        painter.setBrush(background);
        // Uses the real width, since the last slot is narrower than cWidth.
        painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1)));
    }
    if (gMemoryStore.mWidgetFlags.recordMode && gGuiState.BlinkPhase) {
        // All three pixels of the frame inside the slot.
        const int pen = 3;
        painter.setPen(QPen(PlaybackColours::Console(), pen));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on the line: at 1.5 it covers 0 to 3, and on the far side width() - 3
        // to width().
        painter.drawRect(QRectF(pen / 2.0, pen / 2.0, width() - pen, height() - pen));
    }
}
