#pragma once
// The shell's clock on the multimedia timer. Every operation reaches the others through the object's
// own table, so a caller that replaces now() sees it in all of them.
#include "api/shell/timer.h"

namespace shell {

class timer_service : public h_timer {
public:
    void sleep(const u64* microseconds) override;
    u64 now() override;
    u64 elapsed(const u64* since) override;
    double elapsed_seconds(const u64* since) override;
    double rate(const u64* since, u32 count) override;
    double to_seconds(const u64* microseconds) override;
};

} // namespace shell
