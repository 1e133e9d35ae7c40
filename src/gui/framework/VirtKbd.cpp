#include "VirtKbd.h"

void VirtKbd::Show(QWidget*) {}

void VirtKbd::Hide() {}

bool VirtKbd::IsVisible()
{
    return false;
}
