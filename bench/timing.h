#pragma once
// Timing for the benchmark: the best of several rounds, in nanoseconds per operation, so that a
// round disturbed by another process on the machine does not count.
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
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

// body(operations) performs the given number of operations. The count for a round: it grows
// until a round lasts about 20 ms.
template <class Body> u32 operations_for_a_round(Body& body, double round_ns = 2e7)
{
    u32 operations = 1;
    for (;;) {
        const double start = now_ns();
        body(operations);
        if (now_ns() - start > round_ns || operations >= (1u << 28))
            return operations;
        operations *= 2;
    }
}

// One round of body: the time of one operation.
template <class Body> double ns_per_op(Body& body, u32 operations)
{
    const double start = now_ns();
    body(operations);
    return (now_ns() - start) / operations;
}

// Runs body in rounds and returns the best time of one operation.
template <class Body> double best_ns_per_op(Body&& body, u32 rounds = 7)
{
    const u32 operations = operations_for_a_round(body);
    double best = 1e300;
    for (u32 r = 0; r < rounds; ++r)
        best = std::min(best, ns_per_op(body, operations));
    return best;
}

// The best times of two bodies whose ratio is a figure, timed in many short alternate rounds: a
// slow spell of a shared machine then falls on the rounds of both and not on one alone, and each
// has many chances of a quiet one.
template <class First, class Second>
std::pair<double, double> best_ns_per_op_alternately(First&& first, Second&& second, double round_ns = 2e6,
                                                     u32 rounds = 41)
{
    const u32 first_operations = operations_for_a_round(first, round_ns);
    const u32 second_operations = operations_for_a_round(second, round_ns);
    std::pair<double, double> best{1e300, 1e300};
    // Each round after one operation untimed, which finds the caches and any threads of the
    // body as the other body's round left them.
    for (u32 r = 0; r < rounds; ++r) {
        first(1);
        best.first = std::min(best.first, ns_per_op(first, first_operations));
        second(1);
        best.second = std::min(best.second, ns_per_op(second, second_operations));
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
