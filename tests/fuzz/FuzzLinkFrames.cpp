#include "FuzzTarget.h"
#include "OrvDevice.h"

// One read's worth of deciphered bytes from a board into the frame parser
// of the control-surface link, as the surface and as a wing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (FuzzTarget::Quiet(), true);
    Q_UNUSED(quiet)
    static OrvDevice surface(eSurface);
    static OrvDevice wing(eWing1);
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    surface.ParseReceived(bytes);
    wing.ParseReceived(bytes);
    return 0;
}
