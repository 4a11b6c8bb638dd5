#pragma once
// h_timer: the engine's clock, lent by i_objman::get_timer. Times are unsigned 64-bit counts of
// microseconds passed by address. The clock follows timeGetTime, whose resolution is 1 ms while
// the object manager holds the 1 ms timer period, and carries on across its wrap (every 49.7 days
// of uptime), so that it never goes back. Safe to call from any thread.
#include "core/types.h"

class h_timer {
public:
    // Sleeps for whole milliseconds: 999 us sleeps 0 ms.
    virtual void sleep(const u64* microseconds) = 0;
    virtual u64 now() = 0;
    virtual u64 elapsed(const u64* since) = 0;
    virtual double elapsed_seconds(const u64* since) = 0;
    // Events per second: count over the time since, which counts as at least 1 us.
    virtual double rate(const u64* since, u32 count) = 0;
    virtual double to_seconds(const u64* microseconds) = 0;

protected:
    ~h_timer() = default;
};
