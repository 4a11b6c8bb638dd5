// The view rules of a crew place without an engine around them: sight stepping past devices that
// are off, the slot that shows the selected sight, the head look's edges, the angle wrap and the
// bearing of a direction.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cockpit/vehicle/view_rules.h"

namespace {

using namespace cockpit;

constexpr float pi = std::numbers::pi_v<float>;

// A vehicle with n sight devices (all on) and a place whose inside list holds one view of each.
struct sight_place {
    explicit sight_place(u32 n)
    {
        for (u32 i = 0; i < n; ++i) {
            cocpit_device d{};
            d.on = 1;
            vehicle.devices.push_back(d);
            cocpit_view view;
            view.device = static_cast<i32>(i);
            place.sight_lists[0].push_back(view);
        }
    }

    void set_on(u32 device, bool on) { vehicle.devices[device].on = on ? 1 : 0; }

    cocpit_vehicle vehicle;
    cocpit_place place;
};

TEST(cockpit_view_rules, sight_stepping_skips_devices_that_are_off)
{
    sight_place s(4);
    s.set_on(1, false);
    s.set_on(2, false);
    EXPECT_TRUE(step_sight(&s.place, s.vehicle, 1));
    EXPECT_EQ(s.place.sight_selected[0], 3) << "past the two that are off";
    EXPECT_TRUE(step_sight(&s.place, s.vehicle, 1));
    EXPECT_EQ(s.place.sight_selected[0], 0) << "wraps after the last";
    EXPECT_TRUE(step_sight(&s.place, s.vehicle, -1));
    EXPECT_EQ(s.place.sight_selected[0], 3) << "back from the first to the last";

    // Nothing on: the stepping ends after one pass where it started.
    for (u32 d = 0; d < 4; ++d)
        s.set_on(d, false);
    EXPECT_FALSE(step_sight(&s.place, s.vehicle, 1));
    EXPECT_EQ(s.place.sight_selected[0], 3);

    // Without the latch the selection stays, even on a device that is off.
    s.set_on(0, true);
    s.place.optics_latch = 0;
    EXPECT_FALSE(step_sight(&s.place, s.vehicle, 1));
    EXPECT_EQ(s.place.sight_selected[0], 3);
}

TEST(cockpit_view_rules, the_view_slot_follows_the_selected_sight)
{
    sight_place s(2);
    s.place.views[0].device = 7;
    s.place.views[3].device = 1;
    s.place.sight_selected[0] = 1;
    sync_view_slot(&s.place);
    EXPECT_EQ(s.place.view_slot, 3u) << "the slot of the sight's device";

    s.place.sight_selected[0] = 0;
    sync_view_slot(&s.place);
    EXPECT_EQ(s.place.view_slot, 0u) << "no slot shows device 0: back to the inside view";

    // The selected sight decides the current device while the optics are latched.
    EXPECT_EQ(current_device(s.place), 0);
    s.place.optics_latch = 0;
    EXPECT_EQ(current_device(s.place), 7);
}

TEST(cockpit_view_rules, head_look_edges)
{
    cocpit_device d{};
    d.limits[0] = -0.5f;
    d.limits[1] = 0.5f;
    d.limits[2] = -0.2f;
    d.limits[3] = 0.4f;
    d.ellipse = 0.9f;
    d.pitch_centre = 0.1f;
    float head[4] = {};

    // A point inside the ellipse is not scaled: at the yaw limit a is only 0.9.
    const float yaw_limit[2] = {0.5f, 0.1f};
    head_look(head, yaw_limit, d);
    EXPECT_FLOAT_EQ(head[0], 0.5f);
    EXPECT_FLOAT_EQ(head[1], 0.1f);

    // Outside the ellipse the look is pulled in along its direction.
    const float corner[2] = {0.5f, 0.5f};
    head_look(head, corner, d);
    const float a = head[0] / 0.5f * 0.9f, b = (head[1] - 0.1f) * 0.9f / 0.4f;
    EXPECT_NEAR(std::sqrt(a * a + b * b), 1.0f, 1e-5f);

    // A yaw range narrower than 0.001 pins the yaw; equal limits give no NaN.
    d.limits[0] = d.limits[1] = 0.0f;
    d.limits[2] = d.limits[3] = 0.0f;
    head_look(head, corner, d);
    EXPECT_EQ(head[0], 0.0f);
    EXPECT_FLOAT_EQ(head[1], 0.1f) << "at the pitch centre";
}

TEST(cockpit_view_rules, wrap_angle_and_bearing)
{
    struct wrap_case {
        float x, expected;
    };
    const wrap_case wraps[] = {
        {0.0f, 0.0f}, {pi, -pi}, {-pi, -pi}, {3.0f * pi / 2.0f, -pi / 2.0f}, {-3.0f * pi / 2.0f, pi / 2.0f},
    };
    for (const wrap_case& w : wraps)
        EXPECT_NEAR(wrap_angle(w.x), w.expected, 1e-5f) << w.x;

    const float forward[4] = {0, 0, 1, 0}, right[4] = {1, 0, 0, 0};
    struct bearing_case {
        float direction[4];
        float expected;
    };
    const bearing_case bearings[] = {
        {{0, 5, 1, 0}, 0.0f},             // ahead, whatever its height
        {{1, 0, 0, 0}, pi / 2.0f},        // right
        {{0, 0, -1, 0}, pi},              // behind
        {{-1, 0, 0, 0}, 3.0f * pi / 2.0f} // left
    };
    for (const bearing_case& b : bearings)
        EXPECT_NEAR(bearing_to(forward, right, b.direction), b.expected, 1e-5f) << b.expected;

    const float slightly_left[4] = {-0.01f, 0, 1, 0};
    const float angle = bearing_to(forward, right, slightly_left);
    EXPECT_LT(angle, 2.0f * pi);
    EXPECT_GT(angle, 2.0f * pi - 0.02f);

    const float straight_up[4] = {0, 1, 0, 0};
    EXPECT_TRUE(std::isfinite(bearing_to(forward, right, straight_up)));
}

} // namespace
