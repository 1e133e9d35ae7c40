#include "HwApi.h"

// Stand-in until the control-surface link lands: the signals exist so that
// pages and engine code can connect to them; the handlers do nothing yet.

HwApi gHwApi;

HwApi::HwApi()
{
    RegisterSharedMetaTypes();
}

HwApi::~HwApi() = default;

void HwApi::OnButtonDown(int) {}
void HwApi::OnButtonUp(int) {}
void HwApi::OnFaderMove(int, int) {}

void HwApi::OnTouch(const T_TouchEvent& tev)
{
    emit TouchEvent(tev);
}

int HwApi::GetFaderPos(int)
{
    return 0;
}

void HwApi::SnapFaderLevels() {}
void HwApi::ResetFaders() {}
