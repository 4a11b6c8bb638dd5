// The per-tick view update, the cockpit and camera passes and the marker sprites, on the real
// mesh manager and camera.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "cockpit/views/markers.h"
#include "cockpit/views/passes.h"
#include "tests/cockpit/scene_fixture.h"

namespace {

using namespace cockpit;

// A vehicle whose sight shows another unit than its target.
class aiming_unit : public test::test_unit {
public:
    using test::test_unit::test_unit;
    // The aim point is copied on each call, also with no unit under the sight; the result and the
    // null in out tell the caller that there is none.
    bool get_aimed_target(float* point, u8* flag, unit** out) override
    {
        std::copy(aim_point, aim_point + 4, point);
        *flag = 0;
        *out = aimed;
        return aimed != nullptr;
    }
    unit* aimed = nullptr;
    float aim_point[4] = {};
};

// One vehicle at place 1 in a group of two, with the description of that place. Tests change v,
// desc and members directly, then call the update or pass and read what the test modules recorded.
class scene_test : public ::testing::Test {
protected:
    scene_test()
    {
        v.unit = &tank;
        v.current_place = 1;
        v.crew_ids[1] = 1;
        rig.divisions.group = {&tank, &wingman};
        // The view update is expected to use this handle: visible_by_handle[4] receives the game
        // mode.
        v.scene_handles[0] = 4;
        members.sprite_set = 3;
        // These ids are also the indices into rig.scenespr.sprites, where the marker tests read
        // the result back.
        members.current_target_sprite = 1, members.selected_target_sprite = 2, members.move_point_sprite = 3;
    }

    // Gives the run state and the description of the same place; index 1 has to agree with
    // v.current_place. An empty current_refs stands for having no vehicle.
    current_refs current() { return {&v, &v.places[1], &desc, &desc.places[1]}; }

    test::scene_fixture rig;
    // Declared after rig because its initialiser uses rig.manager; the units are also destroyed
    // before that manager.
    aiming_unit tank{&rig.manager, "tank"};
    test::test_unit wingman{&rig.manager, "wingman"}, enemy{&rig.manager, "enemy"}, other{&rig.manager, "other"};
    cocpit_vehicle v;
    cocpit_desc_body desc;
    cockpit_members members;
};

// Runs the view update through one sequence of states: cockpit view, outside view, optics, no
// interior light, no vehicle. Each step starts from what the previous one left in members, v and
// the camera, so the order matters.
TEST_F(scene_test, the_cockpit_pass_is_on_only_in_the_cockpit_view)
{
    const u32 cab = rig.load("cab", {{"hatch_lid", "", test::translation(0, 1, 0)}, {"hull_part", ""}});
    v.mesh_instances[0] = static_cast<i32>(cab);
    hidden_node lid;
    lid.node = static_cast<i32>(rig.node(cab, "hatch_lid"));
    // mesh_select 0 picks v.mesh_instances[0], and value 2 is the game mode in which the node is
    // hidden. The saved base carries the same y offset of 1 as the loaded node, so restoring it
    // can be checked.
    lid.mesh_select = 0, lid.value = 2;
    lid.base_matrix[13] = 1;
    hidden_node kept = lid;
    // Value 0 equals neither of the game modes used here, 2 and 1.
    kept.node = static_cast<i32>(rig.node(cab, "hull_part")), kept.value = 0;
    hidden_node lost = lid;
    lost.node = -1;
    hidden_node own = lid;
    own.mesh_select = 7; // the vehicle's own mesh, which this vehicle lacks
    v.hidden_nodes.push_back(lid);
    v.hidden_nodes.push_back(kept);
    v.hidden_nodes.push_back(lost);
    v.hidden_nodes.push_back(own);
    desc.places[1].camera_up[0] = 0.8f; // no periscopes: the full interior light value

    members.game_mode = 2;
    update_view(&members, current(), rig.scene());
    EXPECT_EQ(members.pass_flag, 1);
    EXPECT_EQ(rig.defrender.params["b_cocpit_pass"], 1);
    EXPECT_EQ(rig.lights.camera_light, 2);
    EXPECT_FLOAT_EQ(rig.camera->get_user_value(), 0.8f);
    // pass_value runs against the light: 0 while the interior has its full 0.8, 1 when it is dark.
    EXPECT_EQ(v.pass_value, 0.0f);
    EXPECT_EQ(rig.scenecplx.visible_by_handle[4], 2u);
    EXPECT_EQ(wingman.control_mode, 2u) << "the whole group takes the game mode";
    // Element 15 is 1 in an ordinary transform, so a 0 there shows that the node's matrix was
    // blanked.
    EXPECT_EQ(rig.gobjects->get_base_matrix(cab, lid.node)[15], 0.0f) << "hidden in its mode";

    members.game_mode = 1;
    update_view(&members, current(), rig.scene());
    EXPECT_EQ(members.pass_flag, 0);
    EXPECT_EQ(rig.defrender.params["b_cocpit_pass"], 0);
    EXPECT_EQ(rig.lights.camera_light, -1);
    EXPECT_EQ(rig.camera->get_user_value(), 0.0f);
    EXPECT_EQ(rig.gobjects->get_base_matrix(cab, lid.node)[13], 1.0f) << "its saved base in any other mode";
    EXPECT_EQ(rig.gobjects->get_base_matrix(cab, lid.node)[15], 1.0f);

    v.places[1].optics_on = 1;
    // Back to the cockpit view first: mode 1 also gives light 0, and the optics could not be told
    // from it.
    members.game_mode = 2;
    update_view(&members, current(), rig.scene());
    EXPECT_EQ(rig.camera->get_user_value(), 0.0f) << "through the optics the interior is dark";
    EXPECT_EQ(v.pass_value, 1.0f);

    desc.places[1].camera_up[0] = 0.0f; // a place without interior light: no 0/0
    update_view(&members, current(), rig.scene());
    EXPECT_EQ(v.pass_value, 1.0f);

    // The light is already 0 from the steps before; the 5 makes sure that the 0 below was written
    // by this update.
    rig.camera->set_user_value(5.0f);
    update_view(&members, {}, rig.scene());
    EXPECT_EQ(members.pass_flag, 0) << "without a vehicle";
    EXPECT_EQ(rig.camera->get_user_value(), 0.0f);
    EXPECT_EQ(rig.lights.camera_light, -1);
}

// The eye at the origin looks along +Z at a periscope 5 ahead whose back faces it at an angle.
TEST_F(scene_test, the_interior_light_follows_the_periscope_alignment)
{
    // Builds a transform with the z axis in elements 8 to 10 and the position in 12 to 14. At
    // angle 0 the z row is (0, 0, -1), pointing from the periscope at z 5 straight back to the
    // eye; the angle turns it about the vertical axis.
    auto periscope = [](float angle) {
        const float c = std::cos(angle), s = std::sin(angle);
        // z row (-sin, 0, -cos): the alignment with the eye is cos(angle).
        return std::array<float, 16>{-c, 0, s, 0, 0, 1, 0, 0, -s, 0, -c, 0, 0, 0, 5, 1};
    };
    // high and low bound the alignment, and value is the light expected from a full 0.8. Between
    // the bounds the share is squared: alignment 0.5 with 0.9 and 0.1 gives 0.4 / 0.8 = 0.5,
    // squared 0.25, so 0.2. From high upwards the light is full, below low it is 0.
    struct alignment_case {
        float angle, high, low, value;
    };
    const alignment_case cases[] = {
        {0.0f, 0.9f, 0.1f, 0.8f},               // full alignment
        {std::acos(0.5f), 0.9f, 0.1f, 0.2f},    // 0.8 x ((0.5 - 0.1) / 0.8)^2
        {std::acos(0.5f), 0.5f, 0.1f, 0.8f},    // at the upper threshold
        {std::acos(0.1001f), 0.9f, 0.1f, 0.0f}, // just above the lower: near 0
        {std::acos(0.05f), 0.9f, 0.1f, 0.0f},   // below it
    };
    members.game_mode = 2;
    for (const alignment_case& c : cases) {
        // c must stay a reference into the array, since its address gives the index. The meshes
        // are named peri0 to peri4, so each case has its own file.
        const u32 cab = rig.load("peri" + std::to_string(&c - cases), {{"peri1", "", periscope(c.angle)}});
        v.mesh_instances[2] = static_cast<i32>(cab);
        // Index 2 leads to v.mesh_instances[2], where this case's instance was just stored.
        v.places[1].periscope_mesh = 2;
        v.places[1].periscope_nodes[3] = static_cast<i32>(rig.node(cab, "peri1"));
        desc.places[1].camera_up[0] = 0.8f, desc.places[1].camera_up[1] = c.high, desc.places[1].camera_up[2] = c.low;
        update_view(&members, current(), rig.scene());
        // The tolerance absorbs the rounding of acos and cos: an alignment a hair under the upper
        // threshold of 0.5 still gives almost 0.8.
        EXPECT_NEAR(rig.camera->get_user_value(), c.value, 2e-3f) << "angle " << c.angle << " high " << c.high;
        EXPECT_TRUE(std::isfinite(v.pass_value));
    }
    // The last case left the light at 0, so the 0.8 below can only come from a new calculation
    // that ignores the periscope.
    v.places[1].periscope_mesh = 4; // past the four cockpit meshes: no periscope
    update_view(&members, current(), rig.scene());
    EXPECT_FLOAT_EQ(rig.camera->get_user_value(), 0.8f);
}

// Checks which add-ins reach which pass, then the light packed into their matrices. In the first
// flag value bit 1 asks for the lit pass, bit 2 for the depth pass and bit 4 for light set 1, so 3
// is both passes and 5 is the lit pass with set 1.
TEST_F(scene_test, addins_draw_in_their_passes_with_their_light)
{
    const u32 cab = rig.load("cab", {{"radio", "", test::translation(1, 2, 3)}});
    v.mesh_instances[0] = static_cast<i32>(cab);
    const i32 radio = static_cast<i32>(rig.node(cab, "radio"));
    v.addins.push_back(addin{10, radio, 0, {3, 0, 0}}); // both passes, light set 0
    v.addins.push_back(addin{11, radio, 0, {0, 0, 0}}); // neither
    v.addins.push_back(addin{12, radio, 0, {2, 0, 0}}); // "render_z" only
    v.addins.push_back(addin{13, radio, 0, {5, 1, 1}}); // "render_l", set 1, dimmed by sight 0
    v.addins.push_back(addin{14, -1, 0, {3, 0, 0}});    // without its node
    light_desc ambient;
    // Colours 0 and 3 add up to the ambient light: 0x40 + 0 gives 64 of 255 in each channel.
    ambient.colours[0] = 0x00404040, ambient.colours[3] = 0x00000000;
    rig.defglobal.ambient = rig.lights.create_light(&ambient, 0, 0, 0);
    tank.add_sight(1, 0, 21);
    // 21 is the id given to the sight above; it links the tank's sight to its fade.
    rig.sightman.fades[21] = 0.6f;
    v.pass_value = 0.5f;

    members.game_mode = 1;
    cockpit_pass(members, current(), 0, rig.scene());
    EXPECT_TRUE(rig.addins.draws.empty()) << "outside the cockpit view";
    members.game_mode = 2;
    cockpit_pass(members, {}, 0, rig.scene());
    EXPECT_TRUE(rig.addins.draws.empty()) << "without a vehicle";

    // The lit pass runs first, so draws 0 and 1 belong to it and 2 and 3 to the depth pass.
    // Add-ins 11 and 14 appear in neither, which leaves four draws.
    cockpit_pass(members, current(), 0, rig.scene());
    cockpit_pass(members, current(), 1, rig.scene());
    ASSERT_EQ(rig.addins.draws.size(), 4u);
    const auto& [lit, dimmed, depth_a, depth_b] =
        std::tie(rig.addins.draws[0], rig.addins.draws[1], rig.addins.draws[2], rig.addins.draws[3]);
    EXPECT_EQ(lit.id, 10);
    EXPECT_EQ(dimmed.id, 13);
    EXPECT_EQ(depth_a.id, 10);
    EXPECT_EQ(depth_b.id, 12);
    EXPECT_EQ(depth_a.pass, 1u);
    // The light travels in the fourth element of each matrix row: 3 is red, 7 green, 11 blue and
    // 15 alpha. The position in 12 to 14 is untouched.
    const float col = 64.0f / 255.0f;
    // Set 0 at k = 0.5: rgb (0.5 + 0.5 x (2, 2, 1.5)) x col; alpha 0.15 x 0.5 + 0.9 x 0.5.
    EXPECT_NEAR(lit.matrix[3], 1.5f * col, 1e-6f);
    EXPECT_NEAR(lit.matrix[11], 1.25f * col, 1e-6f);
    EXPECT_NEAR(lit.matrix[15], 0.525f, 1e-6f);
    EXPECT_EQ(lit.matrix[12], 1.0f) << "placed at the node";
    // Set 1 dimmed by the sight's fade 0.6: vis = 1 - 0.36; alpha = lum^1.5 x vis + fade.
    EXPECT_NEAR(dimmed.matrix[3], col * 0.64f, 1e-6f);
    // With col about 0.251 the power is about 0.126; times 0.64 plus 0.6 gives about 0.68, below
    // the cap of 1.
    EXPECT_NEAR(dimmed.matrix[15], std::min(std::pow(col, 1.5f) * 0.64f + 0.6f, 1.0f), 2e-3f);
    EXPECT_EQ(depth_a.matrix[3], 0.0f) << "the depth pass draws no light";
    EXPECT_EQ(depth_a.matrix[15], 1.0f);
}

// The colour set is chosen by flag 8 over flag 4; an add-in of the lit pass without flag 4 is dimmed
// less by the fading sight (visibility + 0.5, fade x 0.75).
TEST_F(scene_test, light_set_2_wins_and_a_lit_only_addin_is_dimmed_less)
{
    const u32 cab = rig.load("cab", {{"gauge", ""}});
    v.mesh_instances[0] = static_cast<i32>(cab);
    const i32 gauge = static_cast<i32>(rig.node(cab, "gauge"));
    v.addins.push_back(addin{20, gauge, 0, {1 | 8, 1, 1}});     // set 2, dimmed less
    v.addins.push_back(addin{21, gauge, 0, {1 | 4 | 8, 1, 1}}); // set 2 still, dimmed fully
    light_desc ambient;
    // Each of the two colours gives 0x20 of red, and their sum is the 0x40 expected below; green
    // and blue stay 0.
    ambient.colours[0] = 0x00200000, ambient.colours[3] = 0x00200000; // red 0x40
    rig.defglobal.ambient = rig.lights.create_light(&ambient, 0, 0, 0);
    tank.add_sight(1, 0, 21);
    rig.sightman.fades[21] = 0.6f;
    members.game_mode = 2;

    cockpit_pass(members, current(), 0, rig.scene());
    ASSERT_EQ(rig.addins.draws.size(), 2u);
    const float red = 2.0f * 64.0f / 255.0f; // set 2: (2, 2, 1.5) x the colour, alpha 0.15
    const auto& less = rig.addins.draws[0].matrix;
    EXPECT_NEAR(less[3], red, 1e-6f) << "visibility 0.64 + 0.5, capped at 1";
    EXPECT_EQ(less[7], 0.0f);
    // 0.15 + 0.45 = 0.6; the add-in with flag 4 gets 0.096 + 0.6 = 0.696 instead.
    EXPECT_NEAR(less[15], 0.15f + 0.6f * 0.75f, 1e-6f);
    const auto& full = rig.addins.draws[1].matrix;
    EXPECT_NEAR(full[3], red * 0.64f, 1e-6f);
    EXPECT_NEAR(full[15], 0.15f * 0.64f + 0.6f, 1e-6f);
}

// A camera pass stores the view only while none is held. An enabled pass uses the stored view for
// the landmarks and then releases it, so the next call takes a new one.
TEST_F(scene_test, the_camera_pass_hands_on_the_view_of_its_first_call)
{
    const base::vec4 away{0, 0, -50, 0};
    rig.defrender.pass_enabled = false;
    camera_pass(&members, true, rig.scene());
    EXPECT_EQ(members.camera_matrix_valid, 1);
    // A copy, because the last pass of this test overwrites members.camera_matrix.
    const std::vector<float> taken(members.camera_matrix, members.camera_matrix + 16);
    EXPECT_TRUE(rig.sighteff.calls.empty());

    // Moves the eye and rebuilds the matrix, so that the stored view differs from the current one.
    // Without this the landmarks would receive equal numbers from either.
    rig.camera->set_position(&away, false);
    rig.camera->build_view_projection(0, 0);
    rig.defrender.pass_enabled = true;
    members.show_markers = 1;
    camera_pass(&members, true, rig.scene());
    EXPECT_EQ(members.camera_matrix_valid, 0);
    EXPECT_EQ(rig.sighteff.calls.size(), 1u);
    ASSERT_EQ(rig.landmarks.matrices.size(), 1u);
    EXPECT_EQ(rig.landmarks.matrices[0], taken) << "the matrix of the first pass after the last enabled one";
    EXPECT_EQ(rig.select.matrices.size(), 1u);
    EXPECT_EQ(rig.scenespr.calls, (std::vector<std::string>{"update 3", "draw 3"}));

    rig.mapeff.active = true; // the map in use but not shown keeps the marks
    members.show_markers = 0;
    camera_pass(&members, true, rig.scene());
    // The recorded calls add up over the test, so unchanged counts mean that this pass added no
    // landmarks or sprites.
    EXPECT_EQ(rig.landmarks.matrices.size(), 1u);
    EXPECT_NE(std::vector<float>(members.camera_matrix, members.camera_matrix + 16), taken)
        << "taken again after an enabled pass";
    EXPECT_EQ(rig.scenespr.calls.size(), 2u);
}

// Follows the markers tick by tick. The aimed unit and the target differ at first, then become the
// same unit, which is what lets a waiting designation be accepted.
TEST_F(scene_test, markers_fade_and_a_held_target_is_accepted)
{
    const screen_size screen{320, 240};
    const float ahead[4] = {0, 0, 10, 0};
    std::copy(ahead, ahead + 4, tank.aim_point);
    // The enemy stands 2 to the right and 20 ahead, off the centre, while the aim point lies on
    // the view axis.
    enemy.position[2] = 20, enemy.position[0] = 2;
    tank.aimed = &other;
    tank.target = &enemy;
    const auto& current_sprite = rig.scenespr.sprites[1];
    const auto& selected_sprite = rig.scenespr.sprites[2];

    EXPECT_FALSE(update_markers(&members, &v, 0.1f, screen, rig.scene()));
    EXPECT_EQ(current_sprite.shown, 1);
    EXPECT_EQ(current_sprite.alpha, 0xffffffffu) << "a new unit under the sight is opaque";
    EXPECT_EQ(current_sprite.rect[0], 0.0f);
    EXPECT_FLOAT_EQ(current_sprite.rect[2], 1.1f);
    EXPECT_EQ(current_sprite.size, 0.5f);
    EXPECT_EQ(selected_sprite.shown, 0) << "the selected marker waits for the aim fade";

    for (int i = 0; i < 15; ++i)
        update_markers(&members, &v, 0.1f, screen, rig.scene());
    // The top byte is the alpha; the shift drops the colour, which need not be 0.
    EXPECT_EQ(current_sprite.alpha >> 24, 0u) << "faded out after 1.5 s";
    EXPECT_EQ(selected_sprite.shown, 1);
    EXPECT_GT(selected_sprite.rect[0], 0.0f) << "the target lies right of the centre";

    // The target comes under the sight while a designation awaits: accepted once.
    tank.aimed = &enemy;
    v.marker_flag = 1;
    // The target has to be held: fifteen ticks of 0.1 s return false, and the sixteenth returns
    // true. That call clears marker_flag, so the one after it returns false again.
    for (int i = 0; i < 15; ++i)
        EXPECT_FALSE(update_markers(&members, &v, 0.1f, screen, rig.scene())) << "tick " << i;
    EXPECT_TRUE(update_markers(&members, &v, 0.1f, screen, rig.scene()));
    EXPECT_EQ(v.marker_flag, 0);
    EXPECT_EQ(members.marker_timer, 1.0f);
    EXPECT_EQ(selected_sprite.shown, 0);
    EXPECT_FALSE(update_markers(&members, &v, 0.1f, screen, rig.scene()));

    // A point behind the eye hides its sprite, which keeps its rectangle.
    const float behind[4] = {0, 0, -10, 0};
    // current_sprite is a reference to the live sprite, so the old value has to be copied before
    // the call.
    const float rect_before = current_sprite.rect[1];
    EXPECT_FALSE(
        place_marker(members, 1, behind, rig.camera->get_view_projection()->m[0], screen, 0.5f, 1.0f, rig.scene()));
    EXPECT_EQ(current_sprite.shown, 0);
    EXPECT_EQ(current_sprite.rect[1], rect_before);

    members.move_point_timer = 3.0f;
    members.move_point[2] = 10;
    // A step of 0 s leaves the timer of 3 s running, so when the marker disappears below, the
    // health of 0 is the cause and not an expired timer.
    update_markers(&members, &v, 0.0f, screen, rig.scene());
    EXPECT_EQ(rig.scenespr.sprites[3].shown, 1);
    EXPECT_EQ(rig.scenespr.sprites[3].size, 0.75f);
    tank.health = 0;
    update_markers(&members, &v, 0.0f, screen, rig.scene());
    EXPECT_EQ(rig.scenespr.sprites[3].shown, 0) << "a dead vehicle shows no markers";
}

// Fade 1 is opaque, less fades the alpha in; beyond 0.75 of the visibility the marker fades
// further towards transparent.
TEST_F(scene_test, far_markers_fade_towards_transparent)
{
    struct marker_case {
        float z, fade, visibility;
        bool visible;
        u32 alpha;
    };
    // Fade 0.5 gives 127 of 255, or 0x7f. Lowering the visibility from 13.4 to 13.3 lifts the
    // ratio from 0.746 to 0.752, past 0.75, and the alpha drops to 0x3f; at ratio 1 it is 0. The
    // cases share one sprite, so the last must follow one that ends in 0x00ffffff, the colour it
    // expects to find kept.
    const marker_case cases[] = {
        {10, 1.0f, 1000, true, 0xffffffffu},   {10, 0.5f, 1000, true, 0x7fffffffu},
        {10, 0.5f, 13.4f, true, 0x7fffffffu}, // 10 / 13.4 is just below 0.75
        {10, 0.5f, 13.3f, true, 0x3fffffffu},  {10, 1.0f, 10, true, 0x00ffffffu},
        {-10, 1.0f, 1000, false, 0x00ffffffu}, // behind the eye: the last colour stays
    };
    // Taken once for all cases, as the camera does not move between them.
    const float* vp = rig.camera->get_view_projection()->m[0];
    for (const marker_case& c : cases) {
        rig.weatherman.visibility = c.visibility;
        const float point[4] = {0, 0, c.z, 0};
        EXPECT_EQ(place_marker(members, 1, point, vp, {320, 240}, 0.5f, c.fade, rig.scene()), c.visible)
            << "z " << c.z << " fade " << c.fade << " visibility " << c.visibility;
        EXPECT_EQ(rig.scenespr.sprites[1].alpha, c.alpha)
            << "z " << c.z << " fade " << c.fade << " visibility " << c.visibility;
    }
}

} // namespace
