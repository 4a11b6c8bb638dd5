// The sample tank's motion: the throttle's limits, the roll-out and the edge of the area.
#include <gtest/gtest.h>

#include <cmath>

#include "sample/module/drive.h"

namespace {

constexpr float dt = 1.0f / 30.0f;

sample::s_drive run(sample::s_drive d, float throttle, float steer, u32 frames, const float* area = nullptr)
{
    for (u32 i = 0; i < frames; ++i)
        sample::advance_drive(&d, throttle, steer, dt, area);
    return d;
}

TEST(sample_drive, the_throttle_speeds_up_to_the_top_and_the_tank_rolls_out_to_a_stop)
{
    const sample::s_drive fast = run({}, 1, 0, 300);
    EXPECT_FLOAT_EQ(fast.speed, 10.0f);
    EXPECT_NEAR(fast.position[0], 0.0f, 1e-4f);
    EXPECT_GT(fast.position[2], 50.0f); // along +z at heading 0
    const sample::s_drive stopped = run(fast, 0, 0, 300);
    EXPECT_EQ(stopped.speed, 0.0f); // not past the stop into reverse
    const sample::s_drive back = run({}, -1, 0, 300);
    EXPECT_FLOAT_EQ(back.speed, -3.0f);
    EXPECT_LT(back.position[2], 0.0f);
}

TEST(sample_drive, steering_turns_the_heading_and_the_path_clockwise_seen_from_above)
{
    sample::s_drive d;
    d.speed = 5;
    d = run(d, 1, 1, 30);
    EXPECT_NEAR(d.heading, 0.6f, 1e-4f);
    EXPECT_GT(d.position[0], 0.0f); // a turn to the right bends the path towards +x
    const base::mat4 m = sample::drive_matrix(d);
    EXPECT_NEAR(m.m[2][0], std::sin(d.heading), 1e-5f); // the hull's forward row
    EXPECT_NEAR(m.m[3][2], d.position[2], 1e-5f);
}

TEST(sample_drive, the_tank_stops_at_the_edge_of_its_area)
{
    const float area[4] = {-10, 10, -5, 5}; // min x, max x, min z, max z
    const sample::s_drive d = run({}, 1, 0, 120, area);
    EXPECT_FLOAT_EQ(d.position[2], 5.0f);
    EXPECT_EQ(d.speed, 0.0f); // the throttle still held, but the edge stops it every frame
    const float empty[4] = {};
    EXPECT_GT(run({}, 1, 0, 120, empty).position[2], 5.0f); // an empty area holds nothing back
}

} // namespace
