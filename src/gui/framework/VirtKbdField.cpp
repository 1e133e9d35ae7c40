#include "VirtKbdField.h"

#include "VirtKbd.h"

#include <QWidget>

VirtKbdField::VirtKbdField(QWidget* field)
    : QObject(field)
{
    field->installEventFilter(this);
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

bool VirtKbdField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent())
        VirtKbd::FollowFocus(watched, event);
    return false;
}
