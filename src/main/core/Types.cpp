#include "Types.h"

#include <QMetaType>

void RegisterSharedMetaTypes()
{
    // Typedef aliases resolve to the id of the underlying type, which is what
    // lets SIGNAL(x(WORD)) connect to SLOT(y(INTENSITY)).
    qRegisterMetaType<BYTE>("BYTE");
    qRegisterMetaType<WORD>("WORD");
    qRegisterMetaType<INTENSITY>("INTENSITY");
    qRegisterMetaType<DWORD>("DWORD");
    qRegisterMetaType<T_TouchEvent>("T_TouchEvent");
    qRegisterMetaType<E_DeviceType>("E_DeviceType");
    qRegisterMetaType<E_Action>("E_Action");
    qRegisterMetaType<E_ModifyOp>("E_ModifyOp");
    qRegisterMetaType<E_FanMode>("E_FanMode");
}
