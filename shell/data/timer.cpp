#include "shell/data/timer.h"

#include <windows.h>

#include <mmsystem.h>

namespace shell {

namespace {

u32 multimedia_milliseconds()
{
    return timeGetTime();
}

} // namespace

timer_service::timer_service() : timer_service(&multimedia_milliseconds) {}

// The first reading is the count as it stands, so the clock agrees with the multimedia timer until
// that wraps (after 49.7 days of uptime), and runs on past it from then on.
timer_service::timer_service(millisecond_source source) : source_(source), last_ms_(source()) {}

void timer_service::sleep(const u64* microseconds)
{
    Sleep(static_cast<DWORD>(*microseconds / 1000));
}

u64 timer_service::now()
{
    return extend(source_()) * 1000;
}

// A reading is taken as the latest one plus the 32-bit distance to it, which stays right across a
// wrap while readings come less than 24.8 days apart (the engine reads the clock every frame). A
// reading behind the latest (another thread's, taken earlier but stored later) gives the latest,
// so the clock never goes back.
u64 timer_service::extend(u32 ms)
{
    u64 last = last_ms_.load(std::memory_order_relaxed);
    for (;;) {
        const u32 ahead = ms - static_cast<u32>(last);
        if (ahead >= 0x80000000u)
            return last;
        if (ahead == 0 || last_ms_.compare_exchange_weak(last, last + ahead, std::memory_order_relaxed))
            return last + ahead;
    }
}

u64 timer_service::elapsed(const u64* since)
{
    return now() - *since;
}

double timer_service::elapsed_seconds(const u64* since)
{
    const u64 e = now() - *since;
    return to_seconds(&e);
}

double timer_service::rate(const u64* since, u32 count)
{
    u64 e = elapsed(since);
    if (e == 0)
        e = 1;
    return static_cast<double>(count) / (static_cast<double>(e) * 0.000001);
}

double timer_service::to_seconds(const u64* microseconds)
{
    return static_cast<double>(static_cast<i64>(*microseconds)) * 0.000001;
}

} // namespace shell
