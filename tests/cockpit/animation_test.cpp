// The test tank's animations, read from its layered description, played on the real mesh
// manager: the alternating hatch pair, the key poses, the key sounds and their upkeep.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "cockpit/animation/anim_reader.h"
#include "cockpit/animation/key_sounds.h"
#include "cockpit/animation/player.h"
#include "core/maths.h"
#include "tests/cockpit/scene_fixture.h"
#include "tests/cockpit/tank_fixture.h"

namespace {

using namespace cockpit;

constexpr float zero[4] = {};

class animation_test : public ::testing::Test {
protected:
    animation_test()
    {
        tank.load(&descs);
        desc = &tank.tank(descs);
        cab = rig.load("tank_cab", {{"hatch", "", test::translation(0, 1, 2)}});
        v.mesh_instances[0] = static_cast<i32>(cab); // the gun's mesh (1) is not there
        setup_animations(&v, *desc, rig.gobjects.get());
    }

    bool play(const char* name, bool stop = false) { return play_animation(&v, *desc, name, stop, zero, services()); }
    void tick(float dt, bool current = true) { tick_animations(&v, *desc, dt, current, services()); }
    anim_services services() { return {rig.gobjects.get(), &tank.sounds}; }
    const anim_state& state(const char* name) { return v.anim_states[find_animation(*desc, name)]; }
    const float* hatch() { return rig.user(cab, "hatch"); }

    test::tank_descriptions tank;
    test::scene_fixture rig;
    desc_table descs;
    const cocpit_desc_body* desc = nullptr;
    u32 cab = 0;
    cocpit_vehicle v;
};

TEST_F(animation_test, setup_finds_the_nodes_and_a_second_setup_doubles_nothing)
{
    ASSERT_EQ(v.anim_states.size(), 2u);
    const anim_state& open = state("hatch_open");
    ASSERT_EQ(open.instances.size(), 2u);
    EXPECT_EQ(open.instances[0].node, static_cast<i32>(rig.node(cab, "hatch")));
    EXPECT_EQ(open.instances[0].condition, 2u);
    EXPECT_EQ(open.instances[1].node, -1) << "the lever's mesh is missing";
    EXPECT_EQ(open.time, -1.0f);
    EXPECT_EQ(v.anim_conditions.size(), 1024u) << "up to the lever's condition, cut to 1023";

    ASSERT_TRUE(play("hatch_close"));
    const std::size_t sounds = tank.sounds.sounds.size();
    tank.load(&descs); // a second "generate"
    EXPECT_EQ(tank.sounds.sounds.size(), sounds) << "the keys name the sounds that they had";
    desc = &tank.tank(descs);
    setup_animations(&v, *desc, rig.gobjects.get());
    EXPECT_EQ(v.anim_states.size(), 2u);
    EXPECT_EQ(state("hatch_open").instances.size(), 2u);
    EXPECT_EQ(desc->anims[find_animation(*desc, "hatch_open")].tracks[0].keys.size(), 2u);
    EXPECT_EQ(v.anim_conditions.size(), 1024u);
    EXPECT_EQ(state("hatch_close").time, -1.0f) << "set up afresh";
    EXPECT_FALSE(play("no_such_animation"));
}

TEST_F(animation_test, the_hatch_pair_alternates_and_poses_its_node)
{
    EXPECT_TRUE(play("hatch_open")) << "cancelled: it needs the hatch closed-state 1";
    EXPECT_EQ(state("hatch_open").time, -1.0f);

    // Closing has one key at 0: it plays for exactly one tick, with its looping sound.
    ASSERT_TRUE(play("hatch_close"));
    ASSERT_EQ(state("hatch_close").time, 0.0f);
    ASSERT_FALSE(tank.sounds.events.empty());
    EXPECT_EQ(tank.sounds.events.back(), "loop3d 2");
    EXPECT_EQ(v.anim_conditions[2].sound, 2);
    tick(0.1f);
    EXPECT_EQ(v.anim_conditions[2].state, 1u) << "the end flips the condition";
    const float time_after = state("hatch_close").time;
    tick(0.1f);
    EXPECT_EQ(state("hatch_close").time, time_after) << "stopped after its one tick";
    EXPECT_TRUE(play("hatch_close"));
    EXPECT_EQ(state("hatch_close").time, -1.0f) << "now the closed state stands the other way";

    ASSERT_TRUE(play("hatch_open"));
    EXPECT_TRUE(play("hatch_open")) << "at 0.0 exactly it restarts";
    tick(0.25f);
    EXPECT_FALSE(play("hatch_open")) << "running: not restarted";
    float want[16];
    base::ypr_matrix(0.7853982f, 0, 0, want);
    want[13] = 0.1f;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(hatch()[i], want[i], 2e-3f) << "halfway between the keys, element " << i;

    tick(0.3f);
    ASSERT_FALSE(tank.sounds.events.empty());
    EXPECT_EQ(tank.sounds.events.back(), "play3d 1") << "the second key's sound";
    EXPECT_NEAR(tank.sounds.volumes.back(), 0.2f, 1e-6f) << "volume level 3";
    EXPECT_NEAR(tank.sounds.positions[1][1], 1.2f, 1e-5f) << "at the hatch, which stands at the key's pose";
    EXPECT_NEAR(hatch()[13], 0.2f, 1e-6f) << "the last key's pose";
    EXPECT_NEAR(hatch()[0], 1.0f, 1e-5f);

    tick(1.0f);
    EXPECT_EQ(v.anim_conditions[2].state, 0u) << "opened: closing can follow";
    EXPECT_EQ(v.anim_conditions[1023].state, 1u);
    EXPECT_TRUE(play("hatch_close"));
    EXPECT_EQ(state("hatch_close").time, 0.0f);
}

TEST_F(animation_test, sounds_follow_their_nodes_while_bound)
{
    ASSERT_TRUE(play("hatch_close"));
    ASSERT_EQ(v.anim_sounds.size(), 1u);
    EXPECT_EQ(v.anim_sounds[0].loop, 1);
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    rig.gobjects->set_base_matrix(cab, rig.node(cab, "hatch"), moved);

    tick(0.1f); // unbound: nothing moves
    EXPECT_NE(tank.sounds.positions[2][0], 5.0f);
    tank.sounds.finish(2);
    v.bind_state = 2; // just bound: every sound is kept once
    tick(0.1f);
    ASSERT_EQ(v.anim_sounds.size(), 1u);
    EXPECT_EQ(tank.sounds.positions[2][0], 5.0f);
    EXPECT_EQ(v.bind_state, 1u);
    tick(0.1f);
    EXPECT_TRUE(v.anim_sounds.empty()) << "a finished sound is dropped";

    // Another vehicle's animation runs on but moves nothing and starts no sound. Its end still
    // turns the condition: the hatch that closed while the player was away may open again.
    v.anim_conditions[2].state = 0;
    ASSERT_TRUE(play("hatch_close"));
    const std::size_t events = tank.sounds.events.size();
    tick(0.1f, false);
    EXPECT_GT(state("hatch_close").time, 0.0f);
    EXPECT_EQ(v.anim_conditions[2].state, 1u);
    EXPECT_EQ(tank.sounds.events.size(), events);
    EXPECT_TRUE(play("hatch_open"));
    EXPECT_EQ(state("hatch_open").time, 0.0f) << "started, not cancelled";

    // Opened half-way, then the player leaves: the hatch ends at the last key's pose, and that
    // key's sound is not started.
    tick(0.25f);
    const std::size_t away = tank.sounds.events.size();
    tick(1.0f, false);
    EXPECT_EQ(v.anim_conditions[2].state, 0u);
    EXPECT_EQ(tank.sounds.events.size(), away);
    const float open[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.2f, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(hatch()[i], open[i], 1e-5f) << "the last key's pose, element " << i;
    EXPECT_TRUE(play("hatch_open", true));
    EXPECT_EQ(state("hatch_open").time, -1.0f);
}

// A key flagged at_point plays its sound where the caller says; a later key flagged stops_sound
// ends the sound that its condition registered.
TEST_F(animation_test, point_sounds_and_the_keys_that_stop_them)
{
    cocpit_desc_body body;
    anim_track track;
    track.node = "hatch";
    track.mesh_select = 0;
    track.keys.push_back(anim_key{{0, 0, 0, 1}, {}, 0.0f, 5, anim_key_flags::at_point | 0x100, 3});
    track.keys.push_back(anim_key{{0, 0, 0, 1}, {}, 0.2f, -1, anim_key_flags::stops_sound, 3});
    body.anims.push_back({"shot", 0.2f, {track}});
    setup_animations(&v, body, rig.gobjects.get());
    ASSERT_EQ(v.anim_conditions.size(), 4u);

    const float hit[4] = {10, 0, 0, 0};
    ASSERT_TRUE(play_animation(&v, body, "shot", false, hit, services()));
    EXPECT_EQ(tank.sounds.events.back(), "play3d 5");
    EXPECT_EQ(tank.sounds.positions[5], (std::vector<float>{10, 0, 0, 0}));
    EXPECT_NEAR(tank.sounds.volumes.back(), 0.06666667f, 1e-7f) << "volume level 1";
    ASSERT_EQ(v.anim_sounds.size(), 1u);
    EXPECT_EQ(v.anim_sounds[0].offset[0], 10.0f) << "kept as an offset from the hatch at (0, 1, 2)";
    EXPECT_EQ(v.anim_sounds[0].offset[1], -1.0f);
    EXPECT_EQ(v.anim_conditions[3].sound, 5);

    tick_animations(&v, body, 0.3f, true, services());
    EXPECT_EQ(tank.sounds.events.back(), "stop 5");
    EXPECT_TRUE(v.anim_sounds.empty());
    EXPECT_EQ(v.anim_conditions[3].sound, -1);
    EXPECT_EQ(v.anim_conditions[3].state, 1u);
}

// The vehicle keeps the conditions that the tracks' first keys name; a later key that names a
// larger one still plays its sound but registers and stops nothing.
TEST_F(animation_test, a_later_keys_condition_past_the_first_keys_ones_is_left_alone)
{
    cocpit_desc_body body;
    anim_track track;
    track.node = "hatch";
    track.mesh_select = 0;
    track.keys.push_back(anim_key{{0, 0, 0, 1}, {}, 0.0f, -1, 0, 0});
    track.keys.push_back(anim_key{{0, 0, 0, 1}, {}, 0.1f, 6, anim_key_flags::stops_sound, 900});
    body.anims.push_back({"rattle", 0.1f, {track}});
    setup_animations(&v, body, rig.gobjects.get());
    ASSERT_EQ(v.anim_conditions.size(), 1u);

    ASSERT_TRUE(play_animation(&v, body, "rattle", false, zero, services()));
    tick_animations(&v, body, 0.2f, true, services());
    EXPECT_EQ(tank.sounds.events.back(), "play3d 6");
    EXPECT_NEAR(tank.sounds.volumes.back(), 1.0f, 1e-6f) << "no volume bits: level 15";
    ASSERT_EQ(v.anim_sounds.size(), 1u) << "not stopped through a condition the vehicle lacks";
    EXPECT_EQ(v.anim_conditions.size(), 1u);
    EXPECT_EQ(v.anim_conditions[0].sound, -1);
}

// Sounds that a reading no longer names are released; those it names again keep their handles.
TEST(key_sounds, a_reading_releases_the_sounds_that_it_no_longer_names)
{
    test::tank_descriptions files;
    key_sounds bank{&files.sounds};
    bank.begin_reading();
    const i32 hatch = bank.sound("hatch_snd*", "cocpit2");
    const i32 clunk = bank.sound("clunk*", "cocpit_cyc");
    EXPECT_NE(bank.sound("clunk*", "cocpit"), clunk) << "another group";
    bank.release_unnamed();
    EXPECT_TRUE(files.sounds.events.empty());

    bank.begin_reading();
    EXPECT_EQ(bank.sound("clunk*", "cocpit_cyc"), clunk);
    bank.release_unnamed();
    EXPECT_EQ(files.sounds.events, (std::vector<std::string>{"release " + std::to_string(hatch), "release 3"}));
    bank.begin_reading();
    EXPECT_NE(bank.sound("hatch_snd*", "cocpit2"), hatch) << "made again";
    EXPECT_EQ(files.sounds.sounds.size(), 4u);
}

// One reading of the descriptions whose keys name these sounds (name, group): their handles.
std::vector<i32> read_keys(key_sounds* bank, std::initializer_list<std::pair<const char*, const char*>> keys)
{
    std::vector<i32> handles;
    bank->begin_reading();
    for (const auto& [name, group] : keys)
        handles.push_back(bank->sound(name, group));
    bank->release_unnamed();
    return handles;
}

// Each key that names a sound has a handle of its own, as when every key made its sound itself:
// two keys of one sound do not share what plays. A reading with fewer of them releases the rest.
TEST(key_sounds, every_key_naming_a_sound_keeps_a_handle_of_its_own)
{
    test::tank_descriptions files;
    key_sounds bank{&files.sounds};
    const std::vector<i32> two = read_keys(&bank, {{"clunk*", "cocpit"}, {"clunk*", "cocpit"}});
    EXPECT_NE(two[0], two[1]);
    EXPECT_EQ(read_keys(&bank, {{"clunk*", "cocpit"}, {"clunk*", "cocpit"}}), two) << "a second \"generate\"";
    EXPECT_TRUE(files.sounds.events.empty());
    EXPECT_EQ(files.sounds.sounds.size(), 2u);

    EXPECT_EQ(read_keys(&bank, {{"clunk*", "cocpit"}}), std::vector<i32>{two[0]});
    EXPECT_EQ(files.sounds.events, std::vector<std::string>{"release " + std::to_string(two[1])});
}

} // namespace
