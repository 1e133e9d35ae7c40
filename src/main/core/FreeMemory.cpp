#include "FreeMemory.h"

// Any C library header says which library it is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool FreeMemory::ReturnToSystem()
{
#if defined(__GLIBC__)
    // Without it glibc gives back only what lies at the very top of the heap.
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}
