#include "shell/data/timer.h"

#include <windows.h>

#include <mmsystem.h>

namespace shell {

void timer_service::sleep(const u64* microseconds)
{
    Sleep(static_cast<DWORD>(*microseconds / 1000));
}

u64 timer_service::now()
{
    return u64{timeGetTime()} * 1000;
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
