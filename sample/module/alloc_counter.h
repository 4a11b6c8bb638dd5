#pragma once
// Counts the heap allocations that the engine's modules make, for the sample's benchmark run. The
// C run-time's allocation functions are replaced, in the import tables of the modules and of the
// shared C++ run-time (whose operator new they call), by forwards that count a call when one of
// the return addresses near the top of its stack lies inside one of the modules. Allocations that
// bypass the C run-time (Direct3D's own, the system's) are not seen.
#include "core/types.h"

namespace sample {

class alloc_counter {
public:
    // modules: the file names of the modules whose allocations count. The hooks count between
    // start and stop.
    static bool install(const char* const* modules, u32 count);
    static void start();
    // The allocations counted since start. The import slots get back what they held before
    // install, so that nothing points into this module once counting is over (the shell frees it
    // before its own clean-up allocates); counting again needs install again.
    static u32 stop();

    // The places that allocated, by the first return address inside a module: its index in the
    // list given to install, its offset from the module's base and how often; in order of first
    // appearance. Returns the number of places written, at most max.
    struct s_place {
        u32 module;
        u32 offset;
        u32 count;
    };
    static u32 places(s_place* out, u32 max);
};

} // namespace sample
