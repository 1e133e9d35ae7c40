#pragma once

// Memory the console has freed but the C library still holds: after a page
// with large pictures closes, that is over a megabyte that no other process
// can use. Giving it back costs a walk of the allocator's free lists under
// each arena's lock, so it is done after rare steps (the Home page hiding),
// where no tick waits for it (RtThread::ReturnFreedMemory).
class FreeMemory
{
public:
    // Returns the freed pages to the system; true when any were returned.
    static bool ReturnToSystem();
};
