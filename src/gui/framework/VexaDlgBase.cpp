#include "VexaDlgBase.h"

#include "HwApi.h"

#include <QKeyEvent>
#include <QMouseEvent>

VexaDlgBase::VexaDlgBase(E_PageId id, QWidget* parent)
    : QDialog(parent, Qt::WindowFlags())
    , mPageId(id)
{
    // No window flags: the dialog becomes a plain child widget of the frame,
    // with no frame, no window and no modality of its own.
    setWindowFlags(Qt::WindowFlags());
    hide();
    setFixedSize(cPageWidth, cPageHeight);
    setAutoFillBackground(true); // a sliding page covers what lies under it
    // An explicit position keeps the dialog class from centring the page on
    // its parent whenever it is shown.
    move(0, 0);
}

VexaDlgBase::~VexaDlgBase() = default;

E_PageId VexaDlgBase::GetPageId() const
{
    return mPageId;
}

void VexaDlgBase::SetPageId(E_PageId id)
{
    mPageId = id;
}

void VexaDlgBase::ShowDlg()
{
    setVisible(true);
    gHwApi.SnapFaderLevels();
}

void VexaDlgBase::HideDlg()
{
    disconnect(&gHwApi, SIGNAL(TouchEvent(T_TouchEvent)), this, nullptr);
    setVisible(false);
    move(0, 0);
}

bool VexaDlgBase::CanShow()
{
    return true;
}

bool VexaDlgBase::CanGoBack()
{
    return true;
}

void VexaDlgBase::OnSoftButton(int n)
{
    switch (n) {
    case 0:
        OnSoftBtn1();
        break;
    case 1:
        OnSoftBtn2();
        break;
    case 2:
        OnSoftBtn3();
        break;
    default:
        break;
    }
}

void VexaDlgBase::OnSoftBtn1() {}
void VexaDlgBase::OnSoftBtn2() {}
void VexaDlgBase::OnSoftBtn3() {}
void VexaDlgBase::CancelWait() {}

void VexaDlgBase::SaveShowSettings(QSettings& settings)
{
    Q_UNUSED(settings)
}

void VexaDlgBase::LoadShowSettings(QSettings& settings)
{
    Q_UNUSED(settings)
}

void VexaDlgBase::RestoreDefaultView() {}

void VexaDlgBase::ForgetShow() {}

QMap<QString, QString> VexaDlgBase::NarrowTouchTargets() const
{
    return {};
}

void VexaDlgBase::EnableTouch()
{
    const QList<QWidget*> widgets = findChildren<QWidget*>();
    for (QWidget* widget : widgets)
        widget->setAttribute(Qt::WA_AcceptTouchEvents);
}

void VexaDlgBase::keyPressEvent(QKeyEvent* event)
{
    // The dialog's own key handling (default button, Escape rejects) is
    // deliberately not used.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        emit gHwApi.NavBtnDown();
        return;
    }
    event->ignore();
}

void VexaDlgBase::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // a press on the page's background never reaches the frame
    if (event->button() == Qt::RightButton)
        emit gHwApi.NavBtnDown();
}
