// Recording line commands and building them into segment and triangle batches, and widening
// segments into quads, without a device.
#include <gtest/gtest.h>

#include <cmath>

#include "render/lines/line_builder.h"
#include "render/lines/line_recorder.h"

namespace {

using namespace lines;

struct built {
    line_batch segments, triangles;
    s_build_state state;
};

// Every call starts from a fresh state, so no colour or width carries over from an earlier build.
// The recorder is not cleared: a test that reuses one calls clear itself, or the old commands
// would be built again.
built build(const h_line_recorder& rec)
{
    built b;
    build_batches(rec.commands().data(), rec.commands().size(), &b.state, &b.segments, &b.triangles);
    return b;
}

const float origin[4] = {0, 0, 0, 1};
const float right[4] = {1, 0, 0, 1};
const float up[4] = {0, 1, 0, 1};

// Looks at positions only, all four components; colours and widths are not checked.
bool all_finite(const line_batch& batch)
{
    for (const s_line_element& e : batch)
        for (float v : e.position)
            if (!std::isfinite(v))
                return false;
    return true;
}

TEST(line_builder, pen_colour_applies_to_the_next_figure_only)
{
    h_line_recorder rec;
    rec.set_color(0xFF0000FF);
    rec.set_pen_color(0xFFFF0000);
    rec.add_line(origin, right, false);
    rec.add_line(origin, up, false);
    const built b = build(rec);
    // Two elements make a segment, its start and its end, so the two lines give four.
    ASSERT_EQ(b.segments.size(), 4u);
    EXPECT_EQ(b.segments[0].colour1, 0xFFFF0000u); // gradient from the pen colour
    EXPECT_EQ(b.segments[1].colour1, 0xFF0000FFu);
    EXPECT_EQ(b.segments[2].colour1, 0xFF0000FFu); // plain
    EXPECT_EQ(b.segments[0].half_width, default_half_width);
    EXPECT_EQ(b.segments[3].position[1], 1.0f);
    EXPECT_EQ(b.segments[3].position[3], 1.0f);
}

TEST(line_builder, closed_polyline_records_its_closing_line_with_the_pen_again)
{
    h_line_recorder rec;
    rec.set_pen_color(0xFF00FF00);
    const float points[12] = {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1};
    rec.add_polyline(points, 3, true, false);
    const auto& cmds = rec.commands();
    // The pen colour is spent by the first figure that uses it, so without the second pen command
    // the closing line would be plain. The closing line is recorded from point 0 to point 2.
    ASSERT_EQ(cmds.size(), 5u); // pen, line 0-1, line 1-2, pen again, line 0-2
    EXPECT_EQ(cmds[3].kind, cmd_kind::pen_colour);
    EXPECT_EQ(cmds[4].kind, cmd_kind::line);
    EXPECT_EQ(cmds[4].p1[0], 0.0f);
    EXPECT_EQ(cmds[4].p2[1], 1.0f);
    rec.clear();
    // Clearing forgets the pen too, so a later closed polyline cannot repeat an old one.
    EXPECT_EQ(rec.last_pen_colour(), 0u);
}

TEST(line_builder, circles_and_sectors_follow_the_angle_step)
{
    h_line_recorder rec;
    rec.add_circle(origin, 2.0f);
    built b = build(rec);
    // The default step is 5 degrees: 360 / 5 = 72 segments, each with its own two end points.
    ASSERT_EQ(b.segments.size(), 2u * 72u);
    EXPECT_NEAR(b.segments[0].position[2], 2.0f, 1e-3f); // the x-z plane, from +z (fast cosine)
    EXPECT_NEAR(b.segments[1].position[0], 2.0f * std::sin(6.2831853f / 72), 1e-4f);
    // Element 143 ends the last segment and has to meet the start at +z, or the circle would stay
    // open.
    EXPECT_NEAR(b.segments[143].position[2], 2.0f, 1e-3f);

    // A quarter sector: two radii and 18 arc segments of 5 degrees.
    const float east[4] = {1, 0, 0, 1}, north[4] = {0, 0, 1, 1};
    rec.clear();
    rec.set_pen_color(0xFF00FF00);
    rec.add_sector(origin, east, north, false);
    b = build(rec);
    // Elements 0 and 1 are the first radius, 2 to 37 the arc and 38 and 39 the radius back, so the
    // hub is at 0 and 39, and the arc ends at 37.
    ASSERT_EQ(b.segments.size(), 2u * 20u);
    EXPECT_EQ(b.segments[0].colour1, 0xFF00FF00u); // the hub
    // No colour was set, so the rim has the state's initial 0, and only the hub shows the pen.
    EXPECT_EQ(b.segments[1].colour1, 0u);
    EXPECT_EQ(b.segments[39].colour1, 0xFF00FF00u);
    // The sweep runs from the arm that a positive turn carries onto the other.
    EXPECT_NEAR(b.segments[1].position[2], 1.0f, 1e-4f);
    EXPECT_NEAR(b.segments[37].position[0], 1.0f, 1e-3f);

    // The same in the x-y plane.
    rec.clear();
    rec.add_sector(origin, east, north, true);
    b = build(rec);
    EXPECT_NEAR(b.segments[1].position[1], 1.0f, 1e-4f);
    EXPECT_EQ(b.segments[1].position[2], 0.0f);
}

TEST(line_builder, angle_steps_that_are_not_positive_stay_bounded)
{
    EXPECT_EQ(arc_segments(6.2831853f, 0.0f), 72u);
    EXPECT_EQ(arc_segments(6.2831853f, -1.0f), 72u);
    EXPECT_EQ(arc_segments(6.2831853f, NAN), 72u);
    // A full turn at this step would need about 6.3e12 segments, more than a u32 holds, so the cap
    // must apply before the conversion.
    EXPECT_EQ(arc_segments(6.2831853f, 1e-12f), max_arc_segments);
    h_line_recorder rec;
    rec.set_angle_step(0.0f);
    rec.add_circle(origin, 1.0f);
    // A step of 100 radians is longer than the whole turn, so the count comes out as 0.
    rec.set_angle_step(100.0f);
    rec.add_circle(origin, 1.0f);
    const built b = build(rec);
    EXPECT_EQ(b.segments.size(), 2u * 72u); // the second circle has no segment
    EXPECT_TRUE(all_finite(b.segments));
}

TEST(line_builder, pointed_lines_split_at_the_middle)
{
    h_line_recorder rec;
    rec.set_color(0xFFFFFFFF);
    rec.set_pen_color(0xFF000000);
    rec.set_pointed_end();
    rec.add_line(origin, right, false);
    rec.add_line(origin, up, false);
    const built b = build(rec);
    // The pointed line is split in two, 0 to 0.5 and 0.5 to 1, which makes 4 elements; the plain
    // line adds 2. The pen colours the start of the first half only.
    ASSERT_EQ(b.segments.size(), 6u);
    EXPECT_EQ(b.segments[1].position[0], 0.5f);
    EXPECT_EQ(b.segments[0].colour1, 0xFF000000u);
    EXPECT_EQ(b.segments[2].colour1, 0xFFFFFFFFu);
    EXPECT_TRUE(b.segments[3].pointed);
    EXPECT_FALSE(b.segments[5].pointed); // the next line is plain again

    s_line_vertex quad[4];
    ASSERT_TRUE(segment_quad(b.segments[2], b.segments[3], 1.0f, quad));
    EXPECT_EQ(quad[2].position[0], 1.0f);
    // Both corners at the far end share one y, so the quad closes to a tip at x = 1.
    EXPECT_EQ(quad[2].position[1], quad[3].position[1]);
}

TEST(line_builder, projective_lines_clip_at_the_near_plane)
{
    // z' = z, w' = 1: the divide keeps z, so z < 0 lies behind.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    h_line_recorder rec;
    rec.set_transform(identity, true);
    // z falls from 1 to -1 between front and back, so the plane is met halfway, at x = 2 and y =
    // 1.
    const float front[4] = {0, 0, 1, 1}, back[4] = {4, 2, -1, 1}, far_back[4] = {0, 0, -2, 1};
    rec.add_line(front, back, true);
    rec.add_line(back, far_back, true);
    rec.add_line(front, back, false);
    const built b = build(rec);
    ASSERT_EQ(b.segments.size(), 4u); // the line wholly behind is dropped
    EXPECT_NEAR(b.segments[1].position[0], 2.0f, 2e-3f);
    EXPECT_NEAR(b.segments[1].position[1], 1.0f, 2e-3f);
    EXPECT_EQ(b.segments[1].position[2], 1.0f);
    EXPECT_NEAR(b.segments[3].position[2], -1.0f, 2e-3f); // not clipped when not asked
}

TEST(line_builder, rectangles_triangles_and_widened_segments)
{
    h_line_recorder rec;
    rec.set_color(0xFF111111);
    rec.set_pen_color(0xFF222222);
    const float a[4] = {-1, -1, 0, 1}, b[4] = {1, 2, 0, 1};
    rec.add_rectangle(a, b);
    rec.add_filled_triangle(a, b, origin);
    built out = build(rec);
    ASSERT_EQ(out.segments.size(), 8u);
    EXPECT_EQ(out.segments[2].position[0], 1.0f);
    EXPECT_EQ(out.segments[2].position[1], -1.0f);
    // Rectangle sides carry their two colours across the line's width, main and pen, unlike a
    // line's gradient, which runs along it.
    EXPECT_EQ(out.segments[2].colour1, 0xFF111111u);
    EXPECT_EQ(out.segments[2].colour2, 0xFF222222u);
    ASSERT_EQ(out.triangles.size(), 3u);
    // The rectangle has used up the pen, so the triangle is filled with the main colour.
    EXPECT_EQ(out.triangles[0].colour1, 0xFF111111u);

    s_line_element s{{0, 0, 0, 1}, 1, 2, 0.5f, false}, e{{2, 0, 0, 1}, 3, 4, 0.5f, false};
    s_line_vertex quad[4];
    ASSERT_TRUE(segment_quad(s, e, 2.0f, quad));
    // Half width 0.5 times aspect 2 puts the corners at y = -1 and 1. Corners 0 and 1 lie at the
    // start, 2 and 3 at the end, and each pair takes colour1 and then colour2.
    EXPECT_FLOAT_EQ(quad[0].position[1], -1.0f); // across the line, y scaled by the aspect
    EXPECT_FLOAT_EQ(quad[1].position[1], 1.0f);
    EXPECT_EQ(quad[1].colour, 2u);
    EXPECT_EQ(quad[3].colour, 4u);

    s_line_element shortish{{0, 0, 5e-6f, 1}, 1, 1, 0.5f, false}, along_z{{0, 0, 1, 1}, 1, 1, 0.5f, false};
    EXPECT_FALSE(segment_quad(s, s, 1.0f, quad));
    EXPECT_FALSE(segment_quad(s, shortish, 1.0f, quad));
    EXPECT_FALSE(segment_quad(s, along_z, 1.0f, quad)); // no x-y direction to widen across
}

TEST(line_builder, script_pen_of_the_skip_colour_silences_figures)
{
    h_line_recorder rec;
    const float scale[5] = {2, 3, 0.5f, 10, 20};
    // Scripts' points become x * 2 + 10 and y * 3 + 20; the 0.5 scales the pen width.
    rec.script_line_scale(scale);
    const float xy[6] = {0, 0, 1, 1, 2, 0};
    rec.script_pen(script_skip_colour, 0, 4);
    rec.script_line(xy, 6);
    rec.script_polygon(xy, 6);
    EXPECT_EQ(rec.commands().size(), 2u); // colour and width only
    // Width 4 scaled by 0.5 is 2, and half of that is recorded.
    EXPECT_EQ(rec.commands()[1].value, 1.0f);

    // The script scale outlives clear: the point (1, 1) below still lands on (12, 23).
    rec.clear();
    rec.script_pen(0xFF00FF00, 0xFF0000FF, 4);
    // The 6 counts floats, not points: three points make two lines or one triangle.
    rec.script_line(xy, 6);
    rec.script_polygon(xy, 6);
    ASSERT_EQ(rec.commands().size(), 6u); // colour, fill, width, two lines, one triangle
    EXPECT_EQ(rec.commands()[1].kind, cmd_kind::fill_colour);
    EXPECT_EQ(rec.commands()[3].p2[0], 12.0f);
    EXPECT_EQ(rec.commands()[3].p2[1], 23.0f);
    EXPECT_TRUE(rec.commands()[3].flag_c);
    EXPECT_EQ(rec.commands()[5].kind, cmd_kind::triangle);
    const built b = build(rec);
    // A script polygon takes the fill colour, not the pen's.
    EXPECT_EQ(b.triangles[0].colour1, 0xFF0000FFu);
}

} // namespace
