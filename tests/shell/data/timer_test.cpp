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

} // namespace
