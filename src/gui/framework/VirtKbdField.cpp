#include "VirtKbdField.h"

#include "VirtKbd.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

VirtKbdField::VirtKbdField(QWidget* field)
    : QObject(field)
    , mActivation(field)
{
    field->installEventFilter(this);
    if (qobject_cast<QAbstractSpinBox*>(field)) {
        mInner = field->findChild<QLineEdit*>();
        if (mInner)
            mInner->installEventFilter(this);
    }
}

void VirtKbdField::Attach(QWidget* field)
{
    if (field && !field->findChild<VirtKbdField*>(QString(), Qt::FindDirectChildrenOnly))
        new VirtKbdField(field);
}

void VirtKbdField::Attach(std::initializer_list<QWidget*> fields)
{
    for (QWidget* field : fields)
        Attach(field);
}

QWidget* VirtKbdField::Field() const
{
    return static_cast<QWidget*>(parent());
}

bool VirtKbdField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Field() && (!mInner || watched != mInner))
        return false;
    if (mActivation.Follow(event)) {
        // The window came back to the front for a touch on the field: its
        // first, whether the finger has lifted already or not.
        mTouched = true;
        VirtKbd::Show(Field());
        QTimer::singleShot(0, this, &VirtKbdField::SelectAll);
        return false;
    }
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        mTouched = false;
        break;
    case QEvent::MouseButtonRelease:
        // After the field has placed its caret for this touch.
        if (!mTouched && Field()->hasFocus()) {
            mTouched = true;
            QTimer::singleShot(0, this, &VirtKbdField::SelectAll);
        }
        break;
    default:
        break;
    }
    // The field's touches may reach its own text field: the keyboard
    // follows the field.
    VirtKbd::FollowFocus(Field(), event);
    return false;
}

void VirtKbdField::SelectAll()
{
    if (!Field()->hasFocus())
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(Field()))
        edit->selectAll();
    else if (auto* number = qobject_cast<QAbstractSpinBox*>(Field()))
        number->selectAll();
}
