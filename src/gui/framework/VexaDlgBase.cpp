#include "VexaDlgBase.h"

#include "HwApi.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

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

void VexaDlgBase::SaveShowSettings(ShowWriter& settings)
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

void VexaDlgBase::FitToFinger(QWidget* control)
{
    // A number field's or a list box's own text field fills its owner.
    const QWidget* owner = control->parentWidget();
    const bool innerField = qobject_cast<QLineEdit*>(control) &&
                            (qobject_cast<const QAbstractSpinBox*>(owner) || qobject_cast<const QComboBox*>(owner));
    // A field that only shows a value (read-only, never focused) is read,
    // not tapped.
    auto* edit = qobject_cast<QLineEdit*>(control);
    auto* number = qobject_cast<QAbstractSpinBox*>(control);
    const bool shownOnly =
        control->focusPolicy() == Qt::NoFocus && ((edit && edit->isReadOnly()) || (number && number->isReadOnly()));
    const bool typed = (edit || number) && !shownOnly;
    const bool tapped = qobject_cast<QPushButton*>(control) || qobject_cast<QRadioButton*>(control) ||
                        qobject_cast<QCheckBox*>(control) || typed || qobject_cast<QComboBox*>(control);
    if (tapped && !innerField) {
        if (control->minimumHeight() < cFingerSize)
            control->setMinimumHeight(cFingerSize);
        return;
    }
    // A slider takes the finger across its groove.
    if (auto* slider = qobject_cast<QSlider*>(control)) {
        if (slider->orientation() == Qt::Horizontal && slider->minimumHeight() < cFingerSize)
            slider->setMinimumHeight(cFingerSize);
        else if (slider->orientation() == Qt::Vertical && slider->minimumWidth() < cFingerSize)
            slider->setMinimumWidth(cFingerSize);
    }
}

bool VexaDlgBase::event(QEvent* event)
{
    // The form's controls are all there when the page is first polished,
    // before it is shown.
    if (event->type() == QEvent::Polish) {
        const QList<QWidget*> widgets = findChildren<QWidget*>();
        for (QWidget* widget : widgets)
            FitToFinger(widget);
    }
    return QDialog::event(event);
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
