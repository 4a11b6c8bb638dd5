// The test tank's dashboard through the cockpit object: "generate" over the two layered folders,
// the tank current, one control tick over known unit values, and then every instrument read off
// its nodes on the real mesh manager and every warning lamp off the lights.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "api/cockpit/messages.h"
#include "tests/cockpit/object_fixture.h"

namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr float two_pi = 2.0f * pi;
constexpr float degree = pi / 180.0f;
constexpr float tick_seconds = 0.5f;
constexpr float traverse = 1.0473721f; // radians per second the turret indicator follows its order

// The tick's inputs. The hull heads between +Z and -X; the driver's parts 7 and 8 sit beside him.
constexpr float right_axis[4] = {0.8f, 0, 0.6f, 0}, forward_axis[4] = {-0.6f, 0, 0.8f, 0};
constexpr float driver_at[3] = {1, 1, 2}, part_7[3] = {-0.5f, 0, 0.5f}, part_8[3] = {0.5f, 0.5f, 1};
constexpr float mission_time = 13 * 3600 + 30 * 60 + 20; // 13:30:20
constexpr float odometer = 1232.0f, engine_time = 37799.5f;
constexpr float pitch = 0.2f, azimuth_order = 2.5f, turret_azimuth = 1.0f, yaw = -0.4f;
constexpr float range_setting = 1234.0f, aim_value = 5.0f, third_value = 0.5f;
constexpr float heading = -0.7f;
constexpr float tilt = 0.3f; // of the level bubble's frame about x

// The rotation of angle radians about axis (0 yaw about y, 1 pitch about x, 2 roll about z) for
// row vectors.
std::array<float, 16> turned(u32 axis, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    switch (axis) {
    case 0:
        return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    case 1:
        return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    default:
        return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    }
}

std::array<float, 16> moved(u32 axis, float offset)
{
    std::array<float, 16> m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m[12 + axis] = offset;
    return m;
}

// What an instrument shows: its nodes in one cockpit mesh and, for each, the angle about the axis
// (or the offset along it, for the level bubble).
struct reading {
    const char* tag;
    u32 mesh;
    u32 axis;
    std::vector<const char*> nodes;
    std::vector<float> values;
    bool slides = false;
};

float fraction(double x)
{
    return static_cast<float>(x - std::floor(x));
}

// Each tag's rule worked out by hand for the tick's inputs.
std::vector<reading> expected_readings()
{
    const float speed = 5.0f;                                      // m/s, the velocity (3, 0, 4)
    const float turret = turret_azimuth + tick_seconds * traverse; // on its way to the order
    const float limited_pitch = 20 * degree;                       // the pitch lever's upper limit
    const float pitch_after = limited_pitch / pi;                  // written back by the lever
    const float fine = fraction((azimuth_order + heading + pi) / two_pi * 64.0);
    // From each pointer's or lever's base node to the driver's part, against the hull's axes.
    const float throttle[3] = {1.0f, 1.5f, 2.0f};    // part 8 from (0.5, 0, 1)
    const float left_lever[3] = {1.0f, 1.0f, 1.5f};  // part 7 from (-0.5, 0, 1)
    const float right_lever[3] = {1.0f, 1.3f, 2.0f}; // part 8 from (0.5, 0.2, 1)
    const auto along = [](const float* d, const float* axis) {
        return d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2];
    };
    const float up[3] = {0, 1, 0};
    return {
        {"ODM", 0, 0, {"odo01", "odo02"}, {0.2345f * two_pi, 0.1f * two_pi}}, // 1234.5 m; odo03 is missing
        {"SLEV", 0, 1, {"level"}, {limited_pitch}},
        {"ROT", 0, 2, {"head_dial"}, {0.5f}},
        {"MINS", 0, 2, {"clock_minutes"}, {30 * 6 * degree}},
        {"HOUR", 0, 2, {"clock_hours"}, {1 * 30 * degree}}, // a 12-hour dial
        {"OILT", 0, 0, {"oil_temp"}, {0.5f}},
        {"WATT", 0, 0, {"water_temp"}, {1.0f}}, // 1.21 stops at the upper limit
        {"VOLT", 0, 0, {"voltmeter"}, {2.4f}},
        {"OILP", 0, 0, {"oil_pressure"}, {1.0f}},
        {"SPED", 0, 2, {"speedometer"}, {speed * 3.6f * 0.1f}},
        {"FCDR", 1, 0, {"range_dial"}, {range_setting * 0.001f}},
        {"FCDM", 1, 0, {"aim_dial"}, {aim_value - 4}},
        {"SUEC", 1, 0, {"third_dial"}, {third_value * 1.5f}},
        {"AZIM", 0, 0, {"compass"}, {heading}},
        {"AZMO", 0, 0, {"turret_azimuth"}, {(turret + heading) * 2}},
        {"AZMS", 0, 0, {"yaw_dial"}, {yaw + 0.1f}},
        {"AZIP", 0, 0, {"fine_azimuth"}, {fine * two_pi - pi}},
        {"HYRO", 0, 0, {"gyro"}, {two_pi - std::acos(0.8f)}},
        {"SLPR", 0, 1, {"pitch_drum"}, {fraction(pitch_after * 30.0) * two_pi}},
        {"SBAL", 1, 0, {"ballistic_scale"}, {0.1f * 2}}, // the second shell's scale number
        {"DROP", 0, 1, {"level_bubble"}, {-std::tan(tilt)}, true},
        {"SHTU", 0, 0, {"throttle"}, {std::atan2(along(throttle, right_axis), along(throttle, forward_axis))}},
        {"LLEV", 0, 1, {"left_lever"}, {std::atan2(along(left_lever, up), along(left_lever, forward_axis)) + 0.5f}},
        {"RLEV", 0, 1, {"right_lever"}, {2 * std::atan2(along(right_lever, up), along(right_lever, forward_axis))}},
        {"MTH", 0, 2, {"hours01", "hours02", "hours03"}, {0.05f * two_pi, 0.1f * two_pi, 0}}, // 10.5 hours
        {"RFDI", 1, 0, {"range01", "range02"}, {0.5f * 0.4f * two_pi, 0.5f * 0.3f * two_pi}},
        {"SUEL", 0, 2, {"fuel01", "fuel02"}, {0.95f * two_pi, 0.995f * two_pi}}, // both turn smoothly
    };
}

// The warning lamps, by the node of their "lights" row.
constexpr const char* lamp_nodes[] = {"radio_lamp",  "radio_lamp_b",  "intercom_lamp", "heater_lamp",
                                      "engine_lamp", "gun_left_lamp", "gun_right_lamp"};
constexpr const char* lamp_tags[] = {"RAD", "RIP", "PHEA", "ENGD", "GUNR"};

class dashboard_test : public testing::Test {
protected:
    void SetUp() override
    {
        rig.link_crew();
        rig.seat_crew();
        rig.generate();
        rig.cockpit->set_current_vehicle(0);
        set_inputs();
    }

    void set_inputs()
    {
        test::test_unit& hull = rig.tank.vehicle;
        std::memcpy(hull.axes[0], right_axis, sizeof right_axis);
        std::memcpy(hull.axes[2], forward_axis, sizeof forward_axis);
        hull.velocity[0] = 3, hull.velocity[2] = 4;
        std::memcpy(rig.tank.driver.position, driver_at, sizeof driver_at);
        rig.tank.driver.part_matrices[7] = test::translation(part_7[0], part_7[1], part_7[2]);
        rig.tank.driver.part_matrices[8] = test::translation(part_8[0], part_8[1], part_8[2]);

        unit_state_block& s = hull.state;
        s.temperature_a = 300, s.temperature_b = 371, s.voltage = 24, s.heading = heading, s.fuel = 99.5f;
        s.heater_temperature = 280, s.power = 1, s.lamp_rad = 1, s.lamp_rip = 0;
        s.head_base[0] = 0.25f, s.head_extra = 0.5f; // where the smoothed values already are

        cocpit_vehicle& v = tank();
        v.head_base[0] = 0.25f, v.head_extra = 0.5f;
        v.odometer = odometer;
        v.engine_time = engine_time;
        std::fill(std::begin(v.control_values), std::end(v.control_values), 0.0f); // no rates
        float* cv = v.control_values;
        cv[1] = pitch, cv[2] = azimuth_order, cv[4] = turret_azimuth, cv[5] = yaw;
        cv[7] = range_setting, cv[9] = aim_value, cv[11] = third_value;
        v.places[1].current_ammo = 1;
        rig.cockpit->set_mission_time(mission_time);
    }

    void tick()
    {
        h_mes_ctrl_tick msg(tick_seconds, ctrl_tick_flags::running);
        rig.cockpit->handle_message(&msg);
    }

    cocpit_vehicle& tank() { return rig.cockpit->vehicles_.at(0); }
    const cocpit_desc_body& desc() { return rig.cockpit->descs_.at(static_cast<u32>(tank().desc_index)).body; }

    // The "lights" row at node.
    u32 lamp_row(const char* node)
    {
        const cocpit_desc_body& d = desc();
        for (u32 k = 0; k < d.lamps.size(); ++k)
            if (d.lamps[k].node && std::string(d.lamps[k].node) == node)
                return k;
        ADD_FAILURE() << "no lamp at " << node;
        return 0;
    }
    const test::test_lights::light& lamp_light(const char* node)
    {
        return rig.lights.lights[tank().lamps[lamp_row(node)].light];
    }

    test::cockpit_rig rig;
};

TEST_F(dashboard_test, the_tank_has_an_instrument_of_every_tag)
{
    std::set<std::string> tags;
    for (const instrument_row& row : desc().instruments) {
        char letters[5] = {};
        std::memcpy(letters, &row.tag, 4);
        tags.insert(letters);
    }
    std::set<std::string> expected(std::begin(lamp_tags), std::end(lamp_tags));
    for (const reading& r : expected_readings())
        expected.insert(r.tag);
    EXPECT_EQ(expected.size(), 32u);
    EXPECT_EQ(tags, expected);
    EXPECT_EQ(desc().instruments.size(), 32u) << "one row each";
}

TEST_F(dashboard_test, every_instrument_shows_its_source_after_a_control_tick)
{
    tick();
    for (const reading& r : expected_readings()) {
        const u32 mesh = rig.instance(r.mesh);
        for (std::size_t j = 0; j < r.nodes.size(); ++j) {
            const u32 node = rig.node(mesh, r.nodes[j]);
            ASSERT_NE(node, none_u32) << r.tag << ": no node " << r.nodes[j];
            const float* got = rig.gobjects->get_user_matrix(mesh, node);
            ASSERT_NE(got, nullptr) << r.tag << " " << r.nodes[j];
            const std::array<float, 16> want = r.slides ? moved(r.axis, r.values[j]) : turned(r.axis, r.values[j]);
            for (u32 i = 0; i < 16; ++i)
                ASSERT_NEAR(got[i], want[i], 2e-4f) << r.tag << " node " << r.nodes[j] << " element " << i;
        }
    }
    const float* cv = tank().control_values;
    EXPECT_FLOAT_EQ(cv[3], heading) << "the compass hands the heading on";
    EXPECT_NEAR(cv[1], 20 * degree / pi, 1e-6f) << "the pitch lever holds the pitch within its limits";
}

// Each lamp follows its instrument's condition while there is power, and none lights without.
TEST_F(dashboard_test, warning_lamps_follow_their_instruments_and_the_power)
{
    struct step {
        const char* what;
        void (*change)(unit_state_block*);
        u8 lit[std::size(lamp_nodes)];
    };
    const step steps[] = {
        {"radio on, intercom off, cold heater, water hot, gun left", [](unit_state_block*) {}, {1, 1, 0, 1, 1, 1, 0}},
        {"intercom on, warm heater, engine danger, gun right",
         [](unit_state_block* s) {
             s->lamp_rad = 0, s->lamp_rip = 1, s->heater_temperature = 290, s->temperature_b = 350;
             s->flags = 0x8000, s->heading = 0.7f;
         },
         {0, 0, 1, 0, 1, 0, 1}},
        {"no power", [](unit_state_block* s) { s->power = 0; }, {0, 0, 0, 0, 0, 0, 0}},
    };
    const i32 dome = tank().lamps[0].light;
    for (const step& s : steps) {
        s.change(&rig.tank.vehicle.state);
        tick();
        for (std::size_t i = 0; i < std::size(lamp_nodes); ++i)
            EXPECT_EQ(lamp_light(lamp_nodes[i]).enabled, s.lit[i]) << s.what << ": " << lamp_nodes[i];
        EXPECT_EQ(rig.lights.lights[dome].enabled, 0) << s.what << ": the dome lamp never lights";
    }
    for (u32 k = 1; k < tank().lamps.size(); ++k)
        EXPECT_EQ(tank().lamps[k].lit, 1) << "lamp " << k << " is under its instrument's control";
    EXPECT_EQ(tank().lamps[0].lit, 0);

    // Each lamp's light sits at its own node.
    for (const char* node : lamp_nodes) {
        const u32 mesh = rig.instance(desc().lamps[lamp_row(node)].mesh_index);
        const float* w = rig.gobjects->get_world_matrix(mesh, rig.node(mesh, node));
        const float* at = lamp_light(node).position;
        for (u32 i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(at[i], w[12 + i]) << node;
    }
}

} // namespace
