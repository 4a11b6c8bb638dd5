// Radio messages, the commander's range estimate with its lead advice, and fire corrections on
// the test tank, as the phrase lines they queue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "cockpit/reports/corrections.h"
#include "cockpit/reports/radio.h"
#include "cockpit/reports/range_estimate.h"
#include "cockpit/reports/words.h"
#include "tests/cockpit/report_scene.h"

namespace {

using strings = std::vector<std::string>;

// Two units that can speak on the radio, one on side 1 with a title and one on side 2 without.
// Both start with player_bound set, so a test can switch off one condition at a time and know
// which one caused the silence.
struct radio_scene : test::report_scene {
    radio_scene()
    {
        ally.id = 0x300;
        ally.type.side_id = 1;
        ally.player_bound = 1;
        // The id has to be set before this call, because the record is filed under the value
        // passed here and speaker_label later finds the name by the unit's id.
        divisions.record(ally.id, "Bell", "Lt", &ally);
        foe.id = 0x400;
        foe.type.side_id = 2;
        foe.player_bound = 1;
        divisions.record(foe.id, "Hart", "", &foe);
    }
    // The base scene, and the manager in it, is constructed before these members, so its address
    // can be handed to them here.
    test::test_unit ally{&manager, "ally"}, foe{&manager, "foe"};
};

TEST(radio, labels_from_division_records)
{
    radio_scene s;
    EXPECT_STREQ(cockpit::speaker_label(s.context(), &s.ally).c_str(), "Lt Bell:");
    EXPECT_STREQ(cockpit::speaker_label(s.context(), &s.foe).c_str(), "Hart:");
    EXPECT_STREQ(cockpit::speaker_label(s.context(), nullptr).c_str(), "Combat:");
    test::test_unit stranger(&s.manager, "stranger");
    // No record is filed under 0x999, so the label falls back to the same word as for a null unit.
    stranger.id = 0x999;
    EXPECT_STREQ(cockpit::speaker_label(s.context(), &stranger).c_str(), "Combat:");
    const std::string longest(80, 'n');
    // The full label would be "Major ", 80 letters and a colon, 87 characters in all; the label is
    // expected to be cut at 60.
    s.divisions.record(0x500, longest.c_str(), "Major", &stranger);
    stranger.id = 0x500;
    EXPECT_EQ(cockpit::speaker_label(s.context(), &stranger).size(), 60u);
}

TEST(radio, events_from_other_units)
{
    radio_scene s;
    cockpit::radio_event(s.context(), &s.ally, 2);
    cockpit::radio_event(s.context(), &s.ally, 4);
    cockpit::radio_event(s.context(), &s.ally, 6);
    cockpit::radio_event(s.context(), &s.foe, 5); // another side: no defence call
    cockpit::radio_event(s.context(), &s.ally, 7);
    cockpit::radio_event(s.context(), &s.ally, -1);
    cockpit::radio_event(s.context(), nullptr, 2);
    // Seven calls give three lines: codes 2, 4 and 6 speak, while code 5 from the other side,
    // codes 7 and -1, and the null unit add nothing. take_lines also empties the queue, so the
    // record count further down belongs to event 1 alone.
    EXPECT_EQ(s.subs.take_lines(), (strings{
                                       "3 acom: Lt Bell: txt_subs_rad_attack /-1",
                                       "3 acom: Lt Bell: txt_subs_rad_retreat /-1",
                                       "3 acom: Lt Bell: txt_subs_rad_repair /-1",
                                   }));
    // Event 1 picks its phrase at random, so the test compares the generator state before and
    // after instead of expecting a fixed word.
    const u32 before = s.random_state;
    cockpit::radio_event(s.context(), &s.ally, 1);
    EXPECT_NE(s.random_state, before); // one draw chooses the phrase
    ASSERT_EQ(s.subs.records.size(), 2u);
    EXPECT_EQ(s.subs.records[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(s.subs.records[0].radio, 1);
    s.subs.records.clear();
    s.ally.player_bound = 0; // not of the player's force
    cockpit::radio_event(s.context(), &s.ally, 2);
    // The ally's flag is restored before the vehicle's is cleared, so the second call is silenced
    // by the vehicle's flag by itself.
    s.ally.player_bound = 1;
    s.tank.vehicle.player_bound = 0; // the player does not command the vehicle
    cockpit::radio_event(s.context(), &s.ally, 2);
    EXPECT_TRUE(s.subs.records.empty());
}

TEST(radio, the_first_order_is_said_once_by_the_commander)
{
    radio_scene s;
    cockpit::radio_event(s.context(), &s.tank.vehicle, 0);
    // The second order comes from another member of the same crew and still adds no line:
    // order_said belongs to the vehicle, not to the unit that passed the order on.
    cockpit::radio_event(s.context(), &s.tank.gunner, 0);
    cockpit::radio_event(s.context(), &s.tank.vehicle, 3); // own unit: nothing
    EXPECT_EQ(s.subs.take_lines(), strings{"0 com: txt_subs_ord_2veh /-1"});
    EXPECT_EQ(s.vehicle.order_said, 1);
}

TEST(radio, target_reports_always_name_their_direction)
{
    radio_scene s;
    test::test_unit target(&s.manager, "target");
    target.id = 0x700;
    // Straight ahead on the z axis gives the forward word and mil_00. The distance is spoken in
    // whole hundreds: 1250 becomes 1000 and 200, and the remaining 50 is dropped.
    target.position[2] = 1250.0f;
    target.type.type_code = tag_word("TANK");
    s.divisions.record(0x800, "Bell", "Lt", nullptr, &s.ally); // the second unit reports
    bool with_distance = false;
    // The distance line is optional in a report, so the test repeats it twelve times and wants to
    // see that line at least once, while the direction line must be there on every pass.
    for (int i = 0; i < 12; ++i) {
        cockpit::radio_target_report(s.context(), &target, 0x800);
        const strings lines = s.subs.take_lines();
        // ASSERT leaves the test on failure, which keeps lines[0] from being read out of an empty
        // vector.
        ASSERT_GE(lines.size(), 1u);
        EXPECT_EQ(lines[0], "3 acom: Lt Bell: txt_subs_target txt_subs_tank txt_subs_fwd txt_subs_mil_00 /-1");
        if (lines.size() == 2) {
            EXPECT_EQ(lines[1], "3 acom: Lt Bell: txt_subs_dist txt_subs_dist_1000 txt_subs_dist_200 /5");
            with_distance = true;
        }
    }
    EXPECT_TRUE(with_distance);
    cockpit::radio_target_report(s.context(), &target, 0x999); // no record
    cockpit::radio_target_report(s.context(), &target, 0);
    s.divisions.record(0x801, "Own", "", &s.tank.vehicle);
    cockpit::radio_target_report(s.context(), &target, 0x801); // the own vehicle does not report to itself
    // The record for 0x800 still exists, but the unit it points to has no health left, so the
    // report is dropped.
    s.ally.health = 0.0f;
    cockpit::radio_target_report(s.context(), &target, 0x800);
    EXPECT_TRUE(s.subs.records.empty());
}

// A commander who keeps a target at 1234 m in a good sight.
struct estimate_scene : test::report_scene {
    estimate_scene()
    {
        enemy(target, 0x2301, 0.0f, 1234.0f);
        target.add_crew(crew_roles::driver, nullptr);
        tank.vehicle.target = &target;
        vehicle.gunner_override = 1;
        // The 40 given here is the key of the sight record filled in below; the two must agree for
        // the commander to get this spread.
        tank.vehicle.add_sight(static_cast<u32>(vehicle.crew_ids[2]), 0, 40);
        sight_record sight{};
        // As a fraction of the distance, 0.03 of 1234 m is about 37 m, the spread of the first
        // case in the rounding test.
        sight.estimate_spread[0] = sight.estimate_spread[1] = 0.03f;
        sightman.records[40] = sight;
    }

    void tick(float dt) { cockpit::commander_range_estimate(context(), block, dt); }

    test::test_target_unit target{&manager, "target"};
    // Kept in the scene so that successive ticks share one block; it starts zeroed, with no flags
    // raised until a test sets them.
    unit_state_block block{};
};

TEST(range_estimate, rounds_to_the_step_of_the_spread)
{
    // The spread picks a step and the estimate goes to the nearest multiple. Spread 37 gives a
    // step of 50, so 1234 becomes 1250; spread 300 still gives 50. Spread 3 gives a step of 5 and
    // 1235, and 0.5 leaves whole metres. A half goes up: 1275 is 25.5 steps and becomes 1300. An
    // estimate that is not a number becomes 0.
    const struct {
        float estimate, spread;
        u32 range;
    } cases[] = {
        {1234, 37, 1250}, {1234, 300, 1250}, {1234, 0.5f, 1234}, {1234, 3, 1235},
        {1274, 50, 1250}, {1275, 50, 1300},  {0.4f, 1, 0},       {std::nanf(""), 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cockpit::announced_range(c.estimate, c.spread), c.range) << c.estimate << " " << c.spread;
}

TEST(range_estimate, announces_the_range_and_skips_the_same_hundreds)
{
    estimate_scene s;
    s.tick(0.5f);
    EXPECT_TRUE(s.subs.records.empty()); // the first announcement comes after a second at least
    EXPECT_EQ(s.vehicle.range_estimate, 0u);
    // The moment of the announcement is not fixed, so the loop stops at the first record, with a
    // limit of 20 seconds of simulated time.
    for (int i = 0; i < 40 && s.subs.records.empty(); ++i)
        s.tick(0.5f);
    ASSERT_FALSE(s.subs.records.empty());
    const u32 first = s.vehicle.range_estimate;
    EXPECT_NEAR(static_cast<float>(first), 1234.0f, 60.0f);
    // range_value keeps the hundreds, which later announcements are compared with; 1250 is stored
    // as 12.
    EXPECT_EQ(s.vehicle.range_value, first / 100);
    const strings lines = s.subs.take_lines();
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 tests for a prefix. The estimate may fall on either side of 1200, so
    // the hundreds word is left open.
    EXPECT_EQ(lines[0].rfind("3 com: txt_subs_dist txt_subs_dist_1000", 0), 0u) << lines[0];
    EXPECT_GT(s.vehicle.control_values[7], 1100.0f);
}

TEST(range_estimate, the_same_hundreds_are_said_once)
{
    estimate_scene s;
    s.sightman.records[40].estimate_spread[0] = s.sightman.records[40].estimate_spread[1] = 0.001f;
    s.target.position[2] = 1260.0f; // steps of 2 m: always 12 hundreds
    u32 announcements = 0;
    for (int i = 0; i < 60; ++i) {
        s.tick(0.5f);
        // A tick that ends with range_timer_b at exactly zero counts as an announcement, whether
        // or not a line was spoken. That is how three or more can be counted below against a
        // single line.
        announcements += s.vehicle.range_timer_b == 0.0f;
    }
    EXPECT_GE(announcements, 3u);
    EXPECT_EQ(s.subs.take_lines().size(), 1u);
    EXPECT_EQ(s.vehicle.range_value, 12u);
    EXPECT_NEAR(static_cast<float>(s.vehicle.range_estimate), 1260.0f, 4.0f);
}

TEST(range_estimate, resets_without_a_commander_and_stays_a_number)
{
    estimate_scene s;
    s.vehicle.range_timer_a = s.vehicle.range_timer_b = 3.0f;
    s.vehicle.current_place = 2; // the player is the commander
    s.tick(0.5f);
    EXPECT_EQ(s.vehicle.range_timer_a, 0.0f);
    // Back to the place the other ticks use; otherwise the estimate would keep being reset and the
    // broken values below would not be exercised.
    s.vehicle.current_place = 1;

    // Crew values that leave no estimate, or that are not numbers.
    const float broken[][4] = {
        {0.5f, 2.0f, -0.5f, 1.0f}, // out of his wits, and a perfect eye: 0 x infinity
        {std::nanf(""), 0.5f, 1.0f, 1.0f},
        {0.5f, 0.5f, 1.0f, -0.5f},
    };
    s.vehicle.has_arf = 1;
    // A finite starting value, so a result that is not finite can only have come from the ticks.
    s.vehicle.control_values[7] = 800.0f;
    for (const auto& values : broken) {
        for (u32 k = 0; k < 4; ++k)
            s.tank.commander.type.crew_values[k] = values[k];
        for (int i = 0; i < 20; ++i)
            s.tick(0.5f);
        EXPECT_TRUE(std::isfinite(s.vehicle.control_values[7]));
        EXPECT_TRUE(std::isfinite(s.vehicle.range_timer_a));
    }

    // A target at a distance that is not a number counts as 1 m.
    for (u32 k = 0; k < 4; ++k)
        s.tank.commander.type.crew_values[k] = 0.5f;
    // The crew values are ordinary again by now, which leaves the position as the one bad input.
    s.target.position[0] = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 20; ++i)
        s.tick(0.5f);
    EXPECT_TRUE(std::isfinite(s.vehicle.control_values[7]));

    // The rangefinder's loss clears has_arf.
    s.block.flags = 0x10000000;
    s.tick(0.1f);
    EXPECT_EQ(s.vehicle.has_arf, 0);
}

TEST(lead_advice, codes_by_target_lengths)
{
    // The sign of the lead carries over to the code. Some leads depend on the draw: 3.5 gives 3 or
    // 2, and -5.2 gives -4 or -3, while 2.9 gives 2 both ways. At 6.99 lengths advice is still
    // given, at -7.2 it is refused, as it is for a lead that is not a number.
    const struct {
        float lead;
        bool given;
        i32 low, high; // the code, for a draw below and above 0.5
    } cases[] = {
        {2.9f, true, 2, 2},    {-6.5f, true, -4, -4}, {-7.2f, false, 0, 0}, {6.99f, true, 4, 4},
        {-5.2f, true, -4, -3}, {3.5f, true, 3, 2},    {0.7f, true, 0, 0},   {std::nanf(""), false, 0, 0},
    };
    for (const auto& c : cases) {
        // State 0: the first draw is below 0.5; 0x14031979: above.
        u32 low = 0, high = 0x14031979u;
        // No row expects 99, so a call that returns true without writing the code fails the
        // comparison.
        i32 code = 99;
        EXPECT_EQ(cockpit::lead_code(c.lead, &low, &code), c.given) << c.lead;
        if (c.given) {
            EXPECT_EQ(code, c.low) << c.lead;
        }
        if (cockpit::lead_code(c.lead, &high, &code)) {
            EXPECT_EQ(code, c.high) << c.lead;
        }
    }
}

TEST(lead_advice, a_crossing_target_is_led_by_its_lengths)
{
    estimate_scene s;
    const u32 gunner = static_cast<u32>(s.vehicle.crew_ids[1]);
    s.tank.vehicle.add_weapon(gunner, "gun", "ap");
    s.tank.vehicle.weapon_records[gunner][0].speed = 1234.0f;
    s.tank.vehicle.add_ammo("ap", "ap");
    // Place 1 has ammunition slot 0 selected, and that slot names ammunition 0 and weapon 0, the
    // gunner's gun set up above. shell_speed has to arrive at that gun's 1234 m/s.
    s.vehicle.places[1].current_ammo = 0;
    s.vehicle.places[1].ammo[0] = 0;
    s.vehicle.places[1].ammo_weapon[0] = 0;
    EXPECT_FLOAT_EQ(cockpit::shell_speed(s.vehicle), 1234.0f);
    s.target.conscious = false;
    s.target.bounds.extents[2] = 3.0f;
    cockpit::say_lead_advice(s.context(), &s.target, 1234.0f, "com");
    EXPECT_TRUE(s.subs.records.empty()); // standing still
    // 1234 m at 1234 m/s is a second of flight, 9 m of travel to the right: 3 target lengths.
    s.target.velocity[0] = 9.0f;
    cockpit::say_lead_advice(s.context(), &s.target, 1234.0f, "com");
    ASSERT_EQ(s.subs.records.size(), 1u);
    const std::string& word = s.subs.records[0].key;
    // The code can depend on a random draw, as the table above shows for 3.5, so either word is
    // accepted.
    EXPECT_TRUE(word == "txt_subs_corr_full2_right" || word == "txt_subs_corr_full_right") << word;
    EXPECT_EQ(s.subs.records[0].channel, 2u);
    EXPECT_TRUE(s.subs.lines().empty()); // no closing record of its own
    // The advice leaves its line open, so the records are cleared directly instead of being taken
    // as finished lines.
    s.subs.records.clear();
    s.target.conscious = true;
    cockpit::say_lead_advice(s.context(), &s.target, 1234.0f, "com");
    // Set back before the size is zeroed, so that the missing size is what silences the next call.
    s.target.conscious = false;
    s.target.bounds.extents[2] = 0.0f; // no size: no advice rather than a lead that is not a number
    cockpit::say_lead_advice(s.context(), &s.target, 1234.0f, "com");
    EXPECT_TRUE(s.subs.records.empty());
}

TEST(fire_correction, the_commander_calls_the_fall_of_shot)
{
    estimate_scene s;
    alignas(16) unsigned char shot_bytes[256] = {}; // the weapons module's shot object
    auto* shot = reinterpret_cast<base::i_object*>(shot_bytes);
    // The shot's value is a float at byte 112 of the buffer, and everything else stays zero. The
    // offset must follow the layout of the shot object if that changes. Copying the bytes avoids
    // writing through a float pointer into a byte array.
    const auto set_value = [&](float v) { std::memcpy(shot_bytes + 112, &v, sizeof v); };
    set_value(0.5f);
    s.target.conscious = false;
    cockpit::fire_correction(s.context(), shot, 0);
    cockpit::fire_correction(s.context(), shot, 9);
    cockpit::fire_correction(s.context(), shot, 12);
    cockpit::fire_correction(s.context(), nullptr, 1);
    // Code 0 is called as over and code 9 as full right; code 12 and the null shot add no line.
    EXPECT_EQ(s.subs.take_lines(), (strings{"0 com: txt_subs_corr_over /-1", "0 com: txt_subs_corr_full_right /-1"}));
    s.target.conscious = true; // a plain left or right
    // The same code 9 that was a full right above becomes a plain right once the target is
    // conscious.
    cockpit::fire_correction(s.context(), shot, 9);
    cockpit::fire_correction(s.context(), shot, 5);
    cockpit::fire_correction(s.context(), shot, 2);
    EXPECT_EQ(s.subs.take_lines(),
              (strings{"0 com: txt_subs_right /-1", "0 com: txt_subs_left /-1", "0 com: txt_subs_corr_ok /-1"}));
    // Both a value as small as 0.01 and one that is not a number keep the commander quiet.
    set_value(0.01f);
    cockpit::fire_correction(s.context(), shot, 1);
    set_value(std::nanf(""));
    cockpit::fire_correction(s.context(), shot, 1);
    // The ordinary value returns first, so the last call is not silenced by a bad value but tested
    // with the player in the commander's place.
    set_value(0.5f);
    s.vehicle.current_place = 2;
    cockpit::fire_correction(s.context(), shot, 1);
    EXPECT_TRUE(s.subs.records.empty());
}

} // namespace
