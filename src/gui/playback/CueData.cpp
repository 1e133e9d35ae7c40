#include "CueData.h"

BYTE T_CueData::Percent(WORD masterLevel)
{
    // Single precision, as the level always was: 32767 * 100 / 65535 comes
    // out just under 50.
    return BYTE(float(masterLevel) * 100.0f / 65535.0f);
}

void T_CueData::Register()
{
    static const int sId = qRegisterMetaType<T_CueData>("T_CueData");
    Q_UNUSED(sId);
}
