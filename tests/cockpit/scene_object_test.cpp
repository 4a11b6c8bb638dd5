// The scene of the cockpit object over the test tank: its render messages and the gunner's word
// for a designated target that has stayed under the sight.
#include <gtest/gtest.h>

#include <algorithm>

#include "api/cockpit/messages.h"
#include "tests/cockpit/object_fixture.h"

namespace {

class scene_object_test : public testing::Test {
protected:
    void SetUp() override
    {
        rig.link_crew();
        rig.generate();
        rig.cockpit->set_current_vehicle(0);
        rig.cockpit->set_game_mode(2);
    }

    void tick(float seconds)
    {
        h_mes_ctrl_tick msg(seconds, ctrl_tick_flags::running);
        rig.cockpit->handle_message(&msg);
    }

    u32 phrases(const char* key)
    {
        return static_cast<u32>(std::count_if(rig.subs.phrases.begin(), rig.subs.phrases.end(),
                                              [key](const auto& p) { return p.first == key; }));
    }

    test::cockpit_rig rig;
};

// The radio set is an add-in of the "render_l" pass (its first value is 1).
TEST_F(scene_object_test, render_messages_draw_the_addins_of_their_pass)
{
    test::cockpit_rig::send(rig.cockpit, "render_z");
    EXPECT_TRUE(rig.addins.draws.empty());
    test::cockpit_rig::send(rig.cockpit, "render_l");
    ASSERT_EQ(rig.addins.draws.size(), 1u);
    EXPECT_EQ(rig.addins.draws[0].pass, 0u);

    rig.cockpit->set_game_mode(1);
    test::cockpit_rig::send(rig.cockpit, "render_l");
    EXPECT_EQ(rig.addins.draws.size(), 1u) << "outside the cockpit view";

    rig.cockpit->set_command_options(1, 0, 0, 0);
    test::cockpit_rig::send(rig.cockpit, "render_c");
    EXPECT_EQ(rig.sighteff.calls.size(), 1u);
    EXPECT_EQ(rig.scenespr.calls.size(), 2u) << "the markers are updated and drawn";
}

// The marker set maps pixels of the back buffer: a new video mode, and a load, make it again.
TEST_F(scene_object_test, the_marker_matrix_follows_the_back_buffer)
{
    const float* m = rig.scenespr.matrix;
    EXPECT_FLOAT_EQ(m[0], 2.0f / 320.0f);
    EXPECT_FLOAT_EQ(m[5], 2.0f / 240.0f);
    const u32 size[2] = {400, 300};
    rig.f.rig->render->change_video_mode(size, nullptr);
    ASSERT_EQ(rig.f.rig->render->get_back_buffer_desc()->Width, 400u);
    tick(0.1f);
    EXPECT_FLOAT_EQ(m[0], 2.0f / 400.0f);
    EXPECT_FLOAT_EQ(m[5], 2.0f / 300.0f);
    EXPECT_FLOAT_EQ(m[10], 1.0f / 9.1f);

    const std::vector<char> saved = test::cockpit_rig::save(rig.cockpit);
    std::fill(rig.scenespr.matrix, rig.scenespr.matrix + 16, 0.0f); // as another run left the set
    ASSERT_EQ(test::cockpit_rig::load(rig.cockpit, saved), 0u);
    tick(0.1f);
    EXPECT_FLOAT_EQ(m[0], 2.0f / 400.0f);
}

TEST_F(scene_object_test, the_gunner_says_when_he_has_the_designated_target)
{
    rig.tank.vehicle.target = &rig.other; // under the sight, as the unit reports it
    rig.cockpit->vehicles_.at(0).marker_flag = 1;
    for (int i = 0; i < 20; ++i)
        tick(0.1f);
    EXPECT_EQ(phrases("txt_subs_acc_target"), 1u);
    EXPECT_EQ(rig.subs.phrases.back().second, 2u) << "the designation channel";
    EXPECT_EQ(rig.cockpit->vehicles_.at(0).marker_flag, 0);

    rig.cockpit->vehicles_.at(0).marker_flag = 1;
    rig.tank.gunner.health = 0;
    rig.tank.vehicle.target = &rig.tank.vehicle; // a new target restarts the fades
    for (int i = 0; i < 20; ++i)
        tick(0.1f);
    EXPECT_EQ(rig.cockpit->vehicles_.at(0).marker_flag, 0) << "accepted";
    EXPECT_EQ(phrases("txt_subs_acc_target"), 1u) << "but a dead gunner says nothing";
}

} // namespace
