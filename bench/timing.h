#pragma once
// Timing for the benchmark: the best of several rounds, in nanoseconds per operation, so that a
// round disturbed by another process on the machine does not count.
#include <windows.h>

#include <string>
#include <vector>

#include "core/types.h"

namespace bench {

inline double now_ns()
{
    static const double ns_per_tick = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return 1e9 / static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * ns_per_tick;
}

// Runs body(operations) in rounds and returns the best time of one operation. body performs
// the given number of operations; the count grows until a round lasts about 20 ms.
template <class Body> double best_ns_per_op(Body&& body, u32 rounds = 7)
{
    u32 operations = 1;
    for (;;) {
        const double start = now_ns();
        body(operations);
        if (now_ns() - start > 2e7 || operations >= (1u << 28))
            break;
        operations *= 2;
    }
    double best = 1e300;
    for (u32 r = 0; r < rounds; ++r) {
        const double start = now_ns();
        body(operations);
        const double per_op = (now_ns() - start) / operations;
        best = per_op < best ? per_op : best;
    }
    return best;
}

// Keeps the compiler from dropping a result that nothing reads.
template <class T> inline void keep(const T& value)
{
    __asm__ volatile("" : : "g"(&value) : "memory");
}

// One line of the report: the engine's time, the reference's, and the ratio allowed.
struct figure {
    std::string work;
    double engine_ns;
    std::string reference;
    double reference_ns;
    double most_ratio;  // engine / reference may be at most this
    std::string note;   // what went wrong in the measurement; the figure then counts as missed
    std::string detail; // what the time is made of, printed after the verdict
};

} // namespace bench
