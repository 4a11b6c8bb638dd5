/*
 * Appends drawing operations to a list of commands that build_batches replays later, so the order
 * of calls is the order of effect. State commands and figures share the list. The script
 * operations map their points through two scale vectors and then use the same recording calls.
 * Clearing the list forgets the remembered pen colour but keeps the script scale and the skip
 * switch.
 */
#include "render/lines/line_recorder.h"

#include <cstring>

namespace lines {

namespace {

void copy4(float out[4], const float p[4])
{
    std::memcpy(out, p, 4 * sizeof(float));
}

} // namespace

// Fields that the caller does not set are zero. The reference points into the array and may dangle
// after the next append, so it is filled in at once.
s_line_cmd& h_line_recorder::append(cmd_kind kind)
{
    s_line_cmd cmd{};
    cmd.kind = kind;
    cmds_.push_back(cmd);
    return cmds_[cmds_.size() - 1];
}

void h_line_recorder::clear()
{
    cmds_.clear();
    last_pen_ = 0;
}

void h_line_recorder::set_color(u32 argb)
{
    append(cmd_kind::colour).colour = argb;
}

void h_line_recorder::set_pen_color(u32 argb)
{
    append(cmd_kind::pen_colour).colour = argb;
    // Remembered for the closing side of a polyline; 0 counts as no pen.
    last_pen_ = argb;
}

void h_line_recorder::set_width(float width)
{
    // The builder works with half widths: 0.01 is stored as 0.005.
    append(cmd_kind::width).value = width * 0.5f;
}

void h_line_recorder::set_angle_step(float radians)
{
    append(cmd_kind::angle_step).value = radians;
}

void h_line_recorder::set_transform(const float m[16], bool projective)
{
    s_line_cmd& cmd = append(cmd_kind::transform);
    std::memcpy(cmd.matrix, m, sizeof cmd.matrix);
    cmd.flag_a = projective;
}

void h_line_recorder::set_pointed_end()
{
    append(cmd_kind::pointed).flag_a = true;
}

void h_line_recorder::set_depth_test(bool on)
{
    append(cmd_kind::depth_test).flag_a = on;
}

void h_line_recorder::add_line(const float a[4], const float b[4], bool clip)
{
    s_line_cmd& cmd = append(cmd_kind::line);
    copy4(cmd.p1, a);
    copy4(cmd.p2, b);
    cmd.flag_c = clip;
}

// Points are four floats apart. An empty list returns early, because count - 1 would wrap around
// below.
void h_line_recorder::add_polyline(const float* points, u32 count, bool closed, bool clip)
{
    if (count == 0)
        return;
    // Enough for count - 1 sides, a pen command and the closing side: 5 commands for 4 points.
    cmds_.reserve_exact(cmds_.size() + count + 1);
    for (u32 i = 0; i + 1 < count; ++i)
        add_line(points + 4 * i, points + 4 * (i + 1), clip);
    if (closed) {
        // Recorded again so that the closing side starts from the remembered pen, whatever the
        // sides before it did to the build state.
        if (last_pen_)
            append(cmd_kind::pen_colour).colour = last_pen_;
        add_line(points, points + 4 * (count - 1), clip);
    }
}

void h_line_recorder::add_rectangle(const float a[4], const float b[4])
{
    s_line_cmd& cmd = append(cmd_kind::rectangle);
    copy4(cmd.p1, a);
    copy4(cmd.p2, b);
}

void h_line_recorder::add_sector(const float centre[4], const float b[4], const float c[4], bool xy_plane)
{
    s_line_cmd& cmd = append(cmd_kind::sector);
    copy4(cmd.p0, centre);
    copy4(cmd.p1, b);
    copy4(cmd.p2, c);
    cmd.flag_b = xy_plane;
}

void h_line_recorder::add_circle(const float centre[4], float radius)
{
    s_line_cmd& cmd = append(cmd_kind::circle);
    copy4(cmd.p0, centre);
    cmd.value = radius;
}

// The third corner goes into p0, after p1 and p2, as the triangle command expects.
void h_line_recorder::add_filled_triangle(const float a[4], const float b[4], const float c[4])
{
    s_line_cmd& cmd = append(cmd_kind::triangle);
    copy4(cmd.p1, a);
    copy4(cmd.p2, b);
    copy4(cmd.p0, c);
}

// With A = (2, 3) and B = (10, 20) the point (1, 1) becomes (12, 23). Both vectors start at zero,
// so script_line_scale has to come first or the points fall on the origin.
void h_line_recorder::script_point(const float* xy, float out[4]) const
{
    out[0] = xy[0] * scale_a_[0] + scale_b_[0];
    out[1] = xy[1] * scale_a_[1] + scale_b_[1];
    out[2] = 0.0f;
    out[3] = 0.0f;
}

// A fill of 0 records nothing and leaves the earlier fill in force. The width is scaled now, so a
// later script_line_scale does not alter it.
void h_line_recorder::script_pen(u32 colour, u32 fill, float width)
{
    set_color(colour);
    if (fill)
        append(cmd_kind::fill_colour).colour = fill;
    skip_ = colour == script_skip_colour;
    set_width(scale_a_[2] * width);
}

void h_line_recorder::script_line(const float* xy, u32 float_count)
{
    if (skip_)
        return;
    const u32 points = float_count / 2;
    // Testing i + 1 < points keeps zero points from wrapping. Three points give two lines; an odd
    // last float is ignored.
    for (u32 i = 0; i + 1 < points; ++i) {
        float a[4], b[4];
        script_point(xy + 2 * i, a);
        script_point(xy + 2 * (i + 1), b);
        add_line(a, b, true);
    }
}

void h_line_recorder::script_polygon(const float* xy, u32 float_count)
{
    if (skip_)
        return;
    const u32 points = float_count / 2;
    float first[4];
    if (points >= 3)
        script_point(xy, first);
    // Makes a fan around the first point: four points give 0, 1, 2 and 0, 2, 3. The outline should
    // therefore be convex. Below three points the loop does not run, so first is not read unset.
    for (u32 i = 2; i < points; ++i) {
        float b[4], c[4];
        script_point(xy + 2 * (i - 1), b);
        script_point(xy + 2 * i, c);
        add_filled_triangle(first, b, c);
    }
}

// a holds the x, y and width factors, then the x and y offsets.
void h_line_recorder::script_line_scale(const float a[5])
{
    const float scale_a[4] = {a[0], a[1], a[2], 0.0f}, scale_b[4] = {a[3], a[4], 0.0f, 0.0f};
    copy4(scale_a_, scale_a);
    copy4(scale_b_, scale_b);
}

} // namespace lines
