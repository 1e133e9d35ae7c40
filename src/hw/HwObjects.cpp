// The link's global objects, defined in one place so that their order is
// fixed: the devices are built first and HwApi last, so that at process exit
// HwApi goes first and can still stop the devices it started.
#include "HwApi.h"
#include "OrvDevice.h"

OrvDevice gKz4(eSurface);
OrvDevice gWingA(eWing1);
OrvDevice gWingB(eWing2);

HwApi gHwApi;
