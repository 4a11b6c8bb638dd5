// What "generate" hands to the game's other modules while it sets up the test tank, and the
// stream of a generated cockpit read back by another.
#include <gtest/gtest.h>

#include "tests/cockpit/object_fixture.h"

namespace {

using test::cockpit_rig;

class generate_test : public testing::Test {
protected:
    cocpit_vehicle& tank() { return rig.cockpit->vehicles_.at(0); }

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

} // namespace
