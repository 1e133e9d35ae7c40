#include "MemoryWidget.h"

#include "CueData.h"
#include "CuePainter.h"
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
const int cListTop = 15;
const int cListHeight = 95;
const int cBandHeight = 14;
const int cStatusTop = 110;
} // namespace

MemoryWidget::MemoryWidget(QWidget* parent)
    : QFrame(parent)
    , mCueList(this)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setFixedSize(cWidth, cHeight);
    mCueList.setObjectName(QStringLiteral("lstCues"));
    mCueList.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    mCueList.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mCueList.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mCueList.setSelectionMode(QAbstractItemView::NoSelection);
    mCueList.setFocusPolicy(Qt::NoFocus);
    mCueList.setIconSize(QSize(16, 16));
    mCueList.setUniformItemSizes(true);
    mCueList.setFixedSize(cWidth - 1, cListHeight);
    mCueList.move(1, cListTop);
    mCueList.viewport()->installEventFilter(this);
    mCueList.setItemDelegate(new CuePainter(&mCueList));
    mCueList.hide();
}

MemoryWidget::~MemoryWidget()
{
    mCueList.viewport()->removeEventFilter(this);
}

void MemoryWidget::SetIndex(BYTE index)
{
    if (index >= cNumSlots)
        return;
    mIndex = index;
    move(index * (width() - 1), cTop);
    if (index == cNumSlots - 1) {
        // The last slot ends at the screen's right edge.
        setFixedWidth(cWidth - 1);
        mCueList.setFixedWidth(cWidth - 2);
        if (!mBlink)
            SetBlinkTimer(new RepeatingTimer(cBlinkMs));
        mBlink->Start();
    }
    mCueList.setStyleSheet(QStringLiteral("border:none; background-color:%1")
                               .arg(PlaybackColours::SlotBackground(index).name()));
}

void MemoryWidget::SetBlinkTimer(RepeatingTimer* timer)
{
    RepeatingTimer::Replace(mBlink, timer, this, &MemoryWidget::OnBlink);
}

void MemoryWidget::OnBlink()
{
    if (gMemoryStore.mWidgetFlags.recordMode)
        gGuiState.BlinkPhase = !gGuiState.BlinkPhase;
}

bool MemoryWidget::Refresh(E_DeviceType device)
{
    int slot = mIndex;
    WORD firstNumber = 0;
    if (device == eWing1) {
        slot += 10;
        firstNumber = 100;
    } else if (device == eWing2) {
        slot += 20;
        firstNumber = 200;
    } else {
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
        mCueList.hide();
        UpdateIfChanged();
        return false;
    }
    mOtherPage = heldPage != currentPage;
    FillCueList();
    UpdateTexts();
    UpdateIfChanged();
    return !mCueList.isHidden();
}

MemoryWidget::T_Look MemoryWidget::CurrentLook() const
{
    T_Look look;
    look.memory = mShownMemory;
    look.colour = mDeviceColour.rgba();
    look.otherPage = mOtherPage;
    if (mShownMemory) {
        look.title = mTitle;
        look.status = mStatusText;
    }
    look.frame = gMemoryStore.mWidgetFlags.recordMode && gGuiState.BlinkPhase;
    return look;
}

void MemoryWidget::UpdateIfChanged()
{
    const T_Look look = CurrentLook();
    if (mLookKnown && look == mLook)
        return;
    mLook = look;
    mLookKnown = true;
    update();
}

namespace
{
// Which cue a row stands for, beside its display data: a row whose cue is
// another one (added, removed, moved) asks for the list to be built again.
const int cCueRole = Qt::UserRole;

const Scene* CueOf(const QListWidgetItem* item)
{
    return reinterpret_cast<const Scene*>(item->data(cCueRole).value<quintptr>());
}
} // namespace

void MemoryWidget::FillCueList()
{
    T_CueData::Register();
    Scene* current = mShownMemory->GetCurrentScene();
    mCues.clear();
    mRows.clear();
    int currentRow = -1;
    for (int i = 0; Scene* cue = mShownMemory->GetScene(i); ++i) {
        T_CueData row;
        row.IsCurrent = cue == current;
        row.IsFading = cue->IsFading();
        row.Level = T_CueData::Percent(cue->GetMasterLevel());
        row.Name = cue->Name();
        row.Owner = this;
        if (row.IsCurrent)
            currentRow = i;
        mCues.append(cue);
        mRows.append(row);
    }
    mCueList.show();

    bool sameCues = mCueList.count() == mRows.size();
    for (int i = 0; sameCues && i < mRows.size(); ++i)
        sameCues = CueOf(mCueList.item(i)) == mCues.at(i);
    if (sameCues) {
        // A level, a fade or the current cue changed: the rows that show it
        // take their new data and repaint, the rest of the list stays.
        for (int i = 0; i < mRows.size(); ++i) {
            QListWidgetItem* item = mCueList.item(i);
            if (!(item->data(Qt::DisplayRole).value<T_CueData>() == mRows.at(i)))
                item->setData(Qt::DisplayRole, QVariant::fromValue(mRows.at(i)));
        }
        if (currentRow >= 0 && currentRow != mCurrentRow)
            mCueList.scrollToItem(mCueList.item(currentRow), QAbstractItemView::PositionAtTop);
        mCurrentRow = currentRow;
        return;
    }

    mCueList.setUpdatesEnabled(false);
    mCueList.clear();
    for (int i = 0; i < mRows.size(); ++i) {
        auto* item = new QListWidgetItem(mRows.at(i).Name, &mCueList);
        item->setData(Qt::DisplayRole, QVariant::fromValue(mRows.at(i)));
        item->setData(cCueRole, QVariant::fromValue(reinterpret_cast<quintptr>(mCues.at(i))));
    }
    if (currentRow >= 0)
        mCueList.scrollToItem(mCueList.item(currentRow), QAbstractItemView::PositionAtTop);
    mCurrentRow = currentRow;
    mCueList.setUpdatesEnabled(true);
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
        mStatusText = cues >= 2 ? tr("List") + marker : marker;
    }
    mTitle = mShownMemory->DisplayName(false);
}

int MemoryWidget::PlaybackKeyId() const
{
    const int first = mMemNum < 100 ? 100 : mMemNum < 200 ? 110 : 120;
    return first + mMemNum % 10;
}

bool MemoryWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mCueList.viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            Press();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            Release();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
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
        painter.setBrush(mOtherPage ? grey : mDeviceColour);
        const QRect title(QPoint(0, 0), QPoint(cWidth - 3, cBandHeight - 1));
        painter.drawRect(title);
        painter.setPen(Qt::white);
        // A long name keeps its start readable.
        const QString shown = painter.fontMetrics().elidedText(mTitle, Qt::ElideRight, title.width() - 2);
        painter.drawText(title, Qt::AlignHCenter | Qt::AlignTop, shown);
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
        painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1)));
    }
    if (gMemoryStore.mWidgetFlags.recordMode && gGuiState.BlinkPhase) {
        // All three pixels of the frame inside the slot.
        const int pen = 3;
        painter.setPen(QPen(PlaybackColours::Console(), pen));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(pen / 2.0, pen / 2.0, width() - pen, height() - pen));
    }
}
