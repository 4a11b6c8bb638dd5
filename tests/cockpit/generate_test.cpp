// What "generate" hands to the game's other modules while it sets up the test tank, and the
// stream of a generated cockpit read back by another.
#include <gtest/gtest.h>

#include <algorithm>

#include "api/outside/unit.h"
#include "tests/cockpit/object_fixture.h"

namespace {

using test::cockpit_rig;

constexpr float no_point[4] = {};

class generate_test : public testing::Test {
protected:
    cocpit_vehicle& tank() { return rig.cockpit->vehicles_.at(0); }

    // Whether light is the interior light or a lamp light of the tank's record.
    bool tank_light(i32 light)
    {
        return light == tank().interior_light ||
               std::any_of(tank().lamps.begin(), tank().lamps.end(), [&](const lamp& l) { return l.light == light; });
    }

    cockpit_rig rig;
};

// A new light description starts with -1.0 after the range; only an own light puts its value there.
TEST_F(generate_test, lights_are_made_from_a_new_light_description)
{
    rig.generate();
    ASSERT_FALSE(tank().lamps.empty());
    const light_desc& lamp = rig.lights.lights.at(tank().lamps[0].light).record;
    EXPECT_EQ(lamp.kind, light_kinds::point);
    EXPECT_FLOAT_EQ(lamp.value_176, 0.5f) << "the third parameter of the lamp row";
    const light_desc& interior = rig.lights.lights.at(tank().interior_light).record;
    EXPECT_EQ(interior.kind, light_kinds::interior);
    EXPECT_EQ(interior.value_176, -1.0f);
    EXPECT_EQ(interior.reserved_180, 1.0f);
    EXPECT_EQ(interior.reserved_192, -1.0f);
}

// A cockpit whose animation states have room for more (as after a "generate" that made fewer) saves
// that room; a new cockpit that loads the state saves it back unchanged.
TEST_F(generate_test, a_loaded_state_saves_back_the_animation_states_room)
{
    rig.generate();
    rig.cockpit->set_current_vehicle(0);
    ASSERT_FALSE(tank().anim_states.empty());
    tank().anim_states.reserve(tank().anim_states.size() + 3);
    const std::vector<char> saved = cockpit_rig::save(rig.cockpit);

    auto loaded = rig.make_cockpit();
    rig.send(loaded.get(), "generate");
    EXPECT_EQ(cockpit_rig::load(loaded.get(), saved), 0u);
    EXPECT_EQ(cockpit_rig::save(loaded.get()), saved);
}

// A damaged saved game can name any mesh instance in a record; a later "generate" that keeps the
// record's meshes (the same names) asks the mesh manager about that id, which answers as for a
// mesh without nodes.
TEST_F(generate_test, a_second_generate_over_a_damaged_mesh_instance_finds_no_nodes_in_it)
{
    rig.generate();
    std::vector<char> saved = cockpit_rig::save(rig.cockpit);
    {
        auto damaged = rig.make_cockpit();
        rig.send(damaged.get(), "generate");
        cockpit_rig::load(damaged.get(), saved);
        damaged->vehicles_.at(0).mesh_instances[0] = 0x3F800000;
        saved = cockpit_rig::save(damaged.get());
    }
    auto loaded = rig.make_cockpit();
    rig.send(loaded.get(), "generate");
    cockpit_rig::load(loaded.get(), saved);
    ASSERT_EQ(loaded->vehicles_.at(0).mesh_instances[0], 0x3F800000);
    rig.send(loaded.get(), "generate");
    const cocpit_vehicle& v = loaded->vehicles_.at(0);
    EXPECT_NE(v.mesh_instances[1], -1) << "the gun mesh is kept";
    ASSERT_EQ(v.node_links.size(), 1u) << "no link is made on the damaged mesh";
    EXPECT_EQ(v.node_links[0].mesh_index, 1u);
}

// A "generate" while the player sits in the tank: he leaves it before the rebuild and is back in
// his place after, so the hull's hatch lid keeps its own matrix and only the tank's lights burn.
TEST_F(generate_test, a_second_generate_leaves_the_tank_and_enters_it_again)
{
    rig.link_crew();
    rig.seat_crew();
    rig.generate();
    cockpit::cocpits& c = *rig.cockpit;
    c.set_current_vehicle(0);
    c.set_crew_place(2);
    const u32 changes = c.get_change_count();

    rig.generate();
    EXPECT_EQ(c.m_.current_vehicle, 0);
    EXPECT_EQ(c.get_crew_place(), 2) << "where he sat";
    EXPECT_EQ(rig.tank.vehicle.cockpit_index, 0);
    EXPECT_GT(c.get_change_count(), changes);
    for (const auto& [id, light] : rig.lights.lights)
        EXPECT_TRUE(!light.enabled || tank_light(id)) << "light " << id << " burns for nothing";
    for (const auto& [id, on] : rig.defglobal.registered)
        EXPECT_TRUE(!on || id == tank().interior_light) << "light " << id << " is the interior light still";

    c.set_current_vehicle(1);
    ASSERT_EQ(tank().hidden_nodes.size(), 1u);
    const hidden_node& lid = tank().hidden_nodes[0];
    const float* base = rig.gobjects->get_base_matrix(static_cast<u32>(tank().own_mesh), static_cast<u32>(lid.node));
    EXPECT_EQ(base[15], 1.0f) << "the lid shows again outside";

    // A list without the tank: the player leaves it, and no vehicle is current.
    c.set_current_vehicle(0);
    const i32 interior = tank().interior_light, cab_entry = tank().scene_handles[0];
    rig.divisions.player_units.erase(rig.divisions.player_units.begin());
    rig.generate();
    EXPECT_EQ(c.m_.current_vehicle, -1);
    EXPECT_EQ(rig.tank.vehicle.cockpit_index, -1);
    EXPECT_EQ(rig.tank.gunner.crew_auto, 1);
    EXPECT_EQ(rig.lights.lights.at(interior).enabled, 0);
    EXPECT_EQ(rig.scene.visible_by_handle.at(cab_entry), 0u);
}

// A slot that gets another unit: a place that the new unit leaves empty holds nobody, and what the
// old crew saw is forgotten. The same unit keeps it.
TEST_F(generate_test, a_slot_that_gets_another_unit_starts_from_its_crew)
{
    rig.generate();
    tank().spotted_list.push_back({7, &rig.other, 0.0f, 0});
    tank().observations.push_back({7, &rig.other, 0.0f, 0});
    rig.generate();
    EXPECT_EQ(tank().spotted_list.size(), 1u);

    rig.other.add_crew(crew_roles::driver, &rig.tank.driver);
    rig.divisions.player_units[0].vehicle = &rig.other;
    rig.generate();
    EXPECT_EQ(tank().crew[0], &rig.tank.driver);
    for (u32 p = 1; p < crew_place_count; ++p) {
        EXPECT_EQ(tank().crew[p], nullptr) << p;
        EXPECT_EQ(tank().crew_ids[p], -1) << p;
    }
    EXPECT_EQ(tank().crew_mask, 1u);
    EXPECT_TRUE(tank().spotted_list.empty());
    EXPECT_TRUE(tank().observations.empty());
}

// Each "generate" makes again only what would come out differently: the key sounds, the lights,
// the add-ins, the meshes and the marker sprites of the first stay; a looping animation sound that
// plays at that moment is stopped and forgotten.
TEST_F(generate_test, a_second_generate_makes_nothing_twice_and_stops_the_animation_sounds)
{
    rig.link_crew();
    rig.seat_crew();
    rig.generate();
    rig.cockpit->set_current_vehicle(0);
    ASSERT_TRUE(rig.cockpit->play_anim("hatch_close", -1, 0, no_point));
    ASSERT_EQ(tank().anim_sounds.size(), 1u);
    const i32 loop = tank().anim_sounds[0].sound;
    ASSERT_TRUE(rig.audioman.is_playing(loop));
    const std::size_t sounds = rig.audioman.sounds.size(), lights = rig.lights.lights.size();
    const std::size_t addins = rig.addins.names.size();
    const i32 sprites = rig.scenespr.next_sprite;
    const i32 meshes[2] = {tank().mesh_instances[0], tank().mesh_instances[1]};

    rig.generate();
    EXPECT_FALSE(rig.audioman.is_playing(loop));
    EXPECT_TRUE(tank().anim_sounds.empty());
    ASSERT_GT(tank().anim_conditions.size(), 2u);
    EXPECT_EQ(tank().anim_conditions[2].sound, -1);
    EXPECT_EQ(rig.audioman.sounds.size(), sounds);
    EXPECT_EQ(rig.lights.lights.size(), lights);
    EXPECT_EQ(rig.addins.names.size(), addins);
    EXPECT_EQ(tank().addins.size(), 1u);
    EXPECT_EQ(rig.scenespr.banks_loaded, 1u);
    EXPECT_EQ(rig.scenespr.next_sprite, sprites);
    EXPECT_EQ(tank().mesh_instances[0], meshes[0]);
    EXPECT_EQ(tank().mesh_instances[1], meshes[1]);
    EXPECT_TRUE(rig.cockpit->play_anim("hatch_close", -1, 0, no_point));
    EXPECT_EQ(tank().anim_sounds.size(), 1u) << "the animation plays its sound again";
}

} // namespace
