// The control tick's own rules: random events, the boundary warning, input integration, the gear
// and rotation animations, and the devices' on-states and read-outs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cockpit/reports/random.h"
#include "cockpit/reports/tick_rules.h"
#include "cockpit/reports/words.h"
#include "tests/cockpit/report_scene.h"

namespace {

using strings = std::vector<std::string>;

TEST(tick_rules, random_events_take_an_allowed_bit_from_a_random_start)
{
    test::report_scene s;
    // Allows bits 20 and 1, one on each side of the start bit 4 that the fixed random state leads
    // to.
    s.statistic.stats.allowed_events = 0x00100000 | 0x00000002;
    s.vehicle.event_timer = 0.5f;
    // The timer goes from 0.5 to 0.1 and has not run out, so no event is taken and the random
    // state is not advanced.
    cockpit::advance_random_events(&s.vehicle, &s.statistic, &s.random_state, 0.4f);
    EXPECT_EQ(s.vehicle.event_mask, 0u);
    EXPECT_EQ(s.random_state, 0x14031979u);

    // Advances a copy of the state, which predicts the draw without disturbing the one the rule
    // will use.
    u32 expected_state = s.random_state;
    const u32 start = cockpit::advance_random(&expected_state) & 31; // 0xF98E7484: bit 4 first
    ASSERT_EQ(start, 4u);
    cockpit::advance_random_events(&s.vehicle, &s.statistic, &s.random_state, 0.2f);
    EXPECT_EQ(s.vehicle.event_mask, 0x00100000u); // the first allowed bit from 4 upwards
    EXPECT_GE(s.vehicle.event_timer, 3.0f);
    EXPECT_LT(s.vehicle.event_timer, 13.0f);

    // Bit 20 is taken, so bit 1 is the one left; the search finds it from any start because it
    // wraps past bit 31.
    s.vehicle.event_timer = -1.0f;
    cockpit::advance_random_events(&s.vehicle, &s.statistic, &s.random_state, 0.0f);
    EXPECT_EQ(s.vehicle.event_mask, 0x00100002u);
    s.vehicle.event_timer = -1.0f;
    cockpit::advance_random_events(&s.vehicle, &s.statistic, &s.random_state, 0.0f);
    EXPECT_EQ(s.vehicle.event_mask, 0x00100002u); // nothing new allowed
    EXPECT_GE(s.vehicle.event_timer, 3.0f);       // still re-armed
}

TEST(tick_rules, boundary_warnings_at_once_then_by_distance)
{
    test::report_scene s;
    s.divisions.record(s.tank.vehicle.id, "Stone", "Sgt", &s.tank.vehicle);
    cockpit::cockpit_members m;
    // The order is minimum x, minimum z, maximum x, maximum z, as the positions used below show:
    // component 0 is tested against 100 and component 2 against 50 and 58.
    const float play[4] = {-100, -50, 100, 50}, warning[4] = {-108, -58, 108, 58};
    std::memcpy(m.play_area, play, sizeof play);
    std::memcpy(m.warning_area, warning, sizeof warning);
    const auto tick = [&](float dt) { cockpit::boundary_warning(s.context(), &m, dt); };

    tick(1.0f);                          // inside
    s.tank.vehicle.position[0] = 100.0f; // the maximum is outside
    tick(0.1f);
    EXPECT_EQ(s.subs.take_lines(), strings{"0 hcom: Sgt Stone: txt_subs_return /5"});
    EXPECT_EQ(s.subs.records.size(), 0u);
    // The first warning came at once. After 59.8 seconds there is no other, and 0.3 later there
    // is, so the wait between warnings is about 60 seconds.
    tick(59.8f);
    EXPECT_TRUE(s.subs.records.empty());
    tick(0.3f);
    EXPECT_EQ(s.subs.take_lines().size(), 1u);
    s.tank.vehicle.position[2] = 70.0f; // beyond the warning area
    // Clearing the timer lets the next tick warn without waiting, so the stronger text and its
    // shorter wait of 30 seconds can be checked alone.
    m.boundary_timer = 0.0f;
    tick(0.1f);
    EXPECT_EQ(s.subs.take_lines(), strings{"0 hcom: Sgt Stone: txt_subs_ret_warning /5"});
    EXPECT_FLOAT_EQ(m.boundary_timer, 30.0f);
    s.tank.vehicle.player_bound = 0;
    m.boundary_timer = 0.0f;
    tick(0.1f);
    EXPECT_TRUE(s.subs.records.empty()); // not the player's: no subtitle
    EXPECT_EQ(s.subs.records.size(), 0u);
}

TEST(tick_rules, inputs_integrate_within_their_limits)
{
    test::report_scene s;
    s.desc.rf_lims[0] = 100.0f;
    s.desc.rf_lims[1] = 4000.0f;
    s.desc.fcs_dlims[1] = 10.0f;
    s.desc.fcs_selims[0] = -1.0f;
    s.desc.fcs_selims[1] = 1.0f;
    float* cv = s.vehicle.control_values;
    cv[0] = 50.0f;  // pitch rate
    cv[2] = 1.0f;   // azimuth target
    cv[5] = 3.0f;   // yaw
    cv[6] = 1.0f;   // yaw rate
    cv[8] = 500.0f; // range rate
    cv[10] = -5.0f; // aim rate
    cv[12] = 3.0f;  // third-axis rate
    cockpit::integrate_inputs(&s.vehicle, s.desc, 0.5f);
    // The rate of 50 counts in hundredths: 50 * 0.5 * 0.01 is 0.25. One more second adds 0.5,
    // giving 0.75, and the third call would reach 1.25 but stops at the limit of 1.0.
    EXPECT_FLOAT_EQ(cv[1], 0.25f);
    // 3.0 + 0.5 passes half a turn, so a full turn is taken off and the yaw becomes about -2.78.
    EXPECT_NEAR(cv[5], 3.5f - 6.2831855f, 1e-5f);
    // The azimuth moves towards its target of 1.0 at a fixed 1.047 a second, about 0.52 here. The
    // 0.48 that remains is less than the next full second's step, so it lands on the target
    // without overshooting.
    EXPECT_FLOAT_EQ(cv[4], 0.5f * 1.0473721f);
    EXPECT_FLOAT_EQ(cv[7], 250.0f);
    // -5 * 0.5 would be -2.5, which the lower limit holds at zero; the third axis would reach 1.5
    // and is cut to 1.0 in the same way.
    EXPECT_FLOAT_EQ(cv[9], 0.0f);
    EXPECT_FLOAT_EQ(cv[11], 1.0f);
    cockpit::integrate_inputs(&s.vehicle, s.desc, 1.0f);
    EXPECT_FLOAT_EQ(cv[4], 1.0f); // reaches the target when closer than a step
    EXPECT_FLOAT_EQ(cv[1], 0.75f);
    cockpit::integrate_inputs(&s.vehicle, s.desc, 1.0f);
    EXPECT_FLOAT_EQ(cv[1], 1.0f);
    EXPECT_FLOAT_EQ(cv[7], 1250.0f);
}

TEST(tick_rules, gear_changes_wait_for_the_gear_timer)
{
    test::report_scene s;
    unit_state_block block{};
    block.gear = 2;
    EXPECT_TRUE(cockpit::take_gear(&s.vehicle, block, &s.random_state)); // 0 -> 2 at once
    // An accepted change arms the timer with a random wait from 3 up to 10 seconds.
    EXPECT_GE(s.vehicle.bind_value, 3.0f);
    EXPECT_LT(s.vehicle.bind_value, 10.0f);
    block.gear = 3;
    // A single step from 2 to 3 is refused while the timer runs, and the remembered gear stays 2.
    // The next change is therefore measured from 2, which makes 4 a jump of two.
    EXPECT_FALSE(cockpit::take_gear(&s.vehicle, block, &s.random_state));
    EXPECT_EQ(s.vehicle.tick_word, 2u);
    block.gear = 4;
    EXPECT_TRUE(cockpit::take_gear(&s.vehicle, block, &s.random_state)); // a jump of two
    block.gear = 3;
    s.vehicle.bind_value = 0.0f;
    EXPECT_TRUE(cockpit::take_gear(&s.vehicle, block, &s.random_state)); // the timer has run out
    // The gear is the same as the one just taken, so there is no change to report.
    EXPECT_FALSE(cockpit::take_gear(&s.vehicle, block, &s.random_state));
}

TEST(tick_rules, rotation_animations_start_and_stop_with_hysteresis)
{
    test::report_scene s;
    crew_place_desc& place = s.desc.places[1];
    const char* names[4] = {"head_on", "head_off", "gun_on", "gun_off"};
    // Copies the four pointers in the order the rule reads them: head on, head off, gun on, gun
    // off.
    std::memcpy(place.rot_anims, names, sizeof names);
    cocpit_place& p = s.vehicle.places[1];
    cockpit::accumulate_rotation(&p, 0x0000999A); // gun 0.6 of a turn fraction
    cockpit::rotation_anims a = cockpit::take_rotation(&p, place);
    EXPECT_EQ(a.head, nullptr);
    EXPECT_STREQ(a.gun, "gun_on");
    // Taking the rotation also clears the sum, so each call judges just what was added since the
    // one before.
    EXPECT_EQ(p.place_f2, 0.0f);
    place.head_gun_sync = 1;                      // the head follows the gun
    cockpit::accumulate_rotation(&p, 0x00002666); // 0.15: above 0.25 when doubled
    a = cockpit::take_rotation(&p, place);
    EXPECT_STREQ(a.head, "head_on");
    // Marks both animations as running. From here a doubled sum below 0.1 is needed to stop them,
    // while starting took more than 0.25; between the two nothing changes.
    p.place_b1 = p.place_b2 = 1;
    cockpit::accumulate_rotation(&p, 0x0CCD0CCD); // 0.05 each: 0.1, not below it
    a = cockpit::take_rotation(&p, place);
    EXPECT_EQ(a.head, nullptr);
    EXPECT_EQ(a.gun, nullptr);
    // Nothing was added since the last call, so both sums are zero and both animations stop.
    a = cockpit::take_rotation(&p, place);
    EXPECT_STREQ(a.head, "head_off");
    EXPECT_STREQ(a.gun, "gun_off");

    cocpit_vehicle& v = s.vehicle;
    EXPECT_FALSE(cockpit::half_second_tick(&v, 0.5f));
    // 0.5 exactly is not yet enough, 0.6 is. The half second is subtracted and the remaining 0.1
    // kept, so uneven ticks do not lose time.
    EXPECT_TRUE(cockpit::half_second_tick(&v, 0.1f));
    EXPECT_NEAR(v.crew_value, 0.1f, 1e-6f);
}

// The other fields are zero, so a device from here is off and has no flags until a test sets them.
cocpit_device device_of(const char* tag)
{
    cocpit_device d{};
    d.tag = tag_word(tag);
    return d;
}

TEST(tick_rules, read_outs_by_tag)
{
    test::report_scene s;
    s.desc.metrics[3] = 0.03f;
    float* cv = s.vehicle.control_values;
    cv[7] = 1234.6f;
    cv[9] = 4.4f;
    s.vehicle.head_base[0] = 800.0f;
    cockpit::device_inputs in;
    in.heading = 0.5f;
    // The turret lies 0.2 radians short of the heading, which reads as -11 degrees. The heading
    // alone gives 209: 0.5 radians is 28.65 degrees, and 180 is added.
    in.turret_angle = 0.5f - 0.2f;
    const struct {
        const char* tag;
        u8 on;
        float pitch;
        const char* text;
    } cases[] = {
        {"RF", 1, 0, "1235"},         {"ARF", 0, 0, "-"},    {"SL", 1, -0.15f, "-4:50"}, {"SL", 1, 0.1f, " 3:00"},
        {"SL", 1, 0.16653f, " 5:00"}, {"ENG", 1, 0, "2400"}, {"ENG", 0, 0, "-"},         {"TUR", 1, 0, "-11"},
        {"FCS", 1, 0, "4"},           {"AZIM", 1, 0, "209"}, {"LIG", 1, 0, "kept"},
    };
    for (const auto& c : cases) {
        cocpit_device d = device_of(c.tag);
        // Text from before shows which tags write a read-out: LIG has none and leaves it alone.
        std::strcpy(d.readout, "kept");
        d.on = c.on;
        // The pitch is shown times 30, with hundredths after the colon: -0.15 gives -4.5, written
        // -4:50. 0.16653 gives 4.996, which must round up to 5:00 and not show as 4 with 100
        // hundredths.
        cv[1] = c.pitch;
        cockpit::write_readout(&d, s.vehicle, s.desc, in);
        EXPECT_STREQ(d.readout, c.text) << c.tag << " " << c.pitch;
    }
    s.vehicle.head_base[0] = 1.0e9f; // a hundred times 3e7 lies beyond 32 bits
    cocpit_device eng = device_of("ENG");
    eng.on = 1;
    cockpit::write_readout(&eng, s.vehicle, s.desc, in);
    EXPECT_STREQ(eng.readout, "3000000000");
    s.vehicle.gunner_override = 1; // the gunner's override reads the range setting
    cocpit_device fcs = device_of("FCS");
    cockpit::write_readout(&fcs, s.vehicle, s.desc, in);
    EXPECT_STREQ(fcs.readout, "1235");
    s.vehicle.turret_aligned = 1;
    cocpit_device tur = device_of("TUR");
    cockpit::write_readout(&tur, s.vehicle, s.desc, in);
    EXPECT_STREQ(tur.readout, "-");
}

TEST(tick_rules, device_on_states_by_tag)
{
    test::report_scene s;
    cockpit::device_inputs in;
    in.switches = 0x40 | 0x04;
    in.lights_allowed = false;
    cocpit_device rf = device_of("RF");
    rf.flags = device_flags::off_axis;
    // The same device is refused here and accepted near the end, once the vehicle has an off-axis
    // device and its turret is aligned.
    EXPECT_FALSE(cockpit::device_on(rf, s.vehicle, in));
    EXPECT_TRUE(cockpit::device_on(device_of("ENG"), s.vehicle, in));
    EXPECT_TRUE(cockpit::device_on(device_of("STAB"), s.vehicle, in));
    EXPECT_FALSE(cockpit::device_on(device_of("FCS"), s.vehicle, in));
    // The light's switch is now on, yet the first check still fails: the switch and the permission
    // are both needed.
    in.switches |= 0x80;
    EXPECT_FALSE(cockpit::device_on(device_of("LIG"), s.vehicle, in)); // lights not allowed
    in.lights_allowed = true;
    EXPECT_TRUE(cockpit::device_on(device_of("LIG"), s.vehicle, in));
    in.crew_out = true;
    s.vehicle.has_off_axis = 1;
    EXPECT_FALSE(cockpit::device_on(device_of("BIN"), s.vehicle, in));
    s.vehicle.turret_aligned = 1;
    EXPECT_TRUE(cockpit::device_on(device_of("BIN"), s.vehicle, in));
    EXPECT_TRUE(cockpit::device_on(rf, s.vehicle, in));
    cocpit_device other = device_of("XYZ");
    other.on = 1;
    // A tag without a rule of its own keeps the on-state already stored in the device.
    EXPECT_TRUE(cockpit::device_on(other, s.vehicle, in));
    // The tolerance lies between 0.07 and 0.09 radians. Whole turns are taken off first, so three
    // turns and 0.01 count as aligned.
    EXPECT_TRUE(cockpit::is_turret_aligned(0.07f));
    EXPECT_FALSE(cockpit::is_turret_aligned(0.09f));
    EXPECT_TRUE(cockpit::is_turret_aligned(6.2831855f * 3.0f + 0.01f));
}

TEST(tick_rules, nearest_rounds_half_away_and_refuses_what_is_no_number)
{
    EXPECT_EQ(cockpit::nearest(2.5f), 3);
    EXPECT_EQ(cockpit::nearest(-2.5f), -3);
    EXPECT_EQ(cockpit::nearest(-0.4f), 0);
    // Converting a value that is not a number, or one too large for the integer type, is undefined
    // in C++, so both give zero instead.
    EXPECT_EQ(cockpit::nearest(std::nanf("")), 0);
    EXPECT_EQ(cockpit::nearest(1e20f), 0);
}

TEST(tick_rules, ammunition_events_from_the_first_weapon)
{
    test::report_scene s;
    const u32 gunner = static_cast<u32>(s.vehicle.crew_ids[1]);
    s.tank.vehicle.add_weapon(gunner, "gun", "ap");
    // The gunner's crew id is also the row of the weapon records. The reference lets the test
    // change the weapon in place between calls.
    unit_weapon& w = s.tank.vehicle.weapon_records[gunner][0];
    cocpit_place& p = s.vehicle.places[1];
    w.state = 3;
    w.value = 17;
    cockpit::take_ammo_event(&p, &s.tank.vehicle, s.vehicle.crew_ids[1]);
    EXPECT_EQ(p.place_word, 3);
    EXPECT_EQ(p.pending_event, -1);
    // A state of -1 turns the weapon's value, 17, into the pending event; with state 3 the same
    // value was left alone.
    w.state = -1;
    cockpit::take_ammo_event(&p, &s.tank.vehicle, s.vehicle.crew_ids[1]);
    EXPECT_EQ(p.pending_event, 17);
    // A crew id of -1 means there is nobody whose weapon could be read, and the place's word falls
    // back to -1.
    cockpit::take_ammo_event(&p, &s.tank.vehicle, -1);
    EXPECT_EQ(p.place_word, -1);
}

} // namespace
