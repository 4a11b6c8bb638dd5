// The cockpit's control tick, through the real cockpit object on the test tank's world: the real
// render device, camera, fader and mesh manager, the stand-ins of the game's other modules.
//
// The scene: the player's force is 8 test tanks in a row across the play area, each reporting
// 5 m/s, all of one group. Each has the test tank's cockpit, whose dashboard holds 32 instruments
// and 8 lamps on the nodes of its two cockpit meshes; the tick drives the current tank's, so 40
// dashboard items a tick (the other tanks' panels stand still, as the tick leaves them). The current tank's
// crew is linked and seated, the player sits in the gunner's place in the cockpit view, powered,
// with the engine, lights, stabiliser and fire control on and the gunner's override set. 50 enemy
// units stand 300 to 1500 m ahead, in groups of five; every observer (the hull and each crew
// member) sees all of them clearly, and the first is the designated target, which the commander
// estimates the range to. Ticks are 1/60 s long.
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "api/cockpit/messages.h"
#include "api/outside/target.h"
#include "bench/figures.h"
#include "cockpit/instruments/panel.h"
#include "tests/cockpit/object_fixture.h"

namespace bench {

namespace {

constexpr u32 vehicle_count = 8;
constexpr u32 enemy_count = 50;
constexpr u32 enemies_per_group = 5;
constexpr float frame_seconds = 1.0f / 60.0f;
constexpr double budget_ns = 1e9 / 60.0 * 0.01; // 1% of a 60 Hz frame
constexpr u32 warm_up_ticks = 600;              // 10 s: past the first spotting pass and range estimate
constexpr u32 own_side = 1, enemy_side = 2;
constexpr u32 commander_crew_index = 2; // the test tank's crew records: driver, gunner, commander, ...
constexpr i32 cupola_sight = 12;

const char* const work = "control tick of 8 vehicles, 50 units";
const char* const reference = "1% of a 60 Hz frame";

// The rig's tank and seven more, with their crews, and the enemies that they all see.
class tick_scene {
    // Made after the rig and outliving it, since the cockpit points at them.
    std::vector<std::unique_ptr<test::test_tank>> extra_;
    std::vector<std::unique_ptr<test::test_unit>> enemies_;
    std::vector<target_visibility> sightings_;

public:
    test::cockpit_rig rig;

    tick_scene()
    {
        for (u32 k = 1; k < vehicle_count; ++k)
            extra_.push_back(std::make_unique<test::test_tank>(&rig.objman));
        rig.divisions.player_units.clear();
        rig.divisions.group.clear();
        for (u32 k = 0; k < vehicle_count; ++k) {
            test::test_tank& t = k == 0 ? rig.tank : *extra_[k - 1];
            prepare_tank(&t, k);
            rig.divisions.player_units.push_back({{0, 0}, &t.vehicle, test::tank_cockpit_type});
            rig.divisions.group.push_back(&t.vehicle);
        }
        // The commander's cupola is his first sight, so that he can estimate ranges.
        rig.tank.vehicle.add_sight(commander_crew_index, 0, cupola_sight);
        place_enemies();
        rig.tank.vehicle.target = enemies_[0].get();
        rig.statistic.stats.allowed_events = 0x1F0F0003u;

        rig.generate();
        rig.cockpit->set_current_vehicle(0);
        rig.cockpit->set_game_mode(2);
        rig.cockpit->set_gunner_override(1);
    }

    void tick()
    {
        h_mes_ctrl_tick msg(frame_seconds, ctrl_tick_flags::running);
        rig.cockpit->handle_message(&msg);
    }

    // What would make the figure measure less than the scene above; empty when all is in place.
    std::string check() const
    {
        const cocpit_vehicle& v = rig.cockpit->vehicles_.at(0);
        if (rig.cockpit->vehicles_.size() != vehicle_count || rig.cockpit->m_.current_vehicle != 0)
            return "the vehicles were not built";
        if (!rig.cockpit->can_act())
            return "the current crew member cannot act";
        if (v.instruments.size() != rig.cockpit->descs_.at(static_cast<u32>(v.desc_index)).body.instruments.size())
            return "the instruments were not built";
        u32 on_nodes = 0;
        for (const instrument& i : v.instruments)
            on_nodes += i.nodes[0] != -1 || i.lamp_a != -1;
        if (on_nodes != v.instruments.size())
            return std::to_string(v.instruments.size() - on_nodes) + " instruments found no node or lamp";
        // The crew observes every enemy but the designated target, and reports what it sees.
        if (v.observations.size() != enemy_count - 1 || v.spotted_list.size() != enemy_count)
            return std::to_string(v.spotted_list.size()) + " enemies were spotted";
        if (rig.subs.phrases.empty())
            return "the crew said nothing";
        if (v.range_estimate == 0)
            return "the commander estimated no range";
        return "";
    }

    // The instrument step of the tick alone, on the current tank as it stands.
    void turn_instruments()
    {
        cockpit::cocpits& c = *rig.cockpit;
        cocpit_vehicle& v = c.vehicles_.at(0);
        const cockpit::panel_services links{c.gobjects_, c.lights_, c.defglobal_, c.camera_, c.addins_};
        cockpit::update_instruments(&v, c.descs_.at(static_cast<u32>(v.desc_index)).body, rig.tank.vehicle.state,
                                    c.m_.mission_time, links);
    }

    u32 instrument_count() const { return rig.cockpit->vehicles_.at(0).instruments.size(); }
    u32 lamp_count() const { return rig.cockpit->vehicles_.at(0).lamps.size(); }

private:
    // Tank k of the row, 10 m apart across the play area, with its crew linked and seated.
    void prepare_tank(test::test_tank* t, u32 k)
    {
        t->vehicle.id = 0x100000u + 0x100u * k;
        t->vehicle.position[0] = -35.0f + 10.0f * static_cast<float>(k);
        t->vehicle.velocity[2] = 5.0f;
        t->vehicle.type.side_id = own_side;
        if (k > 0) // the rig's own tank has its hull already
            t->vehicle.type.own_mesh =
                static_cast<i32>(rig.gobjects->create_instance("tank_hull", false, nullptr, false));
        unit_state_block& s = t->vehicle.state;
        s.gear = 2;
        s.temperature_a = 330.0f;
        s.temperature_b = 340.0f;
        s.voltage = 24.0f;
        s.heading = 0.4f;
        s.fuel = 310.0f;
        s.switches = 0x01 | 0x02 | 0x40 | 0x80; // fire control, stabiliser, engine, lights
        s.heater_temperature = 290.0f;
        s.power = 1;
        s.lamp_rad = 1;
        u32 member_id = t->vehicle.id;
        for (test::test_unit* m : {&t->driver, &t->gunner, &t->commander, &t->loader, &t->radioman}) {
            m->id = ++member_id;
            m->type.side_id = own_side;
            m->linked = &t->vehicle;
            m->type.crew_values[0] = m->type.crew_values[1] = 0.5f;
            m->type.crew_values[2] = m->type.crew_values[3] = 1.0f;
        }
        t->commander.type.crew_values[1] = 1.0f; // a sharp eye: a range every 4 s or so
        for (unit_crew_record& record : t->vehicle.crew_records)
            record.out_progress = 1.0f;
    }

    void place_enemies()
    {
        static constexpr const char* codes[] = {"TANK", "ATG", "APC", "INF", "CAR"};
        sightings_.resize(enemy_count);
        for (u32 i = 0; i < enemy_count; ++i) {
            auto u = std::make_unique<test::test_unit>(&rig.objman, "enemy");
            u->id = 0x200000u + 0x100u * (i / enemies_per_group) + i % enemies_per_group;
            u->type.side_id = enemy_side;
            u->type.type_code = tag_word(codes[i % std::size(codes)]);
            u->position[0] = -500.0f + 20.0f * static_cast<float>(i);
            u->position[2] = 300.0f + 24.0f * static_cast<float>(i);
            sightings_[i] = {};
            sightings_[i].visibility = 1.5f;
            sightings_[i].target = u.get();
            rig.target.visible.push_back(&sightings_[i]);
            enemies_.push_back(std::move(u));
        }
    }
};

} // namespace

figure measure_control_tick()
{
    std::unique_ptr<tick_scene> scene;
    try {
        scene = std::make_unique<tick_scene>();
    } catch (...) {
        // The render device wants a display; without one the cockpit cannot be built.
        return {work, 0, reference, budget_ns, 1.0, "no render device (run under a display, e.g. xvfb-run)"};
    }
    for (u32 i = 0; i < warm_up_ticks; ++i)
        scene->tick();
    const std::string note = scene->check();
    const double engine = best_ns_per_op([&](u32 n) {
        for (u32 i = 0; i < n; ++i)
            scene->tick();
    });
    const double instruments = best_ns_per_op([&](u32 n) {
        for (u32 i = 0; i < n; ++i)
            scene->turn_instruments();
    });
    char share[64];
    std::snprintf(share, sizeof share, "of which the instruments alone: %.1f ns; ", instruments);
    const std::string detail = share + std::string("8 test tanks, the current one's ") +
                               std::to_string(scene->instrument_count()) + " instruments and " +
                               std::to_string(scene->lamp_count()) +
                               " lamps on mesh nodes, 50 enemies in sight of its hull and crew, 1/60 s ticks";
    return {work, engine, reference, budget_ns, 1.0, note, detail};
}

} // namespace bench
