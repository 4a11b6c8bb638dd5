#pragma once
// The shell's clock on the multimedia timer. Every operation reaches the others through the object's
// own table, so a caller that replaces now() sees it in all of them.
#include <atomic>

#include "api/shell/timer.h"

namespace shell {

class timer_service : public h_timer {
public:
    // The clock's milliseconds, wrapping after 2^32.
    using millisecond_source = u32 (*)();

    timer_service();
    // A clock on another millisecond source (a test's, to drive the wrap).
    explicit timer_service(millisecond_source source);

    void sleep(const u64* microseconds) override;
    u64 now() override;
    u64 elapsed(const u64* since) override;
    double elapsed_seconds(const u64* since) override;
    double rate(const u64* since, u32 count) override;
    double to_seconds(const u64* microseconds) override;

private:
    // The 32-bit reading carried on past the wraps seen so far.
    u64 extend(u32 ms);

    millisecond_source source_;
    std::atomic<u64> last_ms_; // the latest extended reading
};

} // namespace shell
