// The dashboard on the real mesh manager: every instrument tag read off its node, the counter
// drums, the lamps that instruments drive, the lamp lights, node links, add-ins and the range and
// aim handed to the unit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/maths.h"
#include "cockpit/instruments/panel.h"
#include "tests/cockpit/scene_fixture.h"

namespace {

using namespace cockpit;

// One full turn in radians; the drum expectations are written as fractions of it.
constexpr float two_pi = 6.2831853f;

// A vehicle whose velocity the test sets.
class moving_unit : public test::test_unit {
public:
    using test::test_unit::test_unit;
    void get_velocity(const float*, float* out) override { std::copy(velocity, velocity + 4, out); }
    // Keeps both arguments, so that the test can check the third value as well as the aim.
    void set_aim_input(float aim, float third) override
    {
        aim_input = aim;
        third_input = third;
    }
    float velocity[4] = {};
    float third_input = 0.0f;
};

// One instrument row with its result. angles runs parallel to nodes, so entry j is the yaw
// expected of node j; a case whose angles are empty must not be passed to expect_turned.
struct gauge_case {
    const char* tag;
    float params[4];
    std::vector<const char*> nodes;
    std::vector<float> angles; // expected yaw of each node
};

// Expected angle of a dial that turns 64 times per full circle, in the range from -pi up to pi.
// For a pointer of 0.1 and a heading of 0.7, (0.8 + pi) / (2 pi) x 64 is 40.149 turns; the
// fraction 0.149 then gives -2.207. Doubles keep the fraction exact enough after the
// multiplication by 64.
float fine_azimuth(float pointer, float heading)
{
    const double turns = (double(pointer) + heading + 3.14159265358979) / (2 * 3.14159265358979) * 64.0;
    return float((turns - std::floor(turns)) * 2 * 3.14159265358979 - 3.14159265358979);
}

class instruments_test : public ::testing::Test {
protected:
    instruments_test()
    {
        v.unit = &tank;
        v.crew[0] = &driver;
        // The hull turned so that it heads between +Z and -X.
        const float right[4] = {0.8f, 0, 0.6f, 0}, forward[4] = {-0.6f, 0, 0.8f, 0};
        // Row 0 of the axes is the right vector and row 2 the forward vector. Both have length 1
        // and are perpendicular, so acos(0.8) is the angle between forward and +Z.
        std::copy(right, right + 4, tank.axes[0]);
        std::copy(forward, forward + 4, tank.axes[2]);
        driver.position[0] = 1, driver.position[1] = 1, driver.position[2] = 2; // parts at (2, 2, 4)
    }

    // Rows and records for cases, all in cockpit mesh 0 with axis 0, nodes found by name.
    void add(const std::vector<gauge_case>& cases, u32 mesh)
    {
        for (const gauge_case& c : cases) {
            // The row and its record are pushed together because they are matched by index: row i
            // says what to show, and record i says which nodes show it. Adding to one list alone
            // would shift every later instrument.
            instrument_row row;
            std::copy(c.params, c.params + 4, row.params);
            row.tag = tag_word(c.tag);
            row.mesh_index = 0;
            desc.instruments.push_back(row);
            instrument rec;
            for (const char* name : c.nodes)
                rec.nodes[rec.node_count++] = static_cast<i32>(rig.node(mesh, name));
            v.instruments.push_back(rec);
        }
    }

    // Compares whole matrices and not angles, so values that differ by a full turn count as equal,
    // and any unwanted move or tilt of the node fails too.
    void expect_turned(u32 mesh, const gauge_case& c)
    {
        for (std::size_t j = 0; j < c.nodes.size(); ++j) {
            float want[16];
            base::ypr_matrix(c.angles[j], 0, 0, want);
            const float* got = rig.user(mesh, c.nodes[j]);
            for (int i = 0; i < 16; ++i)
                ASSERT_NEAR(got[i], want[i], 2e-4f) << c.tag << " node " << c.nodes[j] << " element " << i;
        }
    }

    // Must stay ahead of the two units: members are built in the order they are declared, and both
    // units take the address of rig.manager.
    test::scene_fixture rig;
    moving_unit tank{&rig.manager, "tank"};
    test::test_unit driver{&rig.manager, "driver"};
    cocpit_vehicle v;
    cocpit_desc_body desc;
    unit_state_block block{};
};

TEST_F(instruments_test, every_tag_turns_its_node_by_its_source)
{
    const std::vector<gauge_case> cases = {
        {"ROT", {-10, 10, 1, 0}, {"rot"}, {0.25f}},
        {"MINS", {0, 100, 0.1f, 0}, {"mins"}, {3.0f}}, // 13:30 on the clock
        {"HOUR", {0, 100, 1, 0}, {"hour"}, {1.0f}},    // a 12-hour dial
        {"OILT", {0, 1000, 0.01f, 0}, {"oilt"}, {3.0f}},
        {"WATT", {0, 1000, 0.01f, 0}, {"watt"}, {3.5f}},
        {"VOLT", {0, 100, 0.1f, 0}, {"volt"}, {2.4f}},
        {"OILP", {-10, 10, 1, 0.5f}, {"oilp"}, {1.0f}},
        {"SPED", {0, 100, 0.1f, 0}, {"sped"}, {1.8f}}, // 5 m/s
        {"FCDR", {0, 2000, 0.001f, 0}, {"fcdr"}, {1.234f}},
        {"FCDM", {0, 2, 1, 0}, {"fcdm"}, {2.0f}},  // stops at p1
        {"SUEC", {1, -1, 1, 0}, {"suec"}, {1.0f}}, // crossed limits: p0
        {"AZIM", {0, 0, 1, 0}, {"azim"}, {0.7f}},  // plain: no limits
        {"AZMO", {0, 0, 2, 0}, {"azmo"}, {1.8f}},
        {"AZMS", {0, 0, 1, 0.1f}, {"azms"}, {-0.3f}},
        {"AZIP", {0, 0, 1, 0}, {"azip"}, {fine_azimuth(0.1f, 0.7f)}},
        {"HYRO", {0, 0, 1, 0}, {"hyro"}, {two_pi - std::acos(0.8f)}},
        {"SLPR", {0, 0, 0, 0}, {"slpr"}, {0.3f * two_pi}}, // 0.51 x 30 = 15.3 turns
        {"SLEV", {-1, 1, 0, 0}, {"slev"}, {1.0f}},
        {"SBAL", {0.1f, 0, 0, 0}, {"sbal"}, {0.7f}}, // the alternate shell's scale 7
        {"SHTU", {0, 0, 1, 0}, {"shtu", "base"}, {std::atan2(4.0f, 2.0f), 0.0f}},
        {"LLEV", {0, 0, 1, 0.5f}, {"llev", "base"}, {std::atan2(2.0f, 2.0f) + 0.5f, 0.0f}},
        {"RLEV", {0, 0, 2, 0}, {"rlev", "base"}, {2 * std::atan2(2.0f, 2.0f), 0.0f}},
        {"ODM", {0, 0, 0, 0}, {"odm1", "odm2", "odm3", "odm4"}, {0.2345f * two_pi, 0.1f * two_pi, 0, 0}},
        {"MTH", {0, 0, 0, 0}, {"mth1", "mth2", "mth3"}, {0, 0.1f * two_pi, 0}},
        {"RFDI", {0, 0, 0.5f, 0}, {"rfdi1", "rfdi2"}, {0.5f * 0.4f * two_pi, 0.5f * 0.3f * two_pi}},
        {"SUEL", {0, 0, 1, 0}, {"suel1", "suel2"}, {0.95f * two_pi, 0.995f * two_pi}}, // both smooth
        {"XYZ", {0, 0, 1, 0}, {"other"}, {0.0f}},                                      // unknown: identity
    };
    // Builds the mesh from the node names in the cases. "base" is used by several cases, so the
    // loop skips it and it is added once afterwards.
    std::vector<test::cab_node> nodes;
    for (const gauge_case& c : cases)
        for (const char* name : c.nodes)
            if (std::string(name) != "base")
                nodes.push_back({name, ""});
    nodes.push_back({"base", ""});
    v.mesh_instances[0] = static_cast<i32>(rig.load("dash", nodes));
    add(cases, static_cast<u32>(v.mesh_instances[0]));
    // Moves the node of the unknown tag beforehand. Its expected identity matrix then proves that
    // the update writes one; an untouched node would still carry the translation.
    const std::array<float, 16> moved = test::translation(1, 2, 3);
    rig.gobjects->set_user_matrix(static_cast<u32>(v.mesh_instances[0]), rig.node(v.mesh_instances[0], "other"),
                                  moved.data());

    v.head_base[0] = 0.25f;
    v.head_extra = 0.5f;
    // The speed is the length of (3, 0, 4), which is 5 m/s or 18 km/h; the scale of 0.1 makes that
    // 1.8 on the dial.
    tank.velocity[0] = 3, tank.velocity[2] = 4;
    float* cv = v.control_values;
    // Value 1 feeds both SLPR and SLEV. SLPR expects 0.51 x 30 = 15.3 turns, so its row stands
    // ahead of SLEV, whose limit rewrites the value. Value 7 is the range 1234: 1.234 at the scale
    // of FCDR, cut to 2 by FCDM, and shown by RFDI as its digits 4 and 3.
    cv[1] = 0.51f, cv[2] = 0.1f, cv[4] = 0.2f, cv[5] = -0.4f, cv[7] = 1234.0f, cv[9] = 5.0f, cv[11] = 0.0f;
    // Shell 1 is loaded and bit 1 of the mask is set, so the scale comes from bal_num_ext[1]: 0.1
    // x 7 = 0.7 for SBAL.
    v.places[1].current_ammo = 1;
    v.places[1].ammo_alt_mask = 0b10;
    desc.bal_num_ext[1] = 7;
    // The first drum turns smoothly within a thousand, 234.5 / 1000 = 0.2345 of a turn; the next
    // shows the thousands digit 1 as 0.1, and the other two stay at zero.
    v.odometer = 1234.5f;
    // 36000 seconds are 10 hours, so the units drum stands at 0, the tens drum at 0.1 of a turn
    // and the third at 0.
    v.engine_time = 36000.0f;
    block.temperature_a = 300, block.temperature_b = 350, block.voltage = 24, block.heading = 0.7f;
    // Neither fuel drum snaps to a digit: 99.5 is 9.95 turns of the first, which leaves 0.95, and
    // 0.995 of a turn of the second.
    block.fuel = 99.5f;

    // The time is passed in seconds since midnight: 48600 is 13:30, which gives 30 on the minute
    // hand and 1 on the 12-hour dial.
    update_instruments(&v, desc, block, 13 * 3600 + 30 * 60, rig.panel());
    for (const gauge_case& c : cases)
        expect_turned(static_cast<u32>(v.mesh_instances[0]), c);
    EXPECT_FLOAT_EQ(v.control_values[3], 0.7f) << "the compass hands the heading on";
    // The value counts half turns. 0.51 x pi = 1.60 is cut to the lever's limit of 1, and 1 / pi =
    // 0.3183 is written back, so an instrument updated later reads the limited value.
    EXPECT_NEAR(v.control_values[1], 1.0f / 3.14159265f, 1e-6f) << "the pitch lever limits the pitch value";
}

// The bubble slides by the slope of its parent's z axis; a vertical axis gives the limit, no NaN.
TEST_F(instruments_test, the_level_bubble_slides_by_its_parents_slope)
{
    // The tilted parent's z axis is (0, -s, c), so its slope is -s / c = -tan 0.3 = -0.309. The z
    // axis of "up" is (0, -1, 0); it has no horizontal part to divide by, which is the case that
    // must end at the limit.
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    const u32 mesh = rig.load("level", {{"tilt", "", {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}},
                                        {"bubble", "tilt"},
                                        {"up", "", {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
                                        {"stuck", "up"}});
    v.mesh_instances[0] = static_cast<i32>(mesh);
    add({{"DROP", {-1, 1, 1, 0}, {"bubble"}, {}}, {"DROP", {-1, 1, 1, 0}, {"stuck"}, {}}}, mesh);
    // The value picks the translation element that moves: 1 changes element 13 and 2 changes
    // element 14.
    desc.instruments[0].value = 1; // along y
    desc.instruments[1].value = 2; // along z
    update_instruments(&v, desc, block, 0, rig.panel());
    const float* slid = rig.user(mesh, "bubble");
    EXPECT_NEAR(slid[13], -std::tan(0.3f), 1e-5f);
    EXPECT_EQ(slid[12], 0.0f);
    EXPECT_EQ(slid[0], 1.0f);
    EXPECT_EQ(rig.user(mesh, "stuck")[14], -1.0f) << "a vertical z axis clamps at the limit";
}

TEST_F(instruments_test, lamps_follow_their_instruments_and_the_power)
{
    // Light ids start at 1 and lamp indices at 0, so lamp i owns light i + 1. Indexing the light
    // container creates the entry that the update will look up.
    for (i32 light = 1; light <= 6; ++light) {
        v.lamps.push_back(lamp{light, -1, 0, {}});
        rig.lights.lights[light];
    }
    const char* tags[] = {"RAD", "RIP", "PHEA", "ENGD", "GUNR"};
    // Indices into v.lamps. -1 means no lamp, and 9 lies past the six lamps and must be ignored.
    // Lamp 1 belongs to both the first and the last row, so its final state depends on the order
    // of the rows.
    const i32 lamps_a[] = {0, 2, 3, 4, 5}, lamps_b[] = {1, -1, -1, 9, 1};
    for (u32 i = 0; i < 5; ++i) {
        instrument_row row;
        row.tag = tag_word(tags[i]);
        // The threshold for the gun lamps. A heading of -0.6 lights one side and 0.6 the other,
        // while exactly 0.5 lights neither.
        row.params[0] = row.params[1] = 0.5f;
        desc.instruments.push_back(row);
        // No nodes are given, so these instruments turn nothing and drive their lamps alone.
        v.instruments.push_back(instrument{{-1, -1, -1, -1, -1, -1, -1, -1}, 0, lamps_a[i], lamps_b[i]});
    }
    auto lit = [&](i32 light) { return rig.lights.lights[light].enabled; };

    struct step {
        const char* what;
        unit_state_block block;
        u8 lights[6]; // lamps 0..5 (lights 1..6)
    };
    // Each state is copied from an earlier one and changes a few fields. hot and edge differ by
    // one degree, 371 against 370, which shows that the engine lamp needs more than 370.
    unit_state_block on{};
    on.power = 1, on.lamp_rad = 1, on.lamp_rip = 1, on.heater_temperature = 280, on.heading = -0.6f;
    unit_state_block hot = on;
    hot.lamp_rad = 0, hot.heater_temperature = 290, hot.temperature_b = 371, hot.heading = 0.6f;
    unit_state_block edge = hot;
    edge.temperature_b = 370, edge.heading = 0.5f;
    unit_state_block dark = on;
    // Copied from the state that lights four lamps, so their sources are still set and cutting the
    // power has to put them out.
    dark.power = 0, dark.flags = 0x8000;
    const step steps[] = {
        {"radio, intercom, cold heater, gun left (lamp b of the gun is off)", on, {1, 0, 1, 1, 0, 1}},
        {"engine hot, gun right (lamp b shares light 2)", hot, {0, 1, 1, 0, 1, 0}},
        {"at the limits nothing lights", edge, {0, 0, 1, 0, 0, 0}},
        {"without power every lamp is off", dark, {0, 0, 0, 0, 0, 0}},
    };
    for (const step& s : steps) {
        update_instruments(&v, desc, s.block, 0, rig.panel());
        for (i32 i = 0; i < 6; ++i)
            EXPECT_EQ(lit(i + 1), s.lights[i]) << s.what << ", lamp " << i;
    }
    // The last step left every light off, so lit does not tell whether a lamp burns.
    for (const lamp& l : v.lamps)
        EXPECT_EQ(l.lit, 1) << "every driven lamp stays under instrument control";
}

TEST_F(instruments_test, lamp_lights_sit_at_their_nodes_and_take_their_colours)
{
    // The spot's z axis is (-1, 0, 0) and its position is (3, 4, 5), so the direction, position
    // and matrix expected below can be told apart.
    const u32 mesh = rig.load("lamps", {{"spot", "", {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 3, 4, 5, 1}},
                                        {"bulb", "", test::translation(1, 1, 1)}});
    v.mesh_instances[0] = static_cast<i32>(mesh);
    light_desc global;
    // The two colours are added channel by channel, and each channel stops at 0xFF: 0x40 + 0xD0
    // would be 0x110, and the other three reach 0x100. A plain 32-bit sum would carry between the
    // channels.
    global.colours[0] = 0x40102030, global.colours[3] = 0xD0F0E0D0; // sum 0xFFFFFFFF
    const i32 ambient = rig.lights.create_light(&global, 0, 0, 0);
    rig.defglobal.ambient = ambient;
    light_desc interior;
    v.interior_light = rig.lights.create_light(&interior, 0, 0, 0);
    v.lamps.push_back(lamp{rig.lights.create_light(&interior, 0, 0, 0), static_cast<i32>(rig.node(mesh, "spot"))});
    v.lamps.push_back(lamp{rig.lights.create_light(&interior, 0, 0, 0), static_cast<i32>(rig.node(mesh, "bulb"))});
    v.lamps.push_back(lamp{rig.lights.create_light(&interior, 0, 0, 0), -1}); // its node is missing
    lamp_row spot;
    // The three rows pair by index with the three lamps pushed above: a spot that needs no power,
    // a bulb that has its own light and needs power, and one that flag_d keeps dark.
    spot.mesh_index = 0, spot.colour = 0xFF804020, spot.params[0] = 7, spot.params[1] = 0.5f, spot.kind4 = 1;
    lamp_row bulb = spot;
    bulb.own_light = 1, bulb.flag_c = 1, bulb.kind4 = 0, bulb.flag_d = 0;
    lamp_row lost = spot;
    lost.flag_d = 1;
    desc.lamps.push_back(spot);
    desc.lamps.push_back(bulb);
    desc.lamps.push_back(lost);
    const base::vec4 eye{9, 8, 7, 0};
    rig.camera->set_position(&eye, false);

    update_lamps(&v, desc, block, rig.panel());
    // This reference and b are read again after later calls, and b also after another light is
    // created, so the container must keep its entries in place when it grows.
    const test::test_lights::light& s = rig.lights.lights[v.lamps[0].light];
    EXPECT_EQ(s.enabled, 1) << "kind 4 lights without power";
    EXPECT_EQ(s.colour, 0xFF804020u);
    EXPECT_FLOAT_EQ(s.direction[0], -1.0f);
    EXPECT_EQ(s.direction[3], 0.0f);
    EXPECT_FLOAT_EQ(s.position[0], 3.0f);
    EXPECT_FLOAT_EQ(s.position[2], 5.0f);
    EXPECT_FLOAT_EQ(s.matrix[13], 4.0f);
    EXPECT_EQ(s.range, 7.0f);
    EXPECT_NEAR(s.cone_tangent, std::tan(0.5f), 1e-4f);
    EXPECT_EQ(s.cone_angle, 0.5f);

    const test::test_lights::light& b = rig.lights.lights[v.lamps[1].light];
    EXPECT_EQ(b.enabled, 0) << "no power";
    EXPECT_EQ(b.cone_calls, 0u) << "an own light gets no cone";
    // Full surroundings (lum 1, k 1): each channel ((colour + 1) x 256 - 1) / 256 = the colour.
    EXPECT_EQ(b.colour, 0xFF804020u);
    EXPECT_EQ(rig.lights.lights[v.lamps[2].light].enabled, 0) << "flag_d never lights";

    block.power = 1;
    // Swaps in a dimmer surrounding light and turns the power on. The same bulb must now light and
    // mix its colour with the surroundings.
    rig.defglobal.ambient = rig.lights.create_light(&interior, 0, 0, 0); // dark surroundings
    rig.lights.get_light(rig.defglobal.ambient)->colours[3] = 0x80402010;
    update_lamps(&v, desc, block, rig.panel());
    EXPECT_EQ(b.enabled, 1);
    // lum = (0.3 x 0x40 + 0.5 x 0x20 + 0.2 x 0x10) / 255 = 0.1004; lit = (0x80, 0x20, 0x08, 0x02).
    const float l = (0.3f * 0x40 + 0.5f * 0x20 + 0.2f * 0x10) / 255.0f;
    // Blends the surrounding channel with the lit one by l = 38.4 / 255 = 0.1506 and cuts off the
    // fraction. For the second channel, 64 x 0.8494 + 32 x 0.1506 = 59.18 gives 59.
    auto channel = [&](u32 c2, u32 lit) { return u32(std::trunc(c2 * (1 - l) + lit * l)); };
    EXPECT_EQ(b.colour,
              channel(0x80, 0x80) << 24 | channel(0x40, 0x20) << 16 | channel(0x20, 0x08) << 8 | channel(0x10, 0x02));
    EXPECT_EQ(rig.lights.lights[v.lamps[2].light].enabled, 0);
    EXPECT_FLOAT_EQ(rig.lights.get_light(v.interior_light)->matrix[12], 9.0f) << "the interior light rides the eye";
    EXPECT_FLOAT_EQ(rig.lights.get_light(v.interior_light)->matrix[14], 7.0f);
}

TEST_F(instruments_test, node_links_addins_and_the_range_and_aim)
{
    const u32 cab = rig.load("cab", {{"turret_cab", ""}, {"hatch", ""}, {"radio", "", test::translation(0, 2, 0)}});
    const u32 hull = rig.load("hull", {{"turret", ""}, {"lid", ""}});
    v.mesh_instances[0] = static_cast<i32>(cab);
    v.own_mesh = static_cast<i32>(hull);
    // The two matrices differ in kind, so each link can be recognised by one element: the rotation
    // by -1 at index 2, the lift by 3 at index 13.
    const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    const float raised[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 3, 0, 1};
    rig.gobjects->set_user_matrix(hull, rig.node(hull, "turret"), turned);
    rig.gobjects->set_base_matrix(cab, rig.node(cab, "hatch"), raised);
    // The fields are the cockpit node, the vehicle node, the mode and the cockpit mesh index. Mode
    // 0 carries the hull's user matrix into the cockpit; mode 1 goes the other way and carries the
    // cockpit's base matrix to the hull.
    v.node_links.push_back(
        {static_cast<i32>(rig.node(cab, "turret_cab")), static_cast<i32>(rig.node(hull, "turret")), 0, 0});
    v.node_links.push_back({static_cast<i32>(rig.node(cab, "hatch")), static_cast<i32>(rig.node(hull, "lid")), 1, 0});
    v.node_links.push_back({-1, 0, 0, 0}); // a missing node links nothing
    v.node_links.push_back({0, 0, 0, 1});  // nor does a cockpit mesh that is not there
    apply_node_links(v, rig.gobjects.get());
    EXPECT_EQ(rig.user(cab, "turret_cab")[2], -1.0f) << "the cockpit turret follows the hull's";
    EXPECT_EQ(rig.gobjects->get_base_matrix(hull, rig.node(hull, "lid"))[13], 3.0f) << "the lid follows the hatch";

    v.addins.push_back(addin{5, static_cast<i32>(rig.node(cab, "radio")), 0, {0, 0, 0}});
    // The same node as the add-in before it; only the first value differs, and that alone keeps it
    // from being placed.
    v.addins.push_back(addin{6, static_cast<i32>(rig.node(cab, "radio")), 0, {1, 0, 0}});
    v.addins.push_back(addin{7, -1, 0, {0, 0, 0}});
    place_addins(v, 2, rig.gobjects.get(), &rig.addins);
    EXPECT_EQ(rig.addins.modes[5], 2u);
    EXPECT_EQ(rig.addins.matrices[5][13], 2.0f);
    EXPECT_EQ(rig.addins.modes[6], 0u) << "drawn by the cockpit pass instead";
    EXPECT_EQ(rig.addins.modes[7], 0u) << "without its node";
    // Asks with count, because indexing the container would create the very entry whose absence is
    // checked.
    EXPECT_EQ(rig.addins.matrices.count(6), 0u);

    // Range and aim: (flags, place, overrides) -> (range, aim, third, control value 9 after).
    struct push_case {
        u32 flags;
        i32 place;
        u8 commander, gunner;
        float range, aim, third, aim_after;
    };
    // Bit 0 hands over control value 7 as the range; without it the range is -1. Bit 1 hands over
    // values 9 and 11; without it the aim repeats the range and the third value is 0. With bit 3
    // and the override of the current place, the range also becomes the aim and is stored in value
    // 9, even when it is -1. Place 2 without its override sends -1 and leaves value 9 alone.
    const push_case pushes[] = {
        {0, 1, 0, 0, -1, -1, 0, 5},      {1, 1, 0, 0, 1234, 1234, 0, 5},        {2, 1, 0, 0, -1, 5, 0.5f, 5},
        {3, 1, 0, 0, 1234, 5, 0.5f, 5},  {11, 1, 0, 1, 1234, 1234, 0.5f, 1234}, {10, 1, 0, 1, -1, -1, 0.5f, -1},
        {3, 2, 0, 0, 1234, -1, 0.5f, 5}, {11, 2, 1, 0, 1234, 1234, 0.5f, 1234},
    };
    for (const push_case& p : pushes) {
        desc.device_flags = p.flags;
        v.current_place = p.place;
        v.commander_override = p.commander;
        v.gunner_override = p.gunner;
        // Set anew for each row because a push can overwrite value 9, and the next row would start
        // from that result.
        v.control_values[7] = 1234, v.control_values[9] = 5, v.control_values[11] = 0.5f;
        // No row expects 99, so a push that never hands over an aim fails and cannot pass on the
        // value of the row before.
        tank.aim_input = 99;
        push_range_and_aim(&v, desc);
        EXPECT_EQ(tank.range_input, p.range) << "flags " << p.flags << " place " << p.place;
        EXPECT_EQ(tank.aim_input, p.aim) << "flags " << p.flags << " place " << p.place;
        EXPECT_EQ(tank.third_input, p.third) << "flags " << p.flags << " place " << p.place;
        EXPECT_EQ(v.control_values[9], p.aim_after) << "flags " << p.flags << " place " << p.place;
    }
}

} // namespace
