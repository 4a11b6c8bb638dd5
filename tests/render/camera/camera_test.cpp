// The camera: its matrices, planes and tests, point and ray conversions, speeds, the state stack
// and its saved form. Only the aspect and the screen projection need a device.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/camera/camera.h"
#include "render/camera/camera_math.h"
#include "tests/support/outside/render_rig.h"

namespace {

using base::mat4;
using base::vec4;

// The deleter calls destroy() instead of delete, so the camera ends its life through its own
// method. With the default null manager there is no render device, and the tests below count on
// the fallback values that follow from that.
std::unique_ptr<render::camera, void (*)(render::camera*)> make_camera(i_objman* manager = nullptr)
{
    base::h_mes_objdesc desc("camera", manager);
    return {new render::camera(&desc), [](render::camera* c) { c->destroy(); }};
}

// Time reaches the camera only as a message, so a test decides exactly how many seconds have
// passed.
void tick(render::camera* cam, float seconds)
{
    h_mes_tick msg(seconds);
    cam->handle_message(&msg);
}

// Written for row vectors: the third row is (sin, 0, cos), so a positive angle turns the forward
// axis from +z toward +x.
mat4 rotation_y(float angle)
{
    mat4 m = render::identity_matrix();
    m.m[0][0] = std::cos(angle);
    m.m[0][2] = -std::sin(angle);
    m.m[2][0] = std::sin(angle);
    m.m[2][2] = std::cos(angle);
    return m;
}

// Speeds first: the module's first "tick" only takes the previous values.
TEST(camera, speeds_from_ticks)
{
    auto cam = make_camera();
    const vec4 far_away{100, 0, 0, 0};
    cam->set_position(&far_away, false);
    tick(cam.get(), 0.05f);
    tick(cam.get(), 0.05f);
    EXPECT_FLOAT_EQ(cam->get_linear_speed(), 0.0f) << "the jump before the first tick is not measured";

    const vec4 moved{103, 0, 4, 0};
    cam->set_position(&moved, false);
    const mat4 turned = rotation_y(0.25f);
    cam->set_orientation(&turned);
    tick(cam.get(), 0.06f);
    EXPECT_FLOAT_EQ(cam->get_linear_speed(), 0.0f) << "no sample before 0.1 s";
    // 0.06 + 0.05 = 0.11 s passes the 0.1 s limit, so this tick takes the sample. From (100, 0, 0)
    // to (103, 0, 4) is 5 units, and the factor is a fixed 10: dividing by the real 0.11 s would
    // give about 45.5 instead of 50. The turn of 0.25 becomes 2.5 in the same way.
    tick(cam.get(), 0.05f);
    EXPECT_NEAR(cam->get_linear_speed(), 50.0f, 1e-3f) << "5 units in the sample, times 10";
    EXPECT_NEAR(cam->get_angular_speed(), 2.5f, 1e-3f);
}

TEST(camera, defaults)
{
    auto cam = make_camera();
    const mat4& p = *cam->get_projection_matrix();
    // The default field of view is 60 degrees, so m[1][1] is 1 / tan(30 degrees) = 1.7320508, and
    // m[0][0] is that divided by the aspect 4/3. The depth terms follow from near 0.1 and far
    // 1000.
    EXPECT_NEAR(p.m[0][0], 1.2990381f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 1.7320508f, 1e-6f);
    EXPECT_NEAR(p.m[2][2], 1000.0f / 999.9f, 1e-6f);
    EXPECT_NEAR(p.m[3][2], -0.1f * 1000.0f / 999.9f, 1e-6f);
    EXPECT_FLOAT_EQ(p.m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(p.m[3][3], 0.0f);
    EXPECT_EQ(cam->get_direction()->z, 1.0f);
    float aspect = 0;
    EXPECT_NEAR(cam->get_fov(&aspect), 1.0471976f, 1e-7f);
    EXPECT_NEAR(aspect, 4.0f / 3.0f, 1e-6f);
    EXPECT_EQ(cam->get_fov_again(nullptr), cam->get_fov(nullptr));

    // Before the first frustum update every plane is zero: spheres always intersect.
    const vec4 anywhere{0, 0, -500, 0};
    // With a zero plane the signed distance is 0, which is neither beyond the radius on the
    // outside nor on the inside, so the answer is 1, even for a point far behind the camera.
    EXPECT_EQ(cam->test_sphere(&anywhere, 1.0f), 1u);
    EXPECT_EQ(cam->test_sphere_4_planes(&anywhere, 1.0f), 1u);
}

TEST(camera, zoom_and_projection)
{
    auto cam = make_camera();
    // set_zoom returns the zoom it replaces, so each call here checks what the one before it did.
    // 0.9996 is accepted although it is below 1, as the third call shows.
    EXPECT_FLOAT_EQ(cam->set_zoom(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(cam->set_zoom(0.9996f), 1.0f) << "the old zoom; 0.5 was refused";
    EXPECT_FLOAT_EQ(cam->set_zoom(2.0f), 0.9996f);
    const float m00 = cam->get_projection_matrix()->m[0][0];
    EXPECT_NEAR(m00, 1.2990381f, 1e-6f) << "zoom alone rebuilds nothing";

    // The new zoom reaches the projection here. Half of 60 degrees divided by zoom 2 is 15
    // degrees, so m[1][1] rises from 1.732 to about 3.732.
    cam->build_view_projection(0.0f, 0.0f);
    const mat4& p = *cam->get_projection_matrix();
    EXPECT_NEAR(p.m[1][1], 1.0f / std::tan(1.0471976f / 4.0f), 1e-5f) << "fov / zoom";
    const float near_plane = std::sqrt(2.0f) * 0.1f; // pushed out by sqrt(zoom)
    const float q = 1000.0f / (1000.0f - near_plane);
    EXPECT_NEAR(p.m[3][2], -near_plane * q, 1e-6f);

    // The zoom is still 2 from above, yet get_near must return the 1.0 passed in, not the distance
    // pushed out by the zoom.
    cam->set_projection(1.0f, 2.0f, 1.0f, 101.0f);
    EXPECT_NEAR(cam->get_projection_matrix()->m[0][0], cam->get_projection_matrix()->m[1][1] / 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(cam->get_near(), 1.0f);
    EXPECT_FLOAT_EQ(cam->get_far(), 101.0f);
    cam->set_projection(1.0f, 0.0f, 1.0f, 101.0f);
    float aspect = 0;
    cam->get_fov(&aspect);
    EXPECT_NEAR(aspect, 4.0f / 3.0f, 1e-6f) << "no render device: 4/3";

    mat4 o;
    // Zoom 2 also narrows the orthographic view: a width of 200 shows 100 units, so m[0][0] is 2 /
    // 100 = 0.02. The depth range is 101 - 1 = 100, which gives 0.01 and -0.01.
    cam->build_ortho(&o, 200.0f, 100.0f);
    EXPECT_FLOAT_EQ(o.m[0][0], 2.0f * 2.0f / 200.0f);
    EXPECT_FLOAT_EQ(o.m[2][2], 1.0f / 100.0f);
    EXPECT_FLOAT_EQ(o.m[3][2], 1.0f / -100.0f);
}

TEST(camera, matrices_follow_position_and_orientation)
{
    auto cam = make_camera();
    mat4 m = rotation_y(0.5f);
    // The fourth row and the position's w of 9 are junk on purpose: neither may reach the world
    // matrix.
    m.m[3][0] = m.m[3][1] = m.m[3][2] = m.m[3][3] = 5.0f;
    cam->set_orientation(&m);
    const vec4 position{1, 2, 3, 9};
    cam->set_position(&position, true);
    const mat4& world = *cam->get_world_matrix();
    EXPECT_FLOAT_EQ(world.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(world.m[3][2], 3.0f);
    EXPECT_FLOAT_EQ(world.m[3][3], 1.0f) << "the fourth row is stored as (0, 0, 0, 1)";
    EXPECT_NEAR(cam->get_direction()->x, std::sin(0.5f), 1e-6f);

    // The view matrix has to be the inverse of the world matrix, so their product is the identity.
    const mat4 product = render::multiply(*cam->get_view_matrix(), world);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f) << i << j;
    // Row vectors put the view first in the product. The entry compared is the view's own m[2][2],
    // cos 0.5 or about 0.878, because the projection's last column only picks out z; it therefore
    // shows that the turn has arrived.
    const mat4 vp = render::multiply(*cam->get_view_matrix(), *cam->get_projection_matrix());
    EXPECT_NEAR(cam->get_view_projection()->m[2][3], vp.m[2][3], 1e-6f);
}

TEST(camera, lod_and_distances)
{
    auto cam = make_camera();
    // The level is the number of thresholds the distance has passed: 30 passes only 10, 60 passes
    // both, 5 passes none. With a count of 0 the level is 0 at any distance.
    const float thresholds[] = {10, 50};
    const vec4 p30{30, 0, 0, 0}, p60{0, 60, 0, 0}, p5{0, 0, 5, 0};
    EXPECT_EQ(cam->select_lod(&p30, thresholds, 2, false), 1u);
    EXPECT_EQ(cam->select_lod(&p60, thresholds, 2, false), 2u);
    EXPECT_EQ(cam->select_lod(&p5, thresholds, 2, false), 0u);
    EXPECT_EQ(cam->select_lod(&p60, thresholds, 0, false), 0u);
    cam->set_zoom(2.0f);
    EXPECT_EQ(cam->select_lod(&p60, thresholds, 2, true), 1u) << "60 / zoom 2";
    EXPECT_FLOAT_EQ(cam->get_zoomed_distance(&p30), 15.0f);
    const vec4 moved{0, 0, 0, 0};
    cam->set_position(&moved, false); // the reference stays
    EXPECT_FLOAT_EQ(cam->get_zoomed_distance(&p30), 15.0f);
}

TEST(camera, frustum_and_spheres)
{
    auto cam = make_camera();
    // The planes stay zero until this call, so the tests below depend on it. A result of 0 means
    // wholly inside, 1 crossing a plane and 2 wholly outside.
    cam->update_frustum();
    // Looking along +z from the origin; the eye is pulled back by 2 + near.
    const vec4 ahead{0, 0, 50, 0}, behind{0, 0, -40, 0}, left_edge{-37.5f, 0, 50, 0};
    EXPECT_EQ(cam->test_sphere(&ahead, 1.0f), 0u);
    EXPECT_EQ(cam->test_sphere(&behind, 5.0f), 2u);
    // The eye sits 2.1 back, so at z = 50 the depth is 52.1 and the half width 52.1 / 1.299 =
    // 40.1. The centre is 2.6 short of that sideways, about 2.07 measured square to the plane,
    // which is less than the radius 3.
    EXPECT_EQ(cam->test_sphere(&left_edge, 3.0f), 1u) << "straddles the left plane";
    const vec4 far_ahead{0, 0, 5000, 0};
    EXPECT_EQ(cam->test_sphere(&far_ahead, 1.0f), 2u);
    const vec4 high{0, 1000, 60, 0};
    EXPECT_EQ(cam->test_sphere(&high, 1.0f), 2u);
    EXPECT_EQ(cam->test_sphere_4_planes(&high, 1.0f), 0u) << "top and bottom are not tested";

    const vec4* planes = cam->get_frustum_planes();
    // Unit normals make a plane's value a true distance, which is what allows comparing it with a
    // sphere's radius.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(base::length3(planes[i]), 1.0f, 1e-5f) << i;
    // The near plane (c2 + c3) of the eye pulled back by 2.1: (0, 0, q + 1, 2.1 q - 0.1 q + 2.1) / (q + 1).
    const float q = 1000.0f / 999.9f;
    EXPECT_NEAR(planes[0].z, 1.0f, 1e-6f);
    // This comes to about 4.1002 / 2.0001 = 2.05, so the plane lies at z = -2.05. The sphere at z
    // = -40 then measures -37.95, well past its radius of 5.
    EXPECT_NEAR(planes[0].w, (2.0f * q + 2.1f) / (q + 1.0f), 1e-5f);
}

TEST(camera, project_and_unproject)
{
    auto cam = make_camera();
    const vec4 pos{10, 0, 0, 0};
    cam->set_position(&pos, false);
    // The camera stands at x = 10, so the first point is straight ahead and lands in the middle of
    // the 800 by 600 screen. The second is 10 to the right and 5 up.
    const vec4 in[2] = {{10, 0, 100, 0}, {20, 5, 50, 0}};
    vec4 screen[2];
    cam->project_points(screen, in, 800, 600, nullptr, 2);
    EXPECT_NEAR(screen[0].x, 400.0f, 0.5f);
    EXPECT_NEAR(screen[0].y, 300.0f, 0.5f);
    EXPECT_GT(screen[1].x, 400.0f);
    EXPECT_LT(screen[1].y, 300.0f) << "up is toward the top of the screen";
    EXPECT_NEAR(screen[0].w, 1.0f, 1e-3f);

    // Back along the ray by the distance from the eye.
    const vec4 pixel[1] = {{screen[1].x, screen[1].y, base::distance3(in[1], pos), 0}};
    vec4 world[1];
    // The third component of pixel is a distance along the ray, not a depth value: sqrt(100 + 25 +
    // 2500), about 51.2, although the point's z is 50.
    cam->unproject_points(world, pixel, 800, 600, nullptr, 1, false);
    EXPECT_NEAR(world[0].x, 20.0f, 0.05f);
    EXPECT_NEAR(world[0].y, 5.0f, 0.05f);
    EXPECT_NEAR(world[0].z, 50.0f, 0.05f);

    vec4 dir, origin;
    const float centre[2] = {400, 300};
    cam->get_screen_ray(&dir, &origin, centre, 800, 600, nullptr, false);
    EXPECT_FLOAT_EQ(origin.x, 10.0f);
    EXPECT_NEAR(dir.z, 1.0f, 1e-6f);
    const float corner[2] = {0, 0};
    // Pixel (0, 0) is the top left corner, so the perspective ray leans left and up. In the
    // orthographic case below the direction stays and the origin moves left instead.
    cam->get_screen_ray(&dir, &origin, corner, 800, 600, nullptr, false);
    EXPECT_LT(dir.x, 0.0f);
    EXPECT_GT(dir.y, 0.0f);
    EXPECT_NEAR(base::length3(dir), 1.0f, 1e-6f);
    cam->get_screen_ray(&dir, &origin, corner, 800, 600, nullptr, true);
    EXPECT_NEAR(dir.z, 1.0f, 1e-6f) << "ortho rays run along the view";
    EXPECT_LT(origin.x, 10.0f);
}

TEST(camera, state_stack)
{
    auto cam = make_camera();
    EXPECT_FALSE(cam->pop_state());
    const vec4 a{1, 2, 3, 0};
    // Passing true moves the reference position along with the position, so the stack has both to
    // restore.
    cam->set_position(&a, true);
    cam->set_zoom(3.0f);
    cam->push_state();
    const vec4 b{7, 7, 7, 0};
    cam->set_position(&b, true);
    cam->set_zoom(1.5f);
    EXPECT_TRUE(cam->pop_state());
    EXPECT_EQ(cam->get_position()->x, 1.0f);
    EXPECT_EQ(cam->get_reference_position()->z, 3.0f);
    // The returned old zoom is used as a getter: 3 is the pushed value, so the 1.5 set afterwards
    // is gone.
    EXPECT_FLOAT_EQ(cam->set_zoom(1.0f), 3.0f);
    EXPECT_EQ(cam->get_world_matrix()->m[3][1], 2.0f);
    EXPECT_FALSE(cam->pop_state());
}

std::vector<char> saved(render::camera* cam)
{
    std::vector<char> out;
    base::h_mes_save msg(&out);
    cam->handle_message(&msg);
    return out;
}

// Reading advances the buffer and counts errors in it, so callers look there for the outcome.
void load(render::camera* cam, base::h_state_buf* in)
{
    base::h_mes_load msg(in);
    cam->handle_message(&msg);
}

TEST(camera, save_and_load)
{
    u32 rows = 0;
    auto cam = make_camera();
    const s_state_field* layout = cam->get_state_layout(&rows);
    u32 bytes = 0;
    for (u32 i = 0; i < rows; ++i)
        bytes += layout[i].size;
    // The row count and byte sum pin the saved form. A changed field moves the offsets 700 and 704
    // that these tests patch by hand.
    EXPECT_EQ(rows, 24u);
    EXPECT_EQ(bytes, 700u);

    const vec4 a{1, 2, 3, 0}, b{4, 5, 6, 0};
    cam->set_position(&a, true);
    cam->push_state();
    cam->set_position(&b, false);
    cam->push_state();
    cam->set_zoom(2.5f);
    const std::vector<char> image = saved(cam.get());
    // After the 700 bytes of fields come the stack's capacity and count, 4 bytes each, then one
    // record of 656 bytes for each pushed state: 2020 bytes in all.
    ASSERT_EQ(image.size(), 700u + 8u + 2u * 656u);

    auto other = make_camera();
    base::h_state_buf in(image);
    load(other.get(), &in);
    EXPECT_EQ(in.errors, 0u);
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(other->get_position()->x, 4.0f);
    EXPECT_FLOAT_EQ(other->set_zoom(1.0f), 2.5f);
    // States come back last in, first out: the first pop gives the second push at x = 4, the next
    // one x = 1.
    EXPECT_TRUE(other->pop_state());
    EXPECT_EQ(other->get_position()->x, 4.0f);
    EXPECT_TRUE(other->pop_state());
    EXPECT_EQ(other->get_position()->x, 1.0f);
    EXPECT_FALSE(other->pop_state());

    // A stored capacity below the count still loads every record.
    std::vector<char> small = image;
    const u32 one = 1;
    // Offset 700 is the capacity, now 1, while the count at 704 still says 2.
    std::memcpy(small.data() + 700, &one, 4);
    base::h_state_buf in_small(small);
    load(other.get(), &in_small);
    EXPECT_EQ(in_small.errors, 0u);
    EXPECT_TRUE(other->pop_state());
    EXPECT_TRUE(other->pop_state());
}

TEST(camera, load_trusts_no_count_from_the_stream)
{
    auto cam = make_camera();
    std::vector<char> image = saved(cam.get());
    const u32 huge = 0x7FFFFFFF;
    std::memcpy(image.data() + 700, &huge, 4);
    std::memcpy(image.data() + 704, &huge, 4);
    image.resize(image.size() + 656); // one record's bytes follow, not two billion

    auto other = make_camera();
    // One state is pushed beforehand so that the failed pop after the load proves the old stack
    // was dropped.
    other->push_state();
    base::h_state_buf in(image);
    load(other.get(), &in);
    EXPECT_EQ(in.errors, 1u);
    EXPECT_FALSE(other->pop_state()) << "nothing read, the stack emptied";

    std::vector<char> cut = saved(cam.get());
    // 702 leaves two of the capacity's four bytes, so the read fails inside a value and not
    // between two.
    cut.resize(702); // the capacity itself is cut short
    base::h_state_buf in_cut(cut);
    load(other.get(), &in_cut);
    EXPECT_GE(in_cut.errors, 1u);
    EXPECT_FALSE(other->pop_state());
}

TEST(camera, aspect_and_screen_projection_from_the_device)
{
    // This camera is made with the rig's manager, which is how it finds a device. The name in its
    // description has to match the key used to look it up.
    test::render_rig rig([](test::render_rig& r) {
        base::h_mes_objdesc desc("camera", &r.manager);
        r.add(new render::camera(&desc));
    });
    const base::s_object_key key{"i_camera", "camera"};
    auto* cam = static_cast<i_camera*>(rig.manager.find_object(&key));
    ASSERT_NE(cam, nullptr);
    // An aspect of 0 asks for the device's own, here 320 by 240.
    cam->set_projection(1.0f, 0.0f, 0.5f, 100.0f);
    float aspect = 0;
    cam->get_fov(&aspect);
    EXPECT_NEAR(aspect, 320.0f / 240.0f, 1e-3f);

    mat4 m;
    cam->build_screen_ortho(&m, 1.0f);
    // The scale is 1 / 7.639437, about 0.1309, so the 320 pixels of width span 41.89 units and
    // m[0][0] is about 0.0477. The height of 240 gives 31.42 units and 0.0637.
    const float s = 1.0f / (1.0f * 1.0f * 7.639437f);
    EXPECT_NEAR(m.m[0][0], 2.0f / (320.0f * s), 1e-5f);
    EXPECT_NEAR(m.m[1][1], 2.0f / (240.0f * s), 1e-5f);
    EXPECT_FLOAT_EQ(m.m[3][3], 1.0f);
}

} // namespace
