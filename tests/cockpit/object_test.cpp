// The cockpit object over the test tank: the vehicles that "generate" builds, vehicle switching,
// the five crew places, views, sights and reticles, and a saved state loaded into a new cockpit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numbers>

#include "api/cockpit/messages.h"
#include "api/outside/unit.h"
#include "cockpit/state/stream.h"
#include "cockpit/vehicle/places.h"
#include "tests/cockpit/object_fixture.h"

namespace {

using test::cockpit_rig;

constexpr float pi = std::numbers::pi_v<float>;
constexpr float degree = pi / 180.0f;
constexpr u32 gunner_sight_device = 1; // the second "plc_states" row

class object_test : public testing::Test {
protected:
    // The crew is linked and seated before any "generate", which is left to each test so that it
    // can first change settings, crew or cockpit types.
    void SetUp() override
    {
        rig.link_crew();
        rig.seat_crew();
    }

    // Generated, vehicle 0 current.
    void enter()
    {
        // The order matters: "generate" makes the records from which set_current_vehicle picks
        // one.
        rig.generate();
        rig.cockpit->set_current_vehicle(0);
    }

    // Looks the record up anew at each call, so it stays right after a "generate" or a load. It
    // throws before the first "generate".
    cocpit_vehicle& tank() { return rig.cockpit->vehicles_.at(0); }

    std::vector<char> save(cockpit::cocpits* c)
    {
        std::vector<char> out;
        base::h_mes_save msg(&out);
        c->handle_message(&msg);
        return out;
    }

    cockpit_rig rig;
};

// Runs "generate" four times on one cockpit: for the tank's type, for another type in the same
// slot, for the tank's type again, and once more unchanged. The first run checks what gets built,
// the later ones what is dropped, made anew or kept.
TEST_F(object_test, generate_builds_one_record_per_player_vehicle)
{
    rig.generate();
    cockpit::cocpits& c = *rig.cockpit;
    // The truck has a record too, so vehicle numbers match the list of player units; its
    // desc_index of -1 marks it as having no cockpit.
    ASSERT_EQ(c.get_vehicle_count(), 2u);
    EXPECT_EQ(c.vehicles_[1].unit, &rig.other);
    EXPECT_EQ(c.vehicles_[1].desc_index, -1) << "an empty cockpit type";

    // Seeded by the manager's fourth draw, then drawn twice for the tank's clocks.
    const auto next = [](u32 state) { return state * 1664525u + 1013904223u; };
    // The manager draws 1, 2, 3, 4, so the values tell the order of seeding: spare_seeds[2] took
    // the first draw, spare_seeds[0] the third and the state the fourth. One step from 4 gives 4 *
    // 1664525 + 1013904223 = 1020562323, and a second step gives the state expected here.
    EXPECT_EQ(c.m_.random_state, next(next(4u)));
    EXPECT_EQ(c.m_.spare_seeds[0], 3u);
    EXPECT_EQ(c.m_.spare_seeds[2], 1u);
    // The warning area is the play area widened by 8 on every side: -100 becomes -108 and 50
    // becomes 58. The unit's own area is widened by 10 and ordered differently, with both limits
    // of the first axis before those of the second: -110, 110, -60, 60.
    const float play[4] = {-100, -50, 100, 50}, warning[4] = {-108, -58, 108, 58}, area[4] = {-110, 110, -60, 60};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(c.m_.play_area[i], play[i]);
        EXPECT_FLOAT_EQ(c.m_.warning_area[i], warning[i]);
        EXPECT_FLOAT_EQ(rig.tank.vehicle.area[i], area[i]);
    }

    const cocpit_vehicle& v = tank();
    EXPECT_NE(v.mesh_instances[0], -1);
    EXPECT_NE(v.mesh_instances[1], -1);
    EXPECT_EQ(v.mesh_instances[2], -1);
    // Node ids count within one mesh, so the hull's ids are looked up in the hull and the cab's in
    // the cab, even where both nodes have the same name.
    const u32 hull = static_cast<u32>(v.own_mesh);
    ASSERT_EQ(v.node_links.size(), 2u);
    EXPECT_EQ(v.node_links[0].cockpit_node, static_cast<i32>(rig.node(rig.instance(0), "turret_cab")));
    EXPECT_EQ(v.node_links[0].vehicle_node, static_cast<i32>(rig.node(hull, "turret_cab")));
    EXPECT_EQ(v.node_links[1].vehicle_node, static_cast<i32>(rig.node(hull, "gun")));
    ASSERT_EQ(v.hidden_nodes.size(), 1u);
    EXPECT_EQ(v.hidden_nodes[0].node, static_cast<i32>(rig.node(hull, "hatch_lid")));
    // One bit for each occupied place, bits 0 to 4; an empty seat clears its bit, as the
    // commander's does further down.
    EXPECT_EQ(v.crew_mask, 0x1Fu);
    EXPECT_EQ(v.places[2].periscope_nodes[0], static_cast<i32>(rig.node(rig.instance(0), "peri1")));
    EXPECT_EQ(v.commander_override, 1);
    EXPECT_EQ(v.current_place, 1) << "def_place";

    // Devices of both layers; the gunner's sight with its reticles, the commander's outside sight.
    EXPECT_EQ(v.devices.size(), 8u);
    const cocpit_place& gunner = v.places[1];
    ASSERT_EQ(gunner.sight_lists[0].size(), 1u);
    const cocpit_view& sight = gunner.sight_lists[0][0];
    EXPECT_EQ(sight.sight_id, 11);
    // The device is a row number within the vehicle's devices, not an id of its own.
    EXPECT_EQ(sight.device, static_cast<i32>(gunner_sight_device));
    EXPECT_EQ(sight.node, static_cast<i32>(rig.node(rig.instance(0), "sight_node")));
    EXPECT_EQ(rig.meshbase.loaded.at(static_cast<u32>(sight.reticles[0]) - 1), "gun_retic");
    EXPECT_EQ(rig.meshbase.loaded.at(static_cast<u32>(sight.items[1]) - 1), "gun_step2");
    // The sight has two reticle steps; the unused entry after them holds -1, which later makes
    // step 3 fall back to none.
    EXPECT_EQ(sight.items[2], -1);
    EXPECT_EQ(sight.colour_a, 0xC0102030u);
    ASSERT_EQ(v.places[2].sight_lists[1].size(), 1u);
    EXPECT_EQ(v.places[2].sight_lists[1][0].sight_id, 12);
    EXPECT_EQ(rig.tank.vehicle.sight_data.size(), 2u) << "one sight data call per sight view";
    const cocpit_desc_body& desc = c.descs_.at(static_cast<u32>(v.desc_index)).body;
    // One bit for each kind of view at the place; 0x3 means that bits 0 and 1 are both set.
    EXPECT_EQ(desc.places[1].view_kind_mask, 0x3u);
    EXPECT_EQ(desc.places[2].view_kind_mask, 0x3u) << "a sight in the outside list and the inside view";

    ASSERT_EQ(v.instruments.size(), 32u);
    EXPECT_EQ(v.instruments[0].node_count, 2u) << "the odometer's wheels stop at the missing odo03";
    EXPECT_EQ(v.instruments[1].node_count, 2u);
    ASSERT_EQ(v.addins.size(), 1u);
    EXPECT_EQ(rig.addins.names, std::vector<std::string>{"radio_set"});
    ASSERT_EQ(v.lamps.size(), 8u);
    const light_desc& lamp = rig.lights.lights.at(v.lamps[0].light).record;
    EXPECT_EQ(lamp.kind, light_kinds::point);
    EXPECT_EQ(lamp.colours[0], 0xFF00FF00u);
    EXPECT_FLOAT_EQ(lamp.range, 5.0f);
    const light_desc& interior = rig.lights.lights.at(v.interior_light).record;
    EXPECT_EQ(interior.kind, light_kinds::interior);
    EXPECT_EQ(interior.colours[0], 2u);
    EXPECT_EQ(interior.colours[3], 1u);
    // The engine clock starts at a random point, which is why a half-open range is checked and not
    // a value.
    EXPECT_GE(v.engine_time, 180000.0f);
    EXPECT_LT(v.engine_time, 900000.0f);
    EXPECT_NE(c.m_.selected_target_sprite, -1);

    // A second "generate" in which the tank's slot has the other cockpit type, whose one mesh is the
    // tank's gun mesh: the slot gets that type's mesh, and the tank's meshes are hidden for good.
    // The commander's seat is empty meanwhile, and the type has no binocular reticle: neither keeps
    // what the tank's type gave them.
    const i32 cab = v.mesh_instances[0], gun = v.mesh_instances[1];
    // The old handles are copied now because the next "generate" overwrites them in the record,
    // and the scene has to be asked about them afterwards.
    const i32 cab_entry = v.scene_handles[0], gun_entry = v.scene_handles[1];
    ASSERT_NE(v.binocular_reticle, -1);
    ASSERT_NE(v.places[2].periscope_mesh, -1);
    test::test_unit* const commander = rig.tank.vehicle.crew_members[2];
    // Emptied for the next run alone; the pointer kept above puts the commander back before the
    // tank's type returns.
    rig.tank.vehicle.crew_members[2] = nullptr;
    rig.divisions.player_units[0].cockpit_type = "a_tank";
    rig.generate();
    EXPECT_EQ(c.m_.generate_count, 2u);
    EXPECT_STREQ(c.descs_.at(static_cast<u32>(tank().desc_index)).name.c_str(), "a_tank");
    ASSERT_NE(tank().mesh_instances[0], -1);
    EXPECT_NE(tank().mesh_instances[0], cab);
    EXPECT_NE(rig.node(rig.instance(0), "gun_cab"), none_u32) << "made from the gun mesh";
    // The new type has a single mesh, so the second slot must be cleared along with its scene
    // handle, or it would still point at the tank's gun.
    EXPECT_EQ(tank().mesh_instances[1], -1);
    EXPECT_EQ(tank().scene_handles[1], -1);
    EXPECT_EQ(rig.scene.visible_by_handle.at(cab_entry), 0u);
    EXPECT_EQ(rig.scene.visible_by_handle.at(gun_entry), 0u);
    EXPECT_TRUE(tank().node_links.empty());
    EXPECT_TRUE(tank().addins.empty());
    EXPECT_TRUE(tank().lamps.empty());
    // 4 is 1 << 2, the bit of the commander's place.
    EXPECT_EQ(tank().crew_mask & 4u, 0u);
    EXPECT_EQ(tank().places[2].periscope_mesh, -1);
    EXPECT_EQ(tank().places[2].periscope_nodes[0], -1);
    EXPECT_EQ(tank().binocular_reticle, -1);
    c.set_current_vehicle(0);
    EXPECT_EQ(rig.scene.visible_by_handle.at(tank().scene_handles[0]), 1u);
    EXPECT_EQ(rig.scene.visible_by_handle.at(cab_entry), 0u) << "nothing shows the old meshes again";
    // Switching to the truck leaves no cockpit current while the slot's type changes back.
    c.set_current_vehicle(1);

    // Back to the tank's type: the first record again, on meshes made anew from the tank's names,
    // which a further "generate" keeps.
    rig.tank.vehicle.crew_members[2] = commander;
    rig.divisions.player_units[0].cockpit_type = test::tank_cockpit_type;
    rig.generate();
    // The instances of the first run are not taken up again, although the type and the mesh names
    // are the same.
    EXPECT_NE(tank().mesh_instances[0], cab);
    EXPECT_NE(tank().mesh_instances[1], gun);
    EXPECT_NE(rig.node(rig.instance(0), "turret_cab"), none_u32) << "made from the cab mesh";
    ASSERT_EQ(tank().node_links.size(), 2u);
    EXPECT_EQ(tank().node_links[0].cockpit_node, static_cast<i32>(rig.node(rig.instance(0), "turret_cab")));
    EXPECT_EQ(tank().devices.size(), 8u);
    EXPECT_EQ(tank().places[1].sight_lists[0].size(), 1u);
    EXPECT_EQ(tank().addins.size(), 1u);
    EXPECT_EQ(tank().instruments.size(), 32u);
    // The description is shared by name, so its own device list must also stay at 8 and not grow
    // with each "generate".
    EXPECT_EQ(c.descs_.at(static_cast<u32>(tank().desc_index)).body.devices.size(), 8u);
    // With the type unchanged the instances must survive, and the links must still number two, so
    // a repeated "generate" neither leaks meshes nor appends to the arrays.
    const i32 kept[2] = {tank().mesh_instances[0], tank().mesh_instances[1]};
    rig.generate();
    EXPECT_EQ(tank().mesh_instances[0], kept[0]);
    EXPECT_EQ(tank().mesh_instances[1], kept[1]);
    EXPECT_EQ(tank().node_links.size(), 2u);
}

TEST_F(object_test, settings_and_local_lights_at_generate)
{
    // Both settings have to be in place before "generate", the step at which they take effect
    // here.
    rig.f.rig->env->set("i_cocpits:cocpits", "auto_subs", pack::cell_bool(true));
    rig.deflocal.allowed = false;
    rig.generate();
    // The comparison is of whole lists, so an extra switch, a repeated one or another order fails
    // as well.
    const std::vector<std::pair<u32, i32>> on = {{unit_switches::stabiliser, 1},
                                                 {unit_switches::engine, 1},
                                                 {unit_switches::fire_control, 1},
                                                 {unit_switches::lights, 1}};
    EXPECT_EQ(rig.tank.vehicle.switches, on) << "stabiliser, engine, fire control and lights, in this order";
    EXPECT_EQ(tank().places[3].views[2].device, -1) << "no interior light device without local lights";
    // The view loses its device, but the device's row stays: views refer to devices by row number,
    // and dropping a row would shift the numbers of those after it.
    EXPECT_EQ(tank().devices.size(), 8u) << "the device records stay in step with the description";
}

// No "generate" is sent, so this is the state that a cockpit has from its making.
TEST_F(object_test, the_generator_of_a_new_cockpit)
{
    auto fresh = rig.make_cockpit();
    EXPECT_NEAR(fresh->draw(), 0.97482991f, 1e-7f);
    // The number drawn is the new state taken as a fraction of 2^32: 0xF98E7484 / 4294967296 is
    // about 0.97483.
    EXPECT_EQ(fresh->m_.random_state, 0xF98E7484u);
}

TEST_F(object_test, switching_vehicles_binds_and_unbinds)
{
    rig.generate();
    cockpit::cocpits& c = *rig.cockpit;
    c.set_current_vehicle(0);
    EXPECT_EQ(c.get_change_count(), 1u);
    EXPECT_EQ(c.get_vehicle_unit(), &rig.tank.vehicle);
    EXPECT_EQ(c.get_crew_place(), 1);
    EXPECT_EQ(rig.tank.vehicle.cockpit_index, 0);
    EXPECT_EQ(rig.subs.language, "eng");
    // With the player at the gunner's place, the gunner no longer acts by himself.
    EXPECT_EQ(rig.tank.gunner.crew_auto, 0);
    EXPECT_EQ(rig.scene.visible_by_handle.at(tank().scene_handles[0]), 1u);
    EXPECT_EQ(rig.defglobal.registered.count(tank().interior_light), 1u);
    const hidden_node& lid = tank().hidden_nodes[0];
    const u32 hull = static_cast<u32>(tank().own_mesh);
    // Element 15 of the node's base matrix tells whether it is hidden: 0 while the player sits
    // inside, 1 again once the vehicle is left.
    EXPECT_EQ(rig.gobjects->get_base_matrix(hull, static_cast<u32>(lid.node))[15], 0.0f) << "hidden inside";

    c.set_current_vehicle(0);
    EXPECT_EQ(c.get_change_count(), 1u) << "the current vehicle again";

    c.set_current_vehicle(1); // no cockpit
    // The truck has a record but no cockpit, so the current vehicle becomes -1. The switch still
    // counts as a change, and everything bound to the tank has to be undone.
    EXPECT_EQ(c.m_.current_vehicle, -1);
    EXPECT_EQ(c.get_change_count(), 2u);
    EXPECT_EQ(rig.tank.vehicle.cockpit_index, -1);
    EXPECT_EQ(rig.tank.vehicle.range_input, -1.0f);
    EXPECT_EQ(rig.scene.visible_by_handle.at(tank().scene_handles[0]), 0u);
    EXPECT_EQ(rig.gobjects->get_base_matrix(hull, static_cast<u32>(lid.node))[15], 1.0f) << "restored";
    ASSERT_FALSE(rig.subs.cleared.empty());
    EXPECT_EQ(rig.subs.cleared.back(), 4u);

    // Without a current vehicle every operation is neutral.
    c.set_current_vehicle(9);
    // A number past the vehicles is taken as "no vehicle" and raises the count once more, although
    // none was current before.
    EXPECT_EQ(c.get_change_count(), 3u);
    float magnification = 0.0f;
    // 1.0471976 is pi / 3, a field of view of 60 degrees, given with a magnification of 1.
    EXPECT_FLOAT_EQ(c.get_fov(&magnification), 1.0471976f);
    EXPECT_EQ(magnification, 1.0f);
    // These calls have nothing to check but that they return: each must cope with there being no
    // record, and the hit also with a null point.
    c.set_crew_place(2);
    c.next_view();
    c.set_head_look(std::array<float, 2>{1, 1}.data(), 0);
    c.on_vehicle_hit(nullptr, 0);
    EXPECT_EQ(c.get_crew_id(5), -1);
    EXPECT_STREQ(c.get_speaker(-1), "");
    EXPECT_EQ(c.get_view_device(5), nullptr);
    EXPECT_TRUE(c.is_in_spotted_list(&rig.tank.vehicle));
}

TEST_F(object_test, five_crew_places)
{
    enter();
    cockpit::cocpits& c = *rig.cockpit;
    c.set_help(1);
    const char* const speakers[] = {"drv", "gun", "cmd", "ldr", "rad"};
    // The tank starts at place 1 and the loop at 0, so every step is a real change and raises the
    // count by exactly one.
    for (i32 place = 0; place < 5; ++place) {
        const u32 changes = c.get_change_count();
        c.set_crew_place(place);
        EXPECT_EQ(c.get_crew_place(), place);
        EXPECT_STREQ(c.get_speaker(-1), speakers[place]);
        EXPECT_EQ(c.get_crew_member(), tank().crew[place]);
        EXPECT_EQ(c.get_change_count(), changes + 1);
    }
    c.set_crew_place(7);
    EXPECT_EQ(c.get_crew_place(), 4) << "no such place";

    rig.helper.topics.clear();
    c.set_crew_place(2);
    // The old topics are cleared first; then come the general one, the one for the crew role, the
    // one for the vehicle and the one for both together.
    EXPECT_EQ(rig.helper.topics, (std::vector<std::string>{"(clear)", "hullwork", "tnk_cmd", "tank1", "tank1_cmd"}));

    // The commander climbs out and back in.
    unit_crew_record& hatch = rig.tank.vehicle.crew_records[2];
    hatch.moving_out = 1;
    hatch.out_progress = 0.19f;
    EXPECT_FALSE(c.is_crew_out());
    hatch.out_progress = 0.2f;
    EXPECT_TRUE(c.is_crew_out());
    hatch.moving_out = 0;
    hatch.out_progress = 0.79f;
    EXPECT_TRUE(c.is_crew_out()) << "in only late";
    hatch.out_progress = 0.8f;
    EXPECT_FALSE(c.is_crew_out());

    // An unconscious crew member cannot speak; a dead one is no longer reported.
    rig.tank.loader.health = 0.0f;
    EXPECT_STREQ(c.get_speaker(3), "");
    c.set_current_vehicle(1);
    c.set_current_vehicle(0);
    // 0x17 is 0x1F without 0x08, the bit of place 3, the loader. The check follows a switch away
    // and back, so that the tank is bound again with the loader dead.
    EXPECT_EQ(c.get_report_crew_mask(), 0x17u);
}

// A load into a game that played on: its animation sounds end, those of the loaded game stay.
TEST_F(object_test, a_load_stops_the_animation_sounds_that_it_replaces)
{
    enter();
    cockpit::cocpits& c = *rig.cockpit;
    // Saved before any animation ran, so this state holds no sound; the second save below holds
    // one.
    const std::vector<char> quiet = save(&c);
    const float no_point[4] = {};
    ASSERT_TRUE(c.play_anim("hatch_close", -1, 0, no_point));
    h_mes_ctrl_tick tick(0.1f, ctrl_tick_flags::running);
    // The sound is looked for after a tick, so the animation has had a step in which to start it.
    c.handle_message(&tick);
    ASSERT_EQ(tank().anim_sounds.size(), 1u);
    const i32 clunk = tank().anim_sounds[0].sound;
    ASSERT_TRUE(rig.audioman.is_playing(clunk));
    const std::vector<char> sounding = save(&c);

    // The sound module, which loads first, has restored the saved sound under its number.
    rig.audioman.events.clear();
    // The running sound and the saved one have the same number, so the load must neither stop it
    // nor start it again: no events at all.
    ASSERT_EQ(rig.load(&c, sounding), 0u);
    EXPECT_TRUE(rig.audioman.events.empty());
    EXPECT_TRUE(rig.audioman.is_playing(clunk));

    ASSERT_EQ(rig.load(&c, quiet), 0u);
    EXPECT_FALSE(rig.audioman.is_playing(clunk));
    // The sound is not part of the quiet state, so it is stopped, and exactly once.
    EXPECT_EQ(rig.audioman.events, std::vector<std::string>{"stop " + std::to_string(clunk)});
}

// The help shows the topics of where the player sits now: after a load, after a vehicle switch.
TEST_F(object_test, help_follows_a_load_and_a_vehicle_switch)
{
    enter();
    cockpit::cocpits& c = *rig.cockpit;
    c.set_help(1);
    // Taken at place 1, where the tank starts; moving to the commander afterwards makes the load a
    // real change of place.
    const std::vector<char> at_the_gunners_place = save(&c);
    c.set_crew_place(2);
    const std::vector<std::string> gunner_topics{"(clear)", "hullwork", "tnk_gun", "tank1", "tank1_gun"};

    rig.helper.topics.clear();
    ASSERT_EQ(rig.load(&c, at_the_gunners_place), 0u);
    EXPECT_EQ(rig.helper.topics, gunner_topics);

    rig.helper.topics.clear();
    c.set_current_vehicle(1); // no cockpit
    // Without a cockpit the old topics go and no new ones come.
    EXPECT_EQ(rig.helper.topics, std::vector<std::string>{"(clear)"});
    rig.helper.topics.clear();
    c.set_current_vehicle(0);
    EXPECT_EQ(rig.helper.topics, gunner_topics);
}

// Works on a vehicle record of its own, so the crew can be thinned out step by step without
// touching the rig's tank.
TEST_F(object_test, a_free_seat_prefers_the_commander)
{
    cocpit_vehicle v;
    test::test_unit units[5] = {
        {&rig.objman, "a"}, {&rig.objman, "b"}, {&rig.objman, "c"}, {&rig.objman, "d"}, {&rig.objman, "e"}};
    for (u32 p = 0; p < 5; ++p) {
        // The units are linked to the tank so that they count as being in their vehicle.
        units[p].linked = &rig.tank.vehicle;
        v.crew[p] = &units[p];
    }
    EXPECT_EQ(cockpit::find_free_place(v), 2);
    units[2].health = 0.0f;
    // With the commander dead the choice falls on the gunner, place 1, ahead of the driver, loader
    // and radioman, who are all still alive.
    EXPECT_EQ(cockpit::find_free_place(v), 1);
    v.crew[1] = v.crew[0] = v.crew[3] = v.crew[4] = nullptr;
    // The dead commander is still in his seat here, and that is enough for the fallback; the null
    // seat below is not.
    EXPECT_EQ(cockpit::find_free_place(v), 2) << "nobody else: the commander after all";
    v.current_place = 2;
    v.crew[2] = nullptr;
    // No seat is occupied any more, so there is no place to offer, not even the current one.
    EXPECT_EQ(cockpit::find_free_place(v), -1);
}

TEST_F(object_test, looking_through_the_gunners_sight)
{
    enter();
    cockpit::cocpits& c = *rig.cockpit;
    c.set_crew_place(1);
    c.set_optics_on(1);
    EXPECT_TRUE(c.is_optics_on());
    // Two ids are in play: the view's sight id, 11, comes from the sight itself, while the device
    // behind it has the sight id 5.
    EXPECT_EQ(c.get_view_sight_id(), 11);
    EXPECT_EQ(c.get_current_device(), gunner_sight_device);
    EXPECT_EQ(c.get_device_sight_id(), 5);
    EXPECT_FLOAT_EQ(c.get_device_param(), 90.0f * degree);

    float magnification = 0.0f;
    EXPECT_FLOAT_EQ(c.get_fov(&magnification), 0.3f);
    EXPECT_FLOAT_EQ(magnification, 2.0f);
    EXPECT_TRUE(c.has_variable_zoom());
    c.change_zoom(1.0f);
    // The magnification from get_fov is the sight's base of 2 times this zoom factor: 2 * 2.5 = 5.
    EXPECT_FLOAT_EQ(c.get_magnification(), 2.5f);
    c.get_fov(&magnification);
    EXPECT_FLOAT_EQ(magnification, 5.0f);
    c.change_zoom(10.0f);
    // The factor tops out at 4, so the 2.5 before was half way between 1 and 4.
    EXPECT_FLOAT_EQ(c.get_magnification(), 4.0f) << "zoom at most 1";

    u32 colour = 0, second = 0;
    // Starts at 9 so that the 0 expected below must have been written by the call.
    u8 lit = 9;
    // The fade is stored under the sight id 11, the id of the view now looked through.
    rig.sightman.fades[11] = 0.5f;
    c.get_reticle_colors(&colour, &second, &lit);
    EXPECT_EQ(colour, 0xC0102030u);
    EXPECT_EQ(second, 0xBF303840u) << "half way to the dark grey";
    EXPECT_EQ(lit, 0);
    EXPECT_TRUE(c.has_illumination());
    EXPECT_TRUE(c.has_lit_reticle());
    c.set_illumination(1);
    EXPECT_TRUE(c.is_illumination_on());
    c.get_reticle_colors(&colour, &second, &lit);
    // Lighting the reticle replaces its colour as a whole, alpha included, and does not just
    // brighten it.
    EXPECT_EQ(colour, 0xFFFF2000u);
    EXPECT_EQ(lit, 1);
    c.set_alt_reticle(1);
    EXPECT_TRUE(c.is_alt_reticle_on());
    EXPECT_EQ(c.sight().view->colour_b, 0x80A0B0C0u);

    c.set_reticle_step(2);
    EXPECT_EQ(c.get_view_item(), 2u);
    // Steps count from 1 while the entries count from 0, so step 2 reads entry 4 + 1 of the view's
    // record.
    EXPECT_EQ(c.get_view_mesh(), c.get_view_record()[4 + 1]);
    c.set_reticle_step(3);
    // The sight's third entry is -1, so step 3 selects item 0, which has no mesh.
    EXPECT_EQ(c.get_view_item(), 0u) << "past the sight's steps";
    EXPECT_EQ(c.get_view_mesh(), -1);

    c.turn_sight_element(100.0f);
    // A turn of 100 ends at the limit of 0.1, so a large input cannot carry the element past its
    // range.
    EXPECT_FLOAT_EQ(c.get_view_param(), 0.1f);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Emptied first because "generate" already passed on the data of both sights; the single entry
    // then belongs to this call.
    rig.tank.vehicle.sight_data.clear();
    c.apply_sight_value(identity);
    ASSERT_EQ(rig.tank.vehicle.sight_data.size(), 1u);
    EXPECT_EQ(rig.tank.vehicle.sight_data[0], (std::pair<u32, i32>{1, 5}));

    // Stepping a list of one sight keeps it.
    c.next_view();
    c.prev_view();
    EXPECT_EQ(c.get_view_sight_id(), 11);
}

TEST_F(object_test, head_look_views_and_control_sets)
{
    enter();
    cockpit::cocpits& c = *rig.cockpit;
    c.set_crew_place(1);
    c.set_optics_on(1);
    cocpit_place& gunner = tank().places[1];

    // Yaw within +-30 degrees and the ellipse.
    const float far_right[2] = {1.0f, 0.0f};
    c.set_head_look(far_right, 0);
    // An input of 1 stands for the full limit, not for an angle: 1.0 gives the whole 30 degrees of
    // yaw.
    EXPECT_NEAR(gunner.head[0], 30.0f * degree, 1e-5f);
    const float corner[2] = {1.0f, 1.0f};
    c.set_head_look(corner, 0);
    // The ellipse reaches past the limits by 1 / 0.9. Looking 30 degrees to the side alone gives
    // 0.9, which is inside. The corner of 30 and 20 degrees would give sqrt(0.81 + 0.81), about
    // 1.27, so the look is drawn back until the sum is 1.
    const float a = gunner.head[0] / (30.0f * degree) * 0.9f, b = gunner.head[1] * 0.9f / (20.0f * degree);
    EXPECT_NEAR(std::sqrt(a * a + b * b), 1.0f, 1e-5f) << "on the ellipse";
    c.update_eye_matrix();
    // A division by zero or a root of a negative number would show up here as a value that is not
    // finite.
    for (float value : gunner.views[gunner.view_slot].matrix)
        EXPECT_TRUE(std::isfinite(value));
    // Unlinking takes the gunner away from the sight without emptying his seat. The link is
    // restored at once, since the checks that follow need him there.
    rig.tank.gunner.linked = nullptr;
    c.set_head_look(corner, 0);
    EXPECT_EQ(gunner.head[0], 0.0f) << "nobody at the sight";
    rig.tank.gunner.linked = &rig.tank.vehicle;

    c.enter_view(1);
    EXPECT_EQ(rig.redef.active.count("sight_set"), 1u);
    EXPECT_EQ(rig.redef.active.count("aim"), 1u);
    // Entering the view must switch on both control sets, and leaving it both off again, or keys
    // would stay redefined outside the sight.
    c.enter_view(0);
    EXPECT_TRUE(rig.redef.active.empty());

    c.set_aim_mode(2);
    EXPECT_EQ(c.get_aim_mode(), 1u) << "the sight does not allow mode 2";
    // The unit is told the mode actually taken, 1, and not the 2 that was asked for.
    EXPECT_EQ(rig.tank.vehicle.switches.back(), (std::pair<u32, i32>{unit_switches::aim_mode, 1}));

    // The optic of the outside slot: selecting it turns the optics off.
    c.select_view(1, 0);
    EXPECT_EQ(c.get_view_index(), 1u);
    EXPECT_FALSE(c.is_optics_on());
    EXPECT_EQ(c.get_view_device(5)->type, device_types::optic);
    c.select_view(4, 0);
    // Selecting an empty slot is ignored, so the view of slot 1 stays.
    EXPECT_EQ(c.get_view_index(), 1u) << "no view in slot 4";

    c.input_range(0.5f, 1);
    EXPECT_FLOAT_EQ(c.get_range_setting(), 200.0f) << "within rf_lims";

    const float behind[4] = {0, 0, -1, 0};
    // Straight behind is half a turn, and it must come out as +pi, not -pi.
    EXPECT_NEAR(c.get_bearing(behind), pi, 1e-5f);
}

TEST_F(object_test, hits_on_the_vehicle_and_its_crew)
{
    enter();
    cockpit::cocpits& c = *rig.cockpit;
    c.set_crew_place(1);
    c.set_optics_on(1);
    const float point[4] = {1, 2, 3, 0};

    // Kept to show whether a hit drew from the generator. A hit of an unknown kind must leave it
    // alone, or it would alter everything random that follows.
    const u32 state = c.m_.random_state;
    c.on_vehicle_hit(point, 4);
    EXPECT_EQ(tank().after_hit_timer, 0.0f) << "no such kind";
    EXPECT_EQ(c.m_.random_state, state);
    c.on_vehicle_hit(point, 0);
    EXPECT_EQ(tank().after_hit_timer, 60.0f);
    EXPECT_EQ(tank().after_hit_delay, 1.0f);
    EXPECT_NE(c.m_.random_state, state) << "one draw for each living crew member";
    // The mask may be any choice among the crew, so the check is just that no bit lies outside
    // crew_mask.
    EXPECT_EQ(tank().after_hit_mask & ~tank().crew_mask, 0u);

    c.on_crew_hit(&rig.tank.driver);
    EXPECT_EQ(tank().after_hit_timer, 360.0f);
    EXPECT_TRUE(c.is_optics_on()) << "not the player's place";
    c.on_crew_hit(&rig.tank.gunner);
    EXPECT_FALSE(c.is_optics_on()) << "the player's own crew member was hit";
    c.on_crew_hit(&rig.other);
    // The truck is not one of the tank's crew, so nothing happens. The timer also shows that hits
    // on crew members do not add up: it reads 360 after the driver's and still 360 after the
    // gunner's.
    EXPECT_EQ(tank().after_hit_timer, 360.0f);
}

TEST_F(object_test, inputs_step_at_once_or_set_rates)
{
    enter();
    cockpit::cocpits& c = *rig.cockpit;
    c.set_crew_place(1);
    // Points into the tank's record and is read after each call, so nothing in between may rebuild
    // the vehicles.
    const float* cv = tank().control_values;

    c.input_pitch(0.5f, 0);
    // The last argument chooses the meaning: 0 sets a rate, held in cv[0], and 1 makes a step at
    // once, held in cv[1].
    EXPECT_EQ(cv[0], 0.5f) << "the pitch rate";
    c.input_pitch(1e5f, 1);
    EXPECT_EQ(cv[1], 1.0f) << "a step, within -1..1";
    EXPECT_EQ(cv[0], 0.0f) << "a step stops the rate";
    c.input_yaw(1000.0f, 1);
    EXPECT_GE(cv[5], -pi);
    EXPECT_LT(cv[5], pi);
    // 1000 * 0.2617994 * 0.02 is about 5.236, which lies past pi; less 2 * pi it becomes about
    // -1.047. The range is half open, so -pi itself may occur and pi may not.
    EXPECT_NEAR(cv[5], 1000.0f * 0.2617994f * 0.02f - 2.0f * pi, 1e-4f) << "wrapped once";

    c.set_optics_on(1);
    c.input_pitch(-1e5f, 1);
    // A step of -1e5 would have moved the value to -1, so the 1 left from before shows that it was
    // ignored.
    EXPECT_EQ(cv[1], 1.0f) << "no steps while looking through the optics";
    c.input_aim(1.0f, 0);
    EXPECT_EQ(cv[10], 0.0f) << "fcs_dlims has no factor";
    c.set_gunner_override(1);
    EXPECT_TRUE(c.get_gunner_override());
    c.input_third_axis(2.0f);
    // The input is multiplied by its factor: 2 * 2 = 4, so this value is not held within -1..1 as
    // the pitch step is.
    EXPECT_EQ(cv[12], 4.0f) << "fcs_selims third value 2";
    c.reset_aim();
    EXPECT_EQ(cv[12], 0.0f);
}

TEST_F(object_test, a_vehicle_whose_unit_is_gone_does_not_come_back_current)
{
    enter();
    // A plain vector, because the unit id in it is overwritten before it is loaded.
    std::vector<char> saved = save(rig.cockpit);
    // The tank's unit id follows its head values and its scene and mesh ids: 52 bytes into its record.
    const std::size_t unit_id = 217 + 52;
    u32 id = 0;
    std::memcpy(&id, &saved[unit_id], sizeof id);
    // Guards the offset: if the layout of the record changes, the test stops here instead of
    // zeroing some other field.
    ASSERT_EQ(id, rig.tank.vehicle.creation_index());
    // Creation indexes start at 1, so an id of 0 finds no object.
    std::memset(&saved[unit_id], 0, sizeof id);

    auto loaded = rig.make_cockpit();
    rig.send(loaded.get(), "generate");
    base::h_state_buf in{saved};
    base::h_mes_load load(&in);
    loaded->handle_message(&load);
    EXPECT_EQ(loaded->m_.current_vehicle, -1);
    EXPECT_EQ(loaded->get_vehicle_unit(), nullptr);
    loaded->set_current_vehicle(0);
    // The record is there, but without its unit it cannot be made current even on request.
    EXPECT_EQ(loaded->m_.current_vehicle, -1) << "nothing to bind";
    loaded->set_crew_place(1);
    EXPECT_EQ(loaded->get_crew_place(), -1);
}

// Mesh indexes past the four cockpit meshes mean none: a state that holds them is a sound one.
TEST_F(object_test, meshes_past_the_cockpit_meshes_load_as_none_without_errors)
{
    enter();
    const cocpit_vehicle& v = tank();
    // The cockpit meshes have the indexes 0 to 3, so 4 is the first past them.
    ASSERT_EQ(v.places[places::driver].periscope_mesh, 4) << "the driver's \"pmesh\"";
    ASSERT_EQ(v.places[places::loader].views[2].mesh_index, 4) << "the lights' switch";
    const std::vector<char> saved = save(rig.cockpit);

    auto loaded = rig.make_cockpit();
    rig.send(loaded.get(), "generate");
    EXPECT_EQ(rig.load(loaded.get(), saved), 0u);
    // The bytes are the same again, so the load keeps the index 4 as it is and does not write -1
    // in its place.
    EXPECT_EQ(save(loaded.get()), saved);
}

// A damaged save whose node ids lie past their meshes' nodes (the bits of 1.0f, as a cut save
// left one): each loads as none with one error, and the cockpit ticks and draws on, as after F9.
TEST_F(object_test, node_ids_past_their_meshes_load_as_none)
{
    enter();
    cockpit::cocpits& c = *rig.cockpit;
    c.set_game_mode(2);
    const std::vector<char> good = save(&c);
    // As an integer this is 1065353216, far past the nodes of the meshes here, and positive, so a
    // check for negative ids alone would let it through.
    constexpr i32 one_as_bits = 0x3F800000;
    // Finds the first instrument that has a node. If there is none, needle ends at the size, the
    // case below returns null and the assertion reports it.
    u32 needle = 0;
    while (needle < tank().instruments.size() && tank().instruments[needle].nodes[0] < 0)
        ++needle;
    // Each case gives the address of its field in whatever vehicle it is handed, so the same
    // function damages the first cockpit and checks the loaded one.
    const struct {
        const char* what;
        std::function<i32*(cocpit_vehicle& v)> node;
    } cases[] = {
        {"the hull's hatch lid, hidden inside",
         [](cocpit_vehicle& v) -> i32* { return v.hidden_nodes.empty() ? nullptr : &v.hidden_nodes[0].node; }},
        {"a cockpit node tied to the turret",
         [](cocpit_vehicle& v) -> i32* { return v.node_links.empty() ? nullptr : &v.node_links[0].cockpit_node; }},
        {"an instrument's first node",
         [needle](cocpit_vehicle& v) -> i32* {
             return needle < v.instruments.size() ? &v.instruments[needle].nodes[0] : nullptr;
         }},
    };
    for (const auto& damage : cases) {
        // The good state is loaded first so that the damage of the case before is gone and errors
        // do not pile up.
        ASSERT_EQ(rig.load(&c, good), 0u);
        i32* node = damage.node(tank());
        // The field has to hold a real node before it is damaged; otherwise the -1 found after the
        // load would prove nothing.
        ASSERT_TRUE(node && *node >= 0) << damage.what;
        *node = one_as_bits;
        const std::vector<char> damaged = save(&c);

        auto loaded = rig.make_cockpit();
        rig.send(loaded.get(), "generate");
        EXPECT_EQ(rig.load(loaded.get(), damaged), 1u) << damage.what;
        EXPECT_EQ(*damage.node(loaded->vehicles_.at(0)), -1) << damage.what;
        // Each tick is followed by the three render passes, so the node is used in both ways; an
        // id taken over unchecked would index past the mesh here.
        for (int i = 0; i < 3; ++i) {
            h_mes_ctrl_tick tick(0.1f, ctrl_tick_flags::running);
            loaded->handle_message(&tick);
            for (const char* pass : {"render_z", "render_l", "render_c"})
                rig.send(loaded.get(), pass);
        }
        EXPECT_EQ(loaded->m_.current_vehicle, 0) << damage.what;
    }
}

// The whole tank: every place entered, the gunner's sight looked through, a hatch animated and the
// instruments read off; then its state, saved, loads into a new cockpit that goes on the same way.
TEST_F(object_test, a_saved_state_loads_into_a_new_cockpit)
{
    auto empty = rig.make_cockpit();
    // No "generate" was sent, so this is the fixed block alone. The same 217 bytes open every
    // state whose size or offsets are worked out in these tests.
    EXPECT_EQ(save(empty.get()).size(), 217u);

    enter();
    cockpit::cocpits& c = *rig.cockpit;
    for (i32 place = 0; place < 5; ++place) {
        c.set_crew_place(place);
        ASSERT_EQ(c.get_crew_place(), place);
    }
    c.set_crew_place(1);
    c.set_optics_on(1);
    c.change_zoom(1.0f);
    c.set_reticle_step(1);
    c.set_game_mode(2);
    const float no_point[4] = {};
    // Takes the cockpit as an argument because the same steps are later run on both of them.
    const auto tick = [](cockpit::cocpits* k, float seconds) {
        h_mes_ctrl_tick msg(seconds, ctrl_tick_flags::running);
        k->handle_message(&msg);
    };
    // The hatch closes for one tick, and then opens.
    EXPECT_TRUE(c.play_anim("hatch_close", -1, 0, no_point));
    tick(&c, 0.1f);
    EXPECT_TRUE(c.play_anim("hatch_open", -1, 0, no_point));
    tick(&c, 0.25f);

    // The odometer's first wheel turned off its rest pose, and the hatch moved.
    const u32 cab = rig.instance(0);
    const float* wheel = rig.gobjects->get_user_matrix(cab, rig.node(cab, "odo01"));
    ASSERT_NE(wheel, nullptr);
    // These four elements are the upper left of the matrix; all four at their identity values
    // would mean an unturned wheel.
    EXPECT_FALSE(wheel[0] == 1.0f && wheel[1] == 0.0f && wheel[4] == 0.0f && wheel[5] == 1.0f);
    const float* hatch = rig.gobjects->get_user_matrix(cab, rig.node(cab, "hatch"));
    ASSERT_NE(hatch, nullptr);
    EXPECT_NEAR(hatch[13], 0.1f, 2e-3f) << "half way up to 0.2";
    const std::vector<char> saved = save(&c);

    // The stream: the block, the empty vehicle and the tank with the bytes of its arrays.
    const cocpit_vehicle& v = tank();
    // Each animation state takes 28 fixed bytes and 16 for each instance, so one with a single
    // instance takes 44.
    u32 anim_bytes = 0;
    for (const anim_state& s : v.anim_states)
        anim_bytes += 16 + 4 + 8 + 16 * s.instances.size();
    const u32 views = v.places[1].sight_lists[0].size() + v.places[2].sight_lists[1].size();
    // As "generate" built the tank, 2 links take 32 bytes, 1 hidden node 80, 2 views 320, 32
    // instruments 1408, 1 add-in 24, 8 devices 1280 and 8 lamps 96: 3240 on top of 5196, so 8436
    // before conditions, animations and sounds.
    const u32 tank_bytes = 5196 + 16 * v.node_links.size() + 80 * v.hidden_nodes.size() + 160 * views +
                           44 * v.instruments.size() + 24 * v.addins.size() + 160 * v.devices.size() +
                           8 * v.anim_conditions.size() + anim_bytes + 12 * v.lamps.size() + 48 * v.anim_sounds.size();
    // The truck adds the fixed 5196 bytes although it has no cockpit, as its arrays are empty.
    EXPECT_EQ(saved.size(), 217u + 5196u + tank_bytes);

    // The sound module of a new run numbers its sounds afresh, as the first cockpit's did.
    rig.audioman.sounds.clear();
    auto loaded = rig.make_cockpit();
    rig.send(loaded.get(), "generate");
    base::h_state_buf in{saved};
    base::h_mes_load load(&in);
    loaded->handle_message(&load);
    EXPECT_EQ(in.errors, 0u);
    // Every byte must be used up; an array read with a wrong count or size would leave the
    // position elsewhere.
    EXPECT_EQ(in.position, saved.size());
    EXPECT_EQ(save(loaded.get()), saved) << "the same state";

    // ... and the same behaviour, tick by tick.
    EXPECT_EQ(loaded->get_vehicle_unit(), &rig.tank.vehicle);
    std::vector<char> after[2];
    cockpit::cocpits* const both[2] = {&c, loaded.get()};
    for (u32 k = 0; k < 2; ++k) {
        cockpit::cocpits* o = both[k];
        // Seeded alike for both, so draws from the C library's generator cannot make the runs
        // differ.
        std::srand(7);
        EXPECT_EQ(o->get_view_sight_id(), 11);
        EXPECT_FLOAT_EQ(o->get_magnification(), 2.5f);
        // Leaving the sight and coming back tests that the loaded record can be rebound, not
        // merely read.
        o->set_crew_place(2);
        EXPECT_STREQ(o->get_speaker(-1), "cmd");
        o->set_crew_place(1);
        o->change_zoom(-1.0f);
        tick(o, 0.5f);
        tick(o, 0.5f);
        after[k] = save(o);
    }
    // Comparing whole states covers every saved field, including the random state, which would
    // differ if one cockpit had drawn more often than the other.
    EXPECT_EQ(after[0], after[1]);
}

} // namespace
