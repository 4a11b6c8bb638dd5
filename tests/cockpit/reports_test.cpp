// Crew reports on the test tank: distances, directions, target types, the damage report, hit
// reactions and spotting, as the phrase lines they queue.
#include <gtest/gtest.h>

#include <cmath>

#include "cockpit/reports/crew_reports.h"
#include "cockpit/reports/hit_reactions.h"
#include "cockpit/reports/random.h"
#include "cockpit/reports/spotting.h"
#include "cockpit/reports/words.h"
#include "cockpit/vehicle/target_list.h"
#include "cockpit/vehicle/vehicle_ops.h"
#include "tests/cockpit/report_scene.h"

namespace {

using strings = std::vector<std::string>;

// The generator multiplies by 1664525 and adds 1013904223 in 32 bits. draw returns the new state
// as a fraction of 2^32: 0xF98E7484 / 2^32 is about 0.97482991.
TEST(cockpit_random, draws_from_the_construction_state)
{
    u32 state = 0x14031979u;
    EXPECT_NEAR(cockpit::draw(&state), 0.97482991f, 1e-7f);
    EXPECT_EQ(state, 0xF98E7484u);
    // draw_mod advances the state first and takes the remainder of the new state; the unsigned
    // product wraps before the division.
    EXPECT_EQ(cockpit::draw_mod(&state, 5), (0xF98E7484u * 1664525u + 1013904223u) % 5);
}

// Hundreds are cut, not rounded: 2999 gives 2000 and 900. From 3000 on there are no hundreds; up
// to 3050 the word is 3000, and from 3051 it is 3000p. Below 100 no word fits, but the line is
// still closed, so 50 gives a bare "3 : /5".
TEST(crew_reports, distance_words)
{
    const struct {
        u32 metres;
        const char* line;
    } cases[] = {
        {50, "3 : /5"},
        {700, "3 gun: txt_subs_dist txt_subs_dist_700 /5"},
        {1000, "3 gun: txt_subs_dist txt_subs_dist_1000 /5"},
        {1250, "3 gun: txt_subs_dist txt_subs_dist_1000 txt_subs_dist_200 /5"},
        {2999, "3 gun: txt_subs_dist txt_subs_dist_2000 txt_subs_dist_900 /5"},
        {3020, "3 gun: txt_subs_dist txt_subs_dist_3000 /5"},
        {3050, "3 gun: txt_subs_dist txt_subs_dist_3000 /5"},
        {3051, "3 gun: txt_subs_dist txt_subs_dist_3000p /5"},
        {3500, "3 gun: txt_subs_dist txt_subs_dist_3000p /5"},
    };
    for (const auto& c : cases) {
        // A fresh scene for each distance keeps the cases independent.
        test::report_scene s;
        cockpit::say_distance(s.context(), c.metres, nullptr, 0, nullptr);
        EXPECT_EQ(s.subs.take_lines(), strings{c.line}) << c.metres;
    }
}

// With the radio flag set and the vehicle not under the player's control, not even a closing
// record may be queued. The same distance without the flag is spoken as usual.
TEST(crew_reports, radio_reports_only_while_the_player_controls_the_vehicle)
{
    test::report_scene s;
    s.tank.vehicle.player_bound = 0;
    cockpit::say_distance(s.context(), 1250, "acom", 1, "Lt Bell:");
    cockpit::say_target_type(s.context(), &s.tank.commander, "acom", 1, "Lt Bell:", true);
    EXPECT_TRUE(s.subs.records.empty());
    cockpit::say_distance(s.context(), 1250, "acom", 0, "Lt Bell:");
    EXPECT_EQ(s.subs.take_lines(), strings{"3 acom: Lt Bell: txt_subs_dist txt_subs_dist_1000 txt_subs_dist_200 /5"});
    EXPECT_EQ(s.subs.records.size(), 0u);
}

// Odd numbers use the word of the even number below, so 5 is spoken as 04 and 1 as 00. Repeating 4
// to the right leaves a bare closing, while 4 to the left counts as new. Repeating 5 is spoken in
// full both times.
TEST(crew_reports, directions_and_their_repetition)
{
    test::report_scene s;
    const auto say = [&](u32 n, u8 left) {
        cockpit::say_direction(s.context(), n, left, "com", 0, nullptr, subs_channel::direction);
    };
    say(4, 0);
    say(4, 0);
    say(4, 1);
    say(5, 1);
    say(5, 1);
    say(1, 0);
    say(29, 0);
    say(30, 0);
    say(31, 0);
    // Nine calls give eight lines, because 31 is out of range and queues nothing, not even a
    // closing.
    EXPECT_EQ(s.subs.take_lines(), (strings{
                                       "1 com: txt_subs_right txt_subs_mil_04 /-1",
                                       "1 : /-1",
                                       "1 com: txt_subs_left txt_subs_mil_04 /-1",
                                       "1 com: txt_subs_left txt_subs_mil_04 /-1",
                                       "1 com: txt_subs_left txt_subs_mil_04 /-1",
                                       "1 com: txt_subs_fwd txt_subs_mil_00 /-1",
                                       "1 com: txt_subs_rew txt_subs_mil_28 /-1",
                                       "1 com: txt_subs_rew txt_subs_mil_30 /-1",
                                   }));
    // The refused 31 leaves the last direction at 30.
    EXPECT_EQ(s.last_direction, 30u);
}

// The vehicle stands at x = 10 and faces along +z, so the point (-40, 0) lies 50 to its left. A
// half turn is 30, a quarter turn 15, and 15 takes the word 14.
TEST(crew_reports, direction_to_a_point_from_the_hull)
{
    test::report_scene s;
    s.tank.vehicle.position[0] = 10.0f;
    const struct {
        float x, z;
        const char* line;
    } cases[] = {
        {10, -50, "3 gun: txt_subs_rew txt_subs_mil_30 /-1"}, // straight behind
        {-40, 0, "3 gun: txt_subs_left txt_subs_mil_14 /-1"}, // a quarter turn to the left: 15 mils
        {60, 0, "3 gun: txt_subs_right txt_subs_mil_14 /-1"},
        {10, 50, "3 gun: txt_subs_fwd txt_subs_mil_00 /-1"},
    };
    for (const auto& c : cases) {
        // Forgetting the last direction keeps a case from being shortened as a repetition of the
        // one before.
        s.last_direction = none_u32;
        const float point[4] = {c.x, 0, c.z, 0};
        cockpit::say_direction_to(s.context(), point, nullptr, 0, nullptr);
        EXPECT_EQ(s.subs.take_lines(), strings{c.line}) << c.x << " " << c.z;
    }
    // The last case was straight ahead, which is stored as 0.
    EXPECT_EQ(s.last_direction, 0u);
}

// An unknown code falls back on whether the unit has crew records: ZZZ is infantry without them
// and a truck with them. AT with crew is also a truck, so the code is not matched as a prefix of
// ATR.
TEST(crew_reports, target_type_words)
{
    test::report_scene s;
    test::test_unit target(&s.manager, "target");
    const struct {
        const char* code;
        bool vehicle;
        const char* word;
    } cases[] = {
        {"MGUN", false, "txt_subs_mg"},  {"ATR", false, "txt_subs_gun"},  {"HINF", false, "txt_subs_rpg"},
        {"WTAN", true, "txt_subs_tank"}, {"UNK", true, "txt_subs_truck"}, {"APC", true, "txt_subs_apc"},
        {"ZZZ", false, "txt_subs_inf"},  {"ZZZ", true, "txt_subs_truck"}, {"AT", true, "txt_subs_truck"},
    };
    for (const auto& c : cases) {
        target.type.type_code = tag_word(c.code);
        target.crew_records.clear();
        // A crew record makes the unit count as a vehicle here, even though no member sits in it.
        if (c.vehicle)
            target.add_crew(crew_roles::driver, nullptr);
        EXPECT_STREQ(cockpit::target_type_word(&target), c.word) << c.code;
    }
    target.type.type_code = tag_word("TANK");
    cockpit::say_target_type(s.context(), &target, "", 0, nullptr, true);
    cockpit::say_target_type(s.context(), nullptr, "", 0, nullptr, true);
    // The null target adds no line, not even a bare closing. The empty voice gives "gun", the
    // voice of the scene's current place.
    EXPECT_EQ(s.subs.take_lines(), strings{"3 gun: txt_subs_target txt_subs_tank /-1"});
    EXPECT_EQ(s.subs.records.size(), 0u);
}

// Runs the damage report as the tick would, taking the lines of each step as the subtitles would.
strings run_damage_report(test::report_scene& s)
{
    cockpit::start_damage_report(s.context(), 1);
    strings lines;
    // The limit of ten steps ends the loop even if the report does not reach its idle state.
    for (int tick = 0; tick < 10 && cockpit::is_damage_report_running(s.vehicle); ++tick) {
        cockpit::damage_report_step(s.context());
        // Taking the lines also frees the damage channel; with the last line still queued, the
        // next step would wait.
        for (const std::string& line : s.subs.take_lines())
            lines.push_back(line);
    }
    return lines;
}

// The commander opens, then driver, gunner, commander and loader answer in their own voices. The
// radioman has no line of his own in an undamaged tank.
TEST(damage_report, without_damage_every_post_reports_none)
{
    test::report_scene s;
    EXPECT_EQ(run_damage_report(s), (strings{
                                        "4 com: txt_subs_report /-1",
                                        "4 drv: txt_subs_crew_driver txt_subs_no_dams /-1",
                                        "4 gun: txt_subs_crew_gun txt_subs_no_dams /-1",
                                        "4 com: txt_subs_crew_com txt_subs_no_dams /-1",
                                        "4 load: txt_subs_crew_load txt_subs_no_dams /-1",
                                    }));
    EXPECT_EQ(s.vehicle.damage_report_step, damage_report_idle);
    // The channel is cleared once in the whole run, so the steps do not wipe each other's lines.
    EXPECT_EQ(s.subs.cleared, std::vector<u32>{subs_channel::damage});
}

// Hurt members come first, in place order and in the gunner's voice, then the damaged parts by
// area. Crew value 0.6 is reported as a wound, 0.3 as contus and 0.05 as a kill, while the members
// left at 1.0 are not mentioned. The single sight bit is reported by both the gunner and the
// loader.
TEST(damage_report, names_hurt_crew_and_damaged_parts_by_area)
{
    test::report_scene s;
    s.vehicle.event_mask = 0x00100000 | 0x00004000 | 0x00000002; // fuel tank, pillar, sight
    s.tank.loader.type.crew_values[2] = 0.3f;
    s.tank.radioman.type.crew_values[2] = 0.05f;
    s.tank.commander.type.crew_values[2] = 0.6f;
    s.tank.commander.linked = nullptr; // cannot speak: no opening, no area report
    EXPECT_EQ(run_damage_report(s), (strings{
                                        "4 gun: txt_subs_crew_com txt_subs_hit_wound /-1",
                                        "4 gun: txt_subs_crew_load txt_subs_hit_contus /-1",
                                        "4 gun: txt_subs_crew_radio txt_subs_hit_kill /-1",
                                        "4 drv: txt_subs_crew_driver txt_subs_dam3 /-1",
                                        "4 drv: txt_subs_pillar /-1",
                                        "4 drv: txt_subs_ftank /-1",
                                        "4 gun: txt_subs_crew_gun txt_subs_dam1 /-1",
                                        "4 gun: txt_subs_sight /-1",
                                        "4 load: txt_subs_crew_load txt_subs_dam1 /-1",
                                        "4 load: txt_subs_sight /-1",
                                    }));
}

// The fuel tank has its own phrase but adds no level word. Together with the pillar, in the test
// above, the driver's first line does carry one.
TEST(damage_report, fuel_tank_alone_gives_the_role_word_without_a_level)
{
    test::report_scene s;
    s.vehicle.event_mask = 0x00100000;
    const strings lines = run_damage_report(s);
    // Stops the test before the indexing below if the report was too short.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "4 drv: txt_subs_crew_driver /-1");
    EXPECT_EQ(lines[2], "4 drv: txt_subs_ftank /-1");
}

// The first step queues the opening and moves to step 1. The second finds the channel busy and
// must leave the step as it is.
TEST(damage_report, waits_for_its_channel_and_stops_when_the_reporter_dies)
{
    test::report_scene s;
    cockpit::start_damage_report(s.context(), 1);
    cockpit::damage_report_step(s.context());
    cockpit::damage_report_step(s.context()); // the opening line is still pending
    EXPECT_EQ(s.vehicle.damage_report_step, 1u);
    s.subs.take_lines();
    // The report was started for place 1, the gunner, so his death ends it at the next step.
    s.tank.gunner.health = 0.0f;
    cockpit::damage_report_step(s.context());
    EXPECT_EQ(s.vehicle.damage_report_step, damage_report_idle);
    cockpit::start_damage_report(s.context(), 1); // a dead reporter cannot start one
    EXPECT_FALSE(cockpit::is_damage_report_running(s.vehicle));
}

// A shot by a stranger and a hit without a unit are both ignored. The unchanged random state shows
// that they are refused before anything is drawn.
TEST(hit_reactions, only_the_own_crew_shots_count_and_one_reaction_at_a_time)
{
    test::report_scene s;
    test::test_unit stranger(&s.manager, "stranger");
    cockpit::on_unit_hit(s.context(), &stranger, &stranger, 1, 0);
    cockpit::on_unit_hit(s.context(), &s.tank.gunner, nullptr, 1, 0);
    EXPECT_EQ(s.vehicle.after_hit_value, 0u);
    EXPECT_EQ(s.random_state, 0x14031979u);
    // Any waiting reaction blocks a new one, so this hit, by the gunner on a stranger, draws
    // nothing either.
    s.vehicle.after_hit_value = 1;
    cockpit::on_unit_hit(s.context(), &s.tank.gunner, &stranger, 1, 0);
    EXPECT_EQ(s.random_state, 0x14031979u);
}

TEST(hit_reactions, picks_land_in_the_group_of_the_hit)
{
    // Many seeds: every pick lies in its group, and at most two places react.
    for (u32 seed = 1; seed < 200; ++seed) {
        test::report_scene s;
        s.random_state = seed;
        test::test_unit hit(&s.manager, "hit");
        cockpit::on_unit_hit(s.context(), &s.tank.vehicle, &hit, 0, 1);
        const u32 v = s.vehicle.after_hit_value;
        // The mask 0x1F00 covers bits 8 to 12, one for each of the five places. A value of 0,
        // where nobody reacts, passes as well.
        EXPECT_EQ(v & ~0x1F00u, 0u) << seed;
        EXPECT_LE(__builtin_popcount(v), 2) << seed;
    }
}

// The value packs three groups of place bits: plain hits from bit 0, the second kind from bit 8
// and the first kind from bit 16. Reactions are spoken on the next pass, while the words chosen by
// after_hit_mask wait for the delay.
TEST(hit_reactions, words_after_the_delay_and_reactions_by_group)
{
    test::report_scene s;
    s.vehicle.after_hit_mask = 0x3; // driver and gunner
    s.vehicle.after_hit_delay = 1.0f;
    s.vehicle.after_hit_value = (0x2u << 16) | (0x2u << 8) | 0x4u; // gunner in both kill groups, commander plain
    s.vehicle.after_hit_timer = 0.0f;
    cockpit::after_hit_pass(s.context(), 0.5f);
    // The delay runs; the reactions do not wait for it. The gunner reacts once, in the first kind.
    strings lines = s.subs.take_lines();
    ASSERT_EQ(lines.size(), 2u);
    // Which word is said depends on a draw, so just the start of the line is compared; rfind with
    // position 0 matches there or not at all.
    EXPECT_EQ(lines[0].rfind("0 gun: txt_subs_set_kill_word", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("0 com: txt_subs_set_hit_word", 0), 0u) << lines[1];
    EXPECT_EQ(s.vehicle.after_hit_value, 0u);
    // Half of the 1.0 s delay is left, so both members are still waiting.
    EXPECT_EQ(s.vehicle.after_hit_mask, 0x3u);
    cockpit::after_hit_pass(s.context(), 0.5f);
    lines = s.subs.take_lines();
    // One line is enough: if driver and gunner draw the same word, it is said once.
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("0 drv: txt_subs_after_hit_word", 0), 0u) << lines[0];
    EXPECT_EQ(s.vehicle.after_hit_mask, 0u);
}

TEST(hit_reactions, same_after_hit_word_is_said_once)
{
    // Find a generator state whose two draws mod 7 agree, then let two members draw them.
    u32 seed = 1;
    for (;; ++seed) {
        u32 st = seed;
        // Both draws advance st, so this compares two successive draws; their order does not
        // matter for equality.
        if (cockpit::draw_mod(&st, 7) == cockpit::draw_mod(&st, 7))
            break;
    }
    test::report_scene s;
    // This works only while the pass makes these two draws before any other. A new draw ahead of
    // them would need a new search.
    s.random_state = seed;
    // Bits 0 and 2 are the driver and the commander. The driver speaks first, and the commander's
    // equal word is left out.
    s.vehicle.after_hit_mask = 0x5;
    s.vehicle.after_hit_delay = 0.0f;
    cockpit::after_hit_pass(s.context(), 0.1f);
    const strings lines = s.subs.take_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("0 drv: txt_subs_after_hit_word", 0), 0u);
}

// With hard language off, the after-hit words are dropped and their mask is still cleared. Plain
// reactions are dropped as well while the hit timer runs, so none of them turn up late.
TEST(hit_reactions, hard_language_off_and_the_hit_timer)
{
    test::report_scene s;
    s.subs.hard_language = false;
    s.vehicle.after_hit_mask = 0x1F;
    s.vehicle.after_hit_delay = 0.0f;
    s.vehicle.after_hit_value = 0x1F; // plain hits only
    s.vehicle.after_hit_timer = 60.0f;
    cockpit::after_hit_pass(s.context(), 0.1f);
    EXPECT_TRUE(s.subs.records.empty());
    EXPECT_EQ(s.vehicle.after_hit_mask, 0u);
    EXPECT_EQ(s.vehicle.after_hit_value, 0u); // dropped, not kept
    // The pass takes its own 0.1 s off the 60 s.
    EXPECT_FLOAT_EQ(s.vehicle.after_hit_timer, 59.9f);
    s.vehicle.after_hit_value = 0x2u << 8; // the second kind is not held back by the timer
    cockpit::after_hit_pass(s.context(), 0.1f);
    // Hard language is still off, so that switch does not silence a reaction of the second kind.
    EXPECT_EQ(s.subs.lines().size(), 1u);
}

// The loader sees the enemy at full visibility and the driver at 0.5, so the loader reports, in
// his own voice although the gunner's place is current. The enemy stands at z = -400, straight
// behind, hence 30.
TEST(spotting, a_new_enemy_is_reported_once_by_the_member_who_saw_it)
{
    test::report_scene s;
    test::test_unit enemy(&s.manager, "enemy");
    s.enemy(enemy, 0x2301, 0, -400).type.type_code = tag_word("TANK");
    enemy.add_crew(crew_roles::driver, nullptr);
    s.target.see(s.tank.loader.id, &enemy);
    s.target.see(s.tank.driver.id, &enemy, 0.5f); // not clearly
    cockpit::spotting_pass(s.context(), 4.0f);
    EXPECT_TRUE(s.subs.records.empty()); // 5 s to the first look round
    cockpit::spotting_pass(s.context(), 1.0f);
    EXPECT_EQ(s.subs.take_lines(), strings{"3 load: txt_subs_target txt_subs_tank txt_subs_rew txt_subs_mil_30 /-1"});
    ASSERT_EQ(s.vehicle.observations.size(), 1u);
    // The entry stays in the list with -1 as the mark of a reported unit, which keeps it from
    // being announced again.
    EXPECT_EQ(s.vehicle.observations[0].value, -1.0f);
    // After a report the next look round is drawn between 7 and 22 s.
    EXPECT_GE(s.vehicle.report_interval, 7.0f);
    EXPECT_LT(s.vehicle.report_interval, 22.0f);
    // Forces another look round at once, with the same enemy still in sight.
    s.vehicle.report_interval = 0.0f;
    cockpit::spotting_pass(s.context(), 0.1f);
    EXPECT_TRUE(s.subs.records.empty());
    EXPECT_LT(s.vehicle.report_interval, 5.5f); // no news: a quarter of the pause
}

TEST(spotting, the_gunner_takes_over_and_the_current_target_is_skipped)
{
    test::report_scene s;
    test::test_unit a(&s.manager, "a"), b(&s.manager, "b");
    s.enemy(a, 0x2301, 0, 100);
    s.enemy(b, 0x2401, 0, 900);
    s.vehicle.report_interval = 0.0f;
    s.target.see(s.tank.loader.id, &a);
    s.target.see(s.tank.loader.id, &b);
    // The loader sees both units, but the current target is left out, so a alone gets an entry.
    s.tank.vehicle.target = &b;
    s.vehicle.current_place = 3;
    s.tank.gunner.linked = nullptr; // the gunner cannot report yet
    cockpit::spotting_pass(s.context(), 0.1f);
    ASSERT_EQ(s.vehicle.observations.size(), 1u);
    EXPECT_EQ(s.vehicle.observations[0].unit_id, 0x2301u);
    EXPECT_EQ(s.vehicle.observations[0].value, -1.0f);
    EXPECT_EQ(s.subs.take_lines().size(), 1u);

    // A second sighting of an unreported unit raises it and hands it to the gunner.
    target_entry* e = cockpit::find_or_insert_target(&s.vehicle.observations, 0x2501);
    *e = {0x2501, &b, 2.0f, 3};
    // As the current target, b would be skipped again.
    s.tank.vehicle.target = nullptr;
    s.target.seen.clear();
    s.target.see(s.tank.gunner.id, &b);
    s.tank.gunner.linked = &s.tank.vehicle;
    // Sightings are matched to entries by unit id, so b takes the id of the entry made above.
    // see() stored just the pointer, so the change still counts.
    b.id = 0x2501;
    s.vehicle.report_interval = 0.0f;
    cockpit::spotting_pass(s.context(), 0.1f);
    // Entries are ordered by id: 0x2301 comes first and 0x2501 second. Its word, the place of the
    // observer, has gone from 3 to 1.
    EXPECT_EQ(s.vehicle.observations[1].word, 1u);
    EXPECT_EQ(s.subs.take_lines().size(), 1u);
    EXPECT_EQ(s.subs.records.size(), 0u);
}

TEST(spotting, who_takes_over_a_sighting_seen_again)
{
    // The commander keeps his sightings, the gunner takes every other one, and another member takes
    // one that is not the gunner's on half of his draws. State 0 draws low first, 0x14031979 high.
    const struct {
        // The draws column counts the random draws that the take-over itself uses; where the
        // outcome is fixed it is 0.
        u32 owner, observer, seed, draws, new_owner;
    } cases[] = {
        {2, 1, 0, 0, 2}, {2, 3, 0, 0, 2}, {0, 1, 0, 0, 1},           {1, 3, 0, 0, 1},
        {0, 3, 0, 1, 3}, {4, 3, 0, 1, 3}, {0, 3, 0x14031979u, 1, 0},
    };
    for (const auto& c : cases) {
        test::report_scene s;
        test::test_unit a(&s.manager, "a");
        s.enemy(a, 0x2301, 0, 100);
        *cockpit::find_or_insert_target(&s.vehicle.observations, a.id) = {a.id, &a, 2.0f, c.owner};
        // The member's observer id is looked up through the scanned crew, so the sighting belongs
        // to that place.
        s.target.see(s.vehicle.crew[c.observer]->get_observer_id(), &a);
        s.vehicle.report_interval = 0.0f;
        s.random_state = c.seed;
        cockpit::spotting_pass(s.context(), 0.1f);
        EXPECT_EQ(s.vehicle.observations[0].word, c.new_owner) << c.owner << " seen by " << c.observer;
        u32 expected = c.seed; // the take-over draws, then the next interval's
        // Runs draws + 1 times. State 0 gives about 0.24, which hands the sighting over;
        // 0x14031979 gives about 0.97, which leaves it with its owner.
        for (u32 i = 0; i <= c.draws; ++i)
            cockpit::advance_random(&expected);
        // Comparing the final state catches a draw too many or too few, even where the owner comes
        // out right.
        EXPECT_EQ(s.random_state, expected) << c.owner << " seen by " << c.observer;
    }
}

// Units go into one list and their groups into another, both ordered by id. A group id is the unit
// id without its low byte and top four bits: 0x12345601 and 0x12345602 both give 0x02345600, so
// three units make two groups. The dead unit appears in neither.
TEST(spotting, lists_of_spotted_units_and_groups)
{
    test::report_scene s;
    test::test_unit a(&s.manager, "a"), b(&s.manager, "b"), c(&s.manager, "c"), dead(&s.manager, "dead");
    s.enemy(a, 0x12345601, 0, 100);
    s.enemy(b, 0x12345602, 0, 100); // a's group
    s.enemy(c, 0x00000701, 0, 100);
    s.enemy(dead, 0x00000801, 0, 100).health = 0.0f;
    s.target.see(s.tank.vehicle.id, &a);
    s.target.see(s.tank.radioman.id, &b);
    s.target.see(s.tank.radioman.id, &c);
    s.target.see(s.tank.radioman.id, &dead);
    s.tank.vehicle.target = &a; // the lists keep the current target
    cockpit::rebuild_spotted_lists(s.context(), 2.0f);
    // Nothing is collected after 2 s; the next second brings the total to 3 s and fills the lists.
    EXPECT_TRUE(s.vehicle.spotted_list.empty());
    cockpit::rebuild_spotted_lists(s.context(), 1.0f);
    ASSERT_EQ(s.vehicle.spotted_list.size(), 3u);
    EXPECT_EQ(s.vehicle.spotted_list[0].unit_id, 0x00000701u);
    EXPECT_EQ(s.vehicle.spotted_list[1].word, 2u); // the vehicle collects as the commander
    EXPECT_EQ(s.vehicle.spotted_list[2].word, 4u);
    ASSERT_EQ(s.vehicle.group_list.size(), 2u);
    EXPECT_EQ(s.vehicle.group_list[1].unit_id, 0x02345600u);
    EXPECT_GE(s.vehicle.chatter_interval, 1.5f - 0.3f + 0.0f);
    // Rebuilding the lists says nothing by itself.
    EXPECT_TRUE(s.subs.records.empty());
}

} // namespace
