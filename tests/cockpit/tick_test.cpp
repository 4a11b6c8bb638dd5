// The control tick of the cockpit object on the test tank, heard through the real subtitles with
// real text packs: the messages that run it, the boundary warning, the damage report, spotting, a
// designation with the commander's range and lead advice, radio messages and fire corrections; and
// a long run of random operations and ticks, saved and loaded half way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "api/cockpit/messages.h"
#include "cockpit/reports/random.h"
#include "cockpit/reports/words.h"
#include "tests/cockpit/report_scene.h"
#include "tests/cockpit/tick_fixture.h"

namespace {

using strings = std::vector<std::string>;

void send_ctrl_tick(cockpit::cocpits* c, float dt, u32 flags)
{
    h_mes_ctrl_tick msg(dt, flags);
    c->handle_message(&msg);
}

TEST(control_tick, runs_on_its_flags_and_on_the_cockpit_game_mode)
{
    test::tick_rig t;
    h_mes_gamemode cockpit_mode(2);
    t.rig.cockpit->handle_message(&cockpit_mode); // no vehicle yet: nothing
    t.enter();
    const float start = t.tank().engine_time;
    send_ctrl_tick(t.rig.cockpit, 0.5f, 6);
    send_ctrl_tick(t.rig.cockpit, 0.5f, 0);
    EXPECT_EQ(t.tank().engine_time, start);
    send_ctrl_tick(t.rig.cockpit, 0.5f, 2);
    EXPECT_FLOAT_EQ(t.tank().engine_time, start + 0.5f);
    EXPECT_EQ(t.rig.weatherman.optics_factor, -1.0f);

    t.tank().can_act_cache = 0;
    const u32 changes = t.rig.cockpit->get_change_count();
    t.rig.cockpit->set_game_mode(1);
    t.rig.cockpit->handle_message(&cockpit_mode);
    EXPECT_FLOAT_EQ(t.tank().engine_time, start + 0.5f); // no time passes
    EXPECT_EQ(t.tank().can_act_cache, 1);
    EXPECT_EQ(t.rig.cockpit->get_change_count(), changes + 1);
    EXPECT_EQ(t.rig.cockpit->m_.game_mode, 1u);
    EXPECT_EQ(t.rig.divisions.viewed, t.rig.tank.vehicle.id);
}

TEST(control_tick, a_dead_gunner_pauses_the_subtitles)
{
    test::tick_rig t;
    t.enter();
    t.rig.cockpit->say_distance(1250, "gun", 0, nullptr);
    t.rig.cockpit->radio_event(&t.rig.tank.vehicle, 0); // the first order, on channel 0
    t.rig.tank.gunner.health = 0.0f;
    t.tick(0.1f);                                         // pausing drops what waits but the orders
    t.rig.cockpit->say_distance(1250, "gun", 0, nullptr); // refused while paused
    t.settle();
    EXPECT_EQ(t.take_lines(), strings{"??? #???_cmd_eng_*"});
    t.rig.tank.gunner.health = 1.0f;
    t.tick(0.1f);
    t.rig.cockpit->say_distance(1250, "gun", 0, nullptr);
    t.settle();
    EXPECT_EQ(t.take_lines(),
              strings{"Range one thousand two hundred #range_gun_eng_* r1000_gun_eng_* r200_gun_eng_*"});
}

TEST(control_tick, boundary_warning_outside_the_play_area)
{
    test::tick_rig t;
    t.rig.divisions.record(t.rig.tank.vehicle.id, "Stone", "Sgt", &t.rig.tank.vehicle);
    t.enter();
    t.rig.tank.vehicle.position[0] = 104.0f; // past the play area, inside the warning area
    t.tick(0.1f);
    EXPECT_EQ(t.take_lines(), strings{"Sgt Stone: Turn back to the battle! #return_hcom_eng_*"});
    EXPECT_EQ(t.subs->line(0).colour, 0xFFFF6000u);
    for (int i = 0; i < 590; ++i)
        t.tick(0.1f);
    EXPECT_TRUE(t.take_lines().empty());
    for (int i = 0; i < 11; ++i)
        t.tick(0.1f);
    EXPECT_EQ(t.take_lines().size(), 1u); // 60 s later
}

// Without a commander the turret's angle is 0, and no unit is asked for a crew member it lacks.
TEST(control_tick, a_tank_without_a_commander_reads_its_turret_as_aligned)
{
    test::tick_rig t;
    t.rig.tank.vehicle.crew_members[2] = nullptr; // the commander's seat is empty
    t.rig.tank.vehicle.turret_angle = 1.0f;       // what a commander would see: far off the hull's axis
    t.enter();
    ASSERT_EQ(t.tank().crew_ids[2], -1);
    t.tank().devices[0].tag = tag_word("TUR");
    t.tick(0.1f);
    EXPECT_EQ(t.rig.tank.vehicle.turret_angle_calls, 0u);
    EXPECT_EQ(t.tank().turret_aligned, 1);
}

TEST(control_tick, the_damage_report_line_by_line)
{
    test::tick_rig t;
    t.enter();
    t.tank().event_mask = 0x00004000; // the turret ring
    t.rig.cockpit->start_damage_report(1);
    EXPECT_TRUE(t.rig.cockpit->is_damage_report_running());
    // One step a tick while the channel is free: each line shows for 6 s.
    for (int i = 0; i < 480 && t.rig.cockpit->is_damage_report_running(); ++i)
        t.tick(0.25f);
    EXPECT_FALSE(t.rig.cockpit->is_damage_report_running());
    t.settle();
    EXPECT_EQ(t.take_lines(), (strings{
                                  "Report! #report_cmd_eng_*",
                                  "Driver: heavy damage: #driver_drv_eng_* heavy_drv_eng_*",
                                  "turret ring #ring_drv_eng_*",
                                  "Gunner: all well. #gunner_gun_eng_* all_well_gun_eng_*",
                                  "Commander: all well. #commander_cmd_eng_* all_well_cmd_eng_*",
                                  "Loader: all well. #loader_ldr_eng_* all_well_ldr_eng_*",
                              }));
}

struct battle : test::tick_rig {
    battle()
    {
        enemy.id = 0x2301;
        enemy.type.side_id = 2;
        enemy.type.type_code = tag_word("TANK");
        enemy.add_crew(crew_roles::driver, nullptr);
        enemy.position[2] = 1234.0f;
        enemy.bounds.extents[2] = 3.0f;
        const u32 commander = 2, gunner = 1; // crew record indexes of the test tank
        rig.tank.vehicle.add_sight(commander, 0, 12);
        rig.sightman.records[12].estimate_spread[0] = rig.sightman.records[12].estimate_spread[1] = 0.03f;
        rig.tank.vehicle.weapon_records[gunner][1].speed = 1234.0f; // the cannon
        enter();
        tank().places[1].current_ammo = 0;
    }

    // The enemy lies under the cursor.
    void point_at_enemy()
    {
        rig.coldet.hits = true;
        rig.coldet.hit = {};
        std::memcpy(rig.coldet.hit.point, enemy.position, sizeof enemy.position);
        rig.coldet.hit.object = &enemy_object;
        rig.coldet.hit.kind = coldet_hit_kinds::unit_part;
    }

    test::test_target_unit enemy{&rig.objman, "enemy"};
    test::tank_coldet_object enemy_object{&enemy};
};

TEST(control_tick, a_designation_with_range_and_lead_advice)
{
    battle t;
    t.point_at_enemy();
    t.rig.cockpit->set_gunner_override(1);
    EXPECT_TRUE(t.rig.cockpit->designate_target());
    EXPECT_EQ(t.rig.tank.vehicle.target, &t.enemy);
    t.tick(0.1f);
    EXPECT_EQ(t.take_lines(), strings{"Target, tank, ahead 00. #target_gun_eng_* tank_gun_eng_* ahead_gun_eng_* "
                                      "m00_gun_eng_*"});

    // Crossing to the right, out of his wits: the commander leads the gunner.
    t.enemy.conscious = false;
    t.enemy.velocity[0] = 9.0f;
    strings lines;
    for (int i = 0; i < 120 && lines.empty(); ++i) {
        t.tick(0.1f);
        for (const std::string& line : t.take_lines())
            if (line.find("Range") != std::string::npos)
                lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 1u);
    const bool two = lines[0].rfind("Lead two right! Range one thousand two |hundred #lead2r_cmd_eng_*", 0) == 0;
    const bool one = lines[0].rfind("Lead one right! Range one thousand two |hundred #lead1r_cmd_eng_*", 0) == 0;
    EXPECT_TRUE(two || one) << lines[0];
    EXPECT_NE(lines[0].find("range_cmd_eng_* r1000_cmd_eng_* r200_cmd_eng_*"), std::string::npos) << lines[0];
    EXPECT_NEAR(static_cast<float>(t.rig.cockpit->get_range_estimate()), 1234.0f, 60.0f);

    // The same target again: not named again, but the commander's estimate starts over.
    t.settle();
    t.take_lines();
    t.tank().marker_flag = 0;
    EXPECT_TRUE(t.rig.cockpit->designate_target());
    EXPECT_EQ(t.tank().marker_flag, 0);
    EXPECT_EQ(t.tank().range_estimate, 0u);
    EXPECT_EQ(t.tank().range_timer_a, 0.0f);
    t.tick(0.1f);
    EXPECT_TRUE(t.take_lines().empty());
    const coldet_segment& ray = t.rig.coldet.last_segment;
    const float reach[3] = {ray.end[0] - ray.start[0], ray.end[1] - ray.start[1], ray.end[2] - ray.start[2]};
    EXPECT_NEAR(std::sqrt(reach[0] * reach[0] + reach[1] * reach[1] + reach[2] * reach[2]), t.rig.weatherman.visibility,
                1.0f); // the cursor's ray reaches as far as one sees

    // Nothing under the cursor: the target is cancelled aloud.
    t.rig.coldet.hits = false;
    EXPECT_FALSE(t.rig.cockpit->designate_target());
    EXPECT_EQ(t.rig.tank.vehicle.target, nullptr);
    t.settle();
    strings cancelled = t.take_lines();
    ASSERT_FALSE(cancelled.empty());
    EXPECT_EQ(cancelled.back(), "Target cancelled. #cancel_gun_eng_*");
}

TEST(control_tick, a_move_point_inside_the_play_area)
{
    battle t;
    t.point_at_enemy();
    t.rig.coldet.hit.point[0] = 30.0f;
    t.rig.coldet.hit.point[2] = 40.0f;
    t.rig.cockpit->set_command_options(1, 0, 5, static_cast<u32>(-3));
    EXPECT_TRUE(t.rig.cockpit->designate_point());
    ASSERT_EQ(t.rig.formation.calls.size(), 1u);
    const move_point_block& where = t.rig.formation.calls[0].where;
    EXPECT_FLOAT_EQ(where.point[1], t.rig.landbase.height + 0.5f);
    EXPECT_FLOAT_EQ(where.direction[0], 0.6f);
    EXPECT_FLOAT_EQ(where.direction[2], 0.8f);
    const move_order& order = t.rig.formation.calls[0].order;
    EXPECT_EQ(order.option_a, 5u);
    EXPECT_EQ(order.one, 1u);
    const u8 flags[6] = {0, 0, 1, 1, 1, 1};
    EXPECT_EQ(std::memcmp(order.flags, flags, 6), 0);
    EXPECT_EQ(t.rig.coldet.last_ignored, &t.rig.tank.vehicle);
    t.rig.coldet.hit.point[0] = 100.0f; // the edge is outside
    EXPECT_FALSE(t.rig.cockpit->designate_point());
    EXPECT_EQ(t.rig.formation.calls.size(), 1u);
    EXPECT_FLOAT_EQ(t.rig.cockpit->m_.move_point[0], 100.0f);
}

TEST(control_tick, spotting_radio_and_corrections)
{
    battle t;
    t.rig.target.see(t.rig.tank.loader.get_observer_id(), &t.enemy);
    for (int i = 0; i < 60; ++i)
        t.tick(0.1f);
    EXPECT_EQ(t.take_lines(), strings{"Target, tank, ahead 00. #target_ldr_eng_* tank_ldr_eng_* ahead_ldr_eng_* "
                                      "m00_ldr_eng_*"});

    test::test_unit ally(&t.rig.objman, "ally");
    ally.id = 0x300;
    ally.type.side_id = 1;
    ally.player_bound = 1;
    t.rig.divisions.record(ally.id, "Bell", "Lt", &ally);
    t.rig.cockpit->radio_event(&ally, 2);
    t.settle();
    EXPECT_EQ(t.take_lines(), strings{"Lt Bell: Attack! #attack_acom_eng_*"});
    bool start = false, noise = false;
    for (const auto& made : t.voice_audio.sounds) {
        start |= made.pattern == "radio_start*";
        noise |= made.pattern == "radio_noise*";
    }
    EXPECT_TRUE(start && noise);

    alignas(16) unsigned char shot[256] = {};
    const float value = 1.0f;
    std::memcpy(shot + 112, &value, sizeof value);
    t.rig.tank.vehicle.target = &t.enemy;
    t.rig.cockpit->fire_correction(reinterpret_cast<base::i_object*>(shot), 0, 0);
    t.settle();
    EXPECT_EQ(t.take_lines(), strings{"Over! #over_cmd_eng_*"});
}

TEST(control_tick, devices_follow_the_vehicles_switches)
{
    test::tick_rig t;
    t.enter(3); // the loader, whose third view is the interior light
    const auto device = [&](const char* tag) -> cocpit_device& {
        for (cocpit_device& d : t.tank().devices)
            if (d.tag == tag_word(tag))
                return d;
        throw std::runtime_error(tag);
    };
    t.rig.tank.vehicle.state.switches = 0x80;
    t.tick(0.1f);
    EXPECT_EQ(device("LIG").on, 1);
    EXPECT_EQ(device("ARF").on, 1);
    t.rig.deflocal.allowed = false; // interior lights are not allowed here
    t.tick(0.1f);
    EXPECT_EQ(device("LIG").on, 0);
    t.rig.deflocal.allowed = true;
    t.rig.tank.vehicle.state.switches = 0;
    t.tick(0.1f);
    EXPECT_EQ(device("LIG").on, 0);

    // The gear: a jump of two gears plays its animation at once, one gear waits for the timer.
    t.rig.tank.vehicle.state.gear = 2;
    t.tick(0.1f);
    EXPECT_EQ(t.tank().tick_word, 2u);
    t.rig.tank.vehicle.state.gear = 3;
    t.tick(0.1f);
    EXPECT_EQ(t.tank().tick_word, 2u);
    for (int i = 0; i < 110 && t.tank().tick_word == 2; ++i)
        t.tick(0.1f);
    EXPECT_EQ(t.tank().tick_word, 3u);
}

// Saved games replay the same choices only while the tick draws in the same order.
TEST(control_tick, draws_in_the_order_of_its_steps)
{
    test::tick_rig t;
    t.enter();
    ASSERT_EQ(t.rig.cockpit->vehicles_.size(), 2u);
    cocpit_vehicle& truck = t.rig.cockpit->vehicles_[1];
    t.tank().event_timer = truck.event_timer = 0.05f;
    t.rig.tank.vehicle.state.gear = t.tank().tick_word + 2;
    // Every living vehicle in turn: the start of the event search, then the time to its next
    // event; then the current vehicle's gear timer.
    u32 expected = t.rig.cockpit->m_.random_state;
    float event_timers[2];
    for (float& timer : event_timers) {
        cockpit::advance_random(&expected);
        timer = cockpit::draw(&expected) * 10.0f + 3.0f;
    }
    const float gear_timer = cockpit::draw(&expected) * 7.0f + 3.0f;
    t.tick(0.1f);
    EXPECT_EQ(t.tank().event_timer, event_timers[0]);
    EXPECT_EQ(truck.event_timer, event_timers[1]);
    EXPECT_EQ(t.tank().bind_value, gear_timer);
    EXPECT_EQ(t.rig.cockpit->m_.random_state, expected);
}

TEST(control_tick, operations_without_a_current_vehicle_do_nothing)
{
    battle t;
    t.rig.cockpit->set_current_vehicle(5);
    test::test_unit ally(&t.rig.objman, "ally");
    ally.player_bound = 1;
    t.point_at_enemy();
    alignas(16) unsigned char shot[256] = {};
    cockpit::cocpits& c = *t.rig.cockpit;
    c.start_damage_report(1);
    c.say_distance(1000, "gun", 0, nullptr);
    c.say_direction(4, "gun", 0, 0, nullptr);
    c.say_target_type(&t.enemy, "gun", 0, nullptr);
    c.on_unit_hit(&t.rig.tank.vehicle, &t.enemy, 1, 0);
    c.radio_event(&ally, 2);
    c.radio_target_report(&t.enemy, 0x300);
    c.fire_correction(reinterpret_cast<base::i_object*>(shot), 0, 0);
    EXPECT_FALSE(c.designate_point());
    EXPECT_FALSE(c.designate_target());
    t.tick(0.1f);
    EXPECT_TRUE(t.take_lines().empty());
    EXPECT_FALSE(t.subs->is_busy(subs_channel::all));
    EXPECT_EQ(t.rig.tank.vehicle.target, nullptr);
}

// Everything that the cockpit holds in floats stays a number: its members and every vehicle.
void expect_numbers(const cockpit::cocpits& c, int step)
{
    const cockpit::cockpit_members& m = c.m_;
    const float members[] = {m.mission_time,         m.boundary_timer, m.current_target_fade,
                             m.selected_target_fade, m.marker_timer,   m.move_point_timer};
    for (float x : members)
        ASSERT_TRUE(std::isfinite(x)) << step;
    for (float x : m.move_point)
        ASSERT_TRUE(std::isfinite(x)) << step;
    for (const cocpit_vehicle& v : c.vehicles_) {
        for (float x : v.control_values)
            ASSERT_TRUE(std::isfinite(x)) << step;
        for (float x : v.head_base)
            ASSERT_TRUE(std::isfinite(x)) << step;
        const float timers[] = {v.head_extra,      v.range_timer_a,    v.range_timer_b, v.engine_time,
                                v.odometer,        v.after_hit_delay,  v.event_timer,   v.report_interval,
                                v.after_hit_timer, v.chatter_interval, v.bind_value,    v.crew_value,
                                v.pass_value};
        for (float x : timers)
            ASSERT_TRUE(std::isfinite(x)) << step;
        for (const cocpit_place& p : v.places) {
            ASSERT_TRUE(std::isfinite(p.place_f1) && std::isfinite(p.place_f2)) << step;
            for (float x : p.head)
                ASSERT_TRUE(std::isfinite(x)) << step;
        }
    }
}

struct run_result {
    std::vector<char> state; // saved at the end
    strings lines;           // every subtitle line built
};

// 4000 seeded random operations and ticks on a fresh rig. With swap_half_way the state is saved
// half way and a newly generated cockpit loads it and goes on in place of the first.
run_result long_run(bool swap_half_way)
{
    battle t;
    test::test_unit ally(&t.rig.objman, "ally");
    ally.id = 0x300;
    ally.type.side_id = 1;
    ally.player_bound = 1;
    t.rig.divisions.record(ally.id, "Bell", "Lt", &ally);
    t.rig.target.see(t.rig.tank.driver.get_observer_id(), &t.enemy);
    t.rig.target.see(t.rig.tank.vehicle.get_observer_id(), &ally);
    alignas(16) unsigned char shot[256] = {};
    const float value = 1.0f;
    std::memcpy(shot + 112, &value, sizeof value);
    test::test_unit* crew[5] = {&t.rig.tank.driver, &t.rig.tank.gunner, &t.rig.tank.commander, &t.rig.tank.loader,
                                &t.rig.tank.radioman};
    std::srand(1979); // the after-hit words also draw from the C run-time generator

    run_result out;
    u32 seed = 20261229;
    std::unique_ptr<cockpit::cocpits, void (*)(cockpit::cocpits*)> first{nullptr, nullptr};
    const int steps = 4000;
    for (int step = 0; step < steps; ++step) {
        if (swap_half_way && step == steps / 2) {
            // A new cockpit, generated from the data, takes over the saved state.
            const std::vector<char> state = t.save(t.rig.cockpit);
            auto next = t.rig.make_cockpit();
            t.rig.send(next.get(), "generate");
            EXPECT_EQ(t.load(next.get(), state), 0u);
            EXPECT_EQ(next->m_.current_vehicle, 0);
            EXPECT_EQ(next->m_.random_state, t.rig.cockpit->m_.random_state);
            EXPECT_EQ(t.save(next.get()), state);
            expect_numbers(*next, step);
            first = {t.rig.cockpit, next.get_deleter()};
            t.rig.cockpit = next.release();
        }
        cockpit::cocpits* c = t.rig.cockpit;
        const float u = cockpit::draw(&seed);
        const u32 op = cockpit::draw_mod(&seed, 24);
        switch (op) {
        case 0:
            c->set_crew_place(static_cast<i32>(cockpit::draw_mod(&seed, 6)));
            break;
        case 1:
            c->radio_event(cockpit::draw(&seed) < 0.5f ? &ally : &t.rig.tank.vehicle,
                           static_cast<i32>(cockpit::draw_mod(&seed, 9)) - 1);
            break;
        case 2:
            c->on_unit_hit(&t.rig.tank.vehicle, &t.enemy, u<0.3f, u> 0.7f);
            break;
        case 3:
            c->on_vehicle_hit(t.enemy.position, cockpit::draw_mod(&seed, 5));
            break;
        case 4:
            c->fire_correction(reinterpret_cast<base::i_object*>(shot), 0, cockpit::draw_mod(&seed, 14));
            break;
        case 5:
            t.point_at_enemy();
            t.rig.coldet.hits = u < 0.7f;
            c->designate_target();
            break;
        case 6:
            t.rig.coldet.hit.point[0] = u * 300.0f - 150.0f;
            c->designate_point();
            break;
        case 7:
            c->start_damage_report(u < 0.8f);
            break;
        case 8:
            c->set_gunner_override(u < 0.6f);
            break;
        case 9:
            c->input_range(u * 2.0f - 1.0f, cockpit::draw_mod(&seed, 2));
            break;
        case 10:
            c->input_pitch(u * 200.0f - 100.0f, 0);
            break;
        case 11:
            crew[cockpit::draw_mod(&seed, 5)]->health = u < 0.2f ? 0.0f : 1.0f;
            break;
        case 12:
            t.enemy.conscious = u < 0.5f;
            t.enemy.velocity[0] = u * 20.0f - 10.0f;
            break;
        case 13:
            t.rig.tank.vehicle.position[0] = u * 260.0f - 130.0f;
            break;
        case 14:
            t.rig.tank.vehicle.state.gear = cockpit::draw_mod(&seed, 6);
            break;
        case 15:
            t.rig.tank.commander.type.crew_values[cockpit::draw_mod(&seed, 4)] = u * 3.0f - 1.5f;
            break;
        case 16:
            t.rig.tank.vehicle.health = u < 0.05f ? 0.0f : 1.0f;
            break;
        case 17:
            c->radio_target_report(&t.enemy, 0x300);
            break;
        case 18:
            c->say_direction(cockpit::draw_mod(&seed, 40), nullptr, u < 0.5f, 0, nullptr);
            break;
        case 19:
            c->input_yaw(u * 2.0f - 1.0f, 0);
            break;
        default: {
            const float dt = op == 20 ? 0.0f : u * 0.2f;
            t.tick(dt);
            break;
        }
        }
        if (std::getenv("TICK_TRACE"))
            std::fprintf(stderr, "step %d op %u\n", step, op);
        expect_numbers(*c, step);
        if (::testing::Test::HasFatalFailure())
            return out;
        for (std::string& line : t.take_lines())
            out.lines.push_back(std::move(line));
    }
    out.state = t.save(t.rig.cockpit);
    return out;
}

// The cockpit that loaded the state half way goes on exactly as the one that saved it would have:
// the same lines are heard and the same state is saved at the end.
TEST(control_tick, a_long_random_run_saved_and_loaded_half_way)
{
    const run_result straight = long_run(false);
    ASSERT_FALSE(HasFatalFailure());
    const run_result swapped = long_run(true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(straight.lines.size(), 20u); // the crew spoke throughout
    EXPECT_EQ(swapped.lines, straight.lines);
    EXPECT_TRUE(swapped.state == straight.state);
}

} // namespace
