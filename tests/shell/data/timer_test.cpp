#include "shell/data/timer.h"

#include <gtest/gtest.h>

namespace {

// A clock that stands still, to show that every operation reads the time through now().
class frozen_timer final : public shell::timer_service {
public:
    u64 at = 5'000'000;
    u64 now() override { return at; }
};

TEST(timer, operations_follow_now)
{
    frozen_timer t;
    const u64 since = 3'500'000;
    EXPECT_EQ(t.elapsed(&since), 1'500'000u);
    EXPECT_DOUBLE_EQ(t.elapsed_seconds(&since), 1.5);
    EXPECT_DOUBLE_EQ(t.rate(&since, 30), 20.0);
    const u64 same = t.at;
    EXPECT_DOUBLE_EQ(t.rate(&same, 30), 30'000'000.0); // no time passed counts as 1 us
}

TEST(timer, to_seconds_reads_a_signed_count)
{
    shell::timer_service t;
    const u64 value = 1'500'000;
    EXPECT_DOUBLE_EQ(t.to_seconds(&value), 1.5);
    const u64 negative = static_cast<u64>(-2'000'000);
    EXPECT_DOUBLE_EQ(t.to_seconds(&negative), -2.0);
}

TEST(timer, now_counts_microseconds_of_the_multimedia_clock)
{
    shell::timer_service t;
    const u64 start = t.now();
    EXPECT_EQ(start % 1000, 0u);
    const u64 wait = 40'000;
    t.sleep(&wait);
    EXPECT_GE(t.elapsed(&start), 30'000u);
}

// The millisecond count that the test's clock reads.
u32 test_ms = 0;

TEST(timer, runs_on_across_the_wrap_of_the_millisecond_count)
{
    test_ms = 0xFFFFFF00u; // 49.7 days of uptime, 256 ms before the wrap
    shell::timer_service t([] { return test_ms; });
    const u64 before = t.now();
    EXPECT_EQ(before, u64{0xFFFFFF00u} * 1000); // the multimedia timer's count, as it stands
    test_ms = 0x100;
    const u64 after = t.now();
    EXPECT_EQ(after - before, 512'000u);
    EXPECT_DOUBLE_EQ(t.elapsed_seconds(&before), 0.512);
    test_ms = 0xFF; // a reading taken before the last one (another thread's): the clock stands
    EXPECT_EQ(t.now(), after);
    for (const u32 ms : {0x7FFFFFFFu, 0xFFFFFFF0u, 0x10u}) { // frames apart, through the next wrap
        test_ms = ms;
        t.now();
    }
    EXPECT_EQ(t.now(), ((u64{2} << 32) + 0x10) * 1000);
}

} // namespace
