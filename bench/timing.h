#pragma once
// Timing for the benchmark: the best of several rounds, in nanoseconds per operation, so that a
// round disturbed by another process on the machine does not count.
#include <windows.h>

#include <algorithm>
#include <array>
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

// body(operations) performs the given number of operations. The count for a round: it grows
// until a round lasts about round_ns.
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

// How the bodies of best_ns_per_op_alternately are timed: rounds of about round_ns, rounds times
// each; short rounds and many of them, so that each body meets quiet spells of a shared machine.
struct s_alternation {
    double round_ns = 2e6;
    u32 rounds = 41;
};

// The best times of bodies whose ratios are figures, timed in many short rounds of each in turn:
// a slow spell of a shared machine then falls on the rounds of all and not on one alone, and each
// has many chances of a quiet one. Each round follows an eighth of a round (at least one
// operation) untimed, which brings what the body reads back into the caches after the body
// before.
template <class... Bodies>
std::array<double, sizeof...(Bodies)> best_ns_per_op_alternately(const s_alternation& how, Bodies&&... bodies)
{
    const std::array<u32, sizeof...(Bodies)> operations{operations_for_a_round(bodies, how.round_ns)...};
    std::array<double, sizeof...(Bodies)> best;
    best.fill(1e300);
    for (u32 r = 0; r < how.rounds; ++r) {
        std::size_t k = 0;
        auto round = [&](auto& body) {
            body(std::max(1u, operations[k] / 8));
            best[k] = std::min(best[k], ns_per_op(body, operations[k]));
            ++k;
        };
        (round(bodies), ...);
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
