/*
 * Replays recorded line commands into two batches, segments as pairs of ends and triangles as
 * triples, and widens a segment into four vertices. build_batches runs the commands in order
 * through one builder: settings change the build state, and figures combine it with their points
 * into elements. The state belongs to the caller, so settings carry over to the next call that is
 * given it. segment_quad works separately, on two finished elements whose positions are already
 * transformed.
 */
#include "render/lines/line_builder.h"

#include <cmath>
#include <cstring>

namespace lines {

namespace {

constexpr float two_pi = 6.2831853f;
constexpr float min_length = 1e-05f;

using base::dot3;
using base::vec4;

vec4 load(const float p[4])
{
    return {p[0], p[1], p[2], 1.0f};
}

vec4 add(vec4 a, vec4 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, 1.0f};
}

vec4 sub(vec4 a, vec4 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, 1.0f};
}

// About the y axis, as a row vector times the rotation matrix.
vec4 rotate_y(vec4 v, float angle)
{
    // A positive quarter turn takes (0, 0, 1) to (1, 0, 0); sector depends on this direction.
    const float c = base::fast_cos(angle), s = base::fast_sin(angle);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c, 1.0f};
}

class builder {
public:
    builder(s_build_state* state, line_batch* segments, line_batch* triangles)
        : st_(*state), segments_(*segments), triangles_(*triangles)
    {
    }

    // Settings return at once and only figures reach the reset at the end. A pen colour therefore
    // survives further settings until the next figure, and a triangle uses it up too, although it
    // does not read it.
    void run(const s_line_cmd& cmd)
    {
        switch (cmd.kind) {
        case cmd_kind::colour:
            st_.line_colour = cmd.colour;
            return;
        case cmd_kind::pen_colour:
            st_.pen_colour = cmd.colour;
            return;
        case cmd_kind::width:
            st_.half_width = cmd.value;
            return;
        case cmd_kind::angle_step:
            st_.angle_step = cmd.value;
            return;
        case cmd_kind::transform:
            std::memcpy(st_.transform.m, cmd.matrix, sizeof cmd.matrix);
            st_.projective = cmd.flag_a;
            return;
        case cmd_kind::pointed:
            st_.pointed = true;
            return;
        case cmd_kind::depth_test:
            st_.depth_test = cmd.flag_a;
            return;
        case cmd_kind::fill_colour:
            st_.fill_colour = cmd.colour;
            return;
        case cmd_kind::line:
            line(load(cmd.p1), load(cmd.p2), cmd.flag_c);
            break;
        case cmd_kind::rectangle:
            rectangle(cmd.p1, cmd.p2);
            break;
        case cmd_kind::sector:
            sector(load(cmd.p0), load(cmd.p1), load(cmd.p2), cmd.flag_b);
            break;
        case cmd_kind::circle:
            circle(load(cmd.p0), cmd.value);
            break;
        case cmd_kind::triangle:
            triangle(load(cmd.p1), load(cmd.p2), load(cmd.p0));
            break;
        default:
            return;
        }
        // A pen colour and a pointed end belong to one figure.
        st_.pen_colour = 0;
        st_.pointed = false;
    }

private:
    u32 pen_or_line() const { return st_.pen_colour ? st_.pen_colour : st_.line_colour; }

    vec4 transform(vec4 p) const
    {
        const auto& m = st_.transform.m;
        vec4 q{p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
               p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
               p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2],
               p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3]};
        if (st_.projective) {
            // The divide by w happens here, so segment tests and moves coordinates that are
            // already divided.
            const float r = base::approx_reciprocal(q.w);
            q = {q.x * r, q.y * r, q.z * r, q.w * r};
        } else {
            q.w = 1.0f;
        }
        return q;
    }

    s_line_element element(vec4 p, u32 colour1, u32 colour2, bool pointed = false) const
    {
        return {{p.x, p.y, p.z, p.w}, colour1, colour2, st_.half_width, pointed};
    }

    // Ends already transformed. With clip, an end behind z = 0 moves to where the segment
    // crosses it; a segment wholly behind is dropped.
    void segment(s_line_element s, s_line_element e, bool clip)
    {
        if (clip && st_.projective) {
            const bool s_behind = s.position[2] < 0.0f, e_behind = e.position[2] < 0.0f;
            if (s_behind && e_behind)
                return;
            if (s_behind || e_behind) {
                s_line_element& moved = s_behind ? s : e;
                const float zs = s.position[2], ze = e.position[2];
                // The signs of zs and ze differ here, so the divisor is not zero. t counts from s
                // whichever end moves: with zs = -1 and ze = 3 it is 0.25, a quarter of the way to
                // e.
                const float t = zs / (zs - ze);
                moved.position[0] = s.position[0] + (e.position[0] - s.position[0]) * t;
                moved.position[1] = s.position[1] + (e.position[1] - s.position[1]) * t;
                moved.position[2] = 1.0f;
                moved.position[3] = 1.0f;
            }
        }
        segments_.push_back(s);
        segments_.push_back(e);
    }

    void line(vec4 a, vec4 b, bool clip)
    {
        const u32 start = pen_or_line(), plain = st_.line_colour;
        if (!st_.pointed) {
            segment(element(transform(a), start, start), element(transform(b), plain, plain), clip);
            return;
        }
        // A pointed line is split in the middle: the first half keeps its full width and carries
        // the colour change, the second narrows to a point at b.
        const vec4 m{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1.0f};
        segment(element(transform(a), start, start), element(transform(m), plain, plain), clip);
        segment(element(transform(m), plain, plain), element(transform(b), plain, plain, true), clip);
    }

    void rectangle(const float a[4], const float b[4])
    {
        const u32 c1 = st_.line_colour, c2 = pen_or_line();
        // Corners skip the transform and the clipping and get z = 1. The two colours lie side by
        // side across the line's width, not along it.
        const vec4 corners[4] = {{a[0], a[1], 1, 1}, {b[0], a[1], 1, 1}, {b[0], b[1], 1, 1}, {a[0], b[1], 1, 1}};
        for (int k = 0; k < 4; ++k)
            segment(element(corners[k], c1, c2), element(corners[(k + 1) % 4], c1, c2), false);
    }

    void polyline(const vec4* points, u32 count, u32 colour1, u32 colour2)
    {
        for (u32 k = 0; k + 1 < count; ++k)
            segment(element(transform(points[k]), colour1, colour2),
                    element(transform(points[k + 1]), colour1, colour2), st_.projective);
    }

    void circle(vec4 centre, float radius)
    {
        const u32 n = arc_segments(two_pi, st_.angle_step);
        auto point = [&](u32 k) {
            const float angle = n ? float(k) * two_pi / float(n) : 0.0f;
            return add(centre, {radius * base::fast_sin(angle), 0, radius * base::fast_cos(angle), 0});
        };
        for (u32 k = 0; k < n; ++k) {
            const vec4 pair[2] = {point(k), point(k + 1)};
            polyline(pair, 2, st_.line_colour, pen_or_line());
        }
    }

    void sector(vec4 centre, vec4 b, vec4 c, bool xy_plane)
    {
        const vec4 u = sub(b, centre), v = sub(c, centre);
        // The floor avoids a division by zero when a point lies on the centre. The clamp on the
        // cosine stops rounding from handing acos a value beyond 1, which would give NaN.
        const float uu = std::fmax(dot3(u, u), 1e-6f), vv = std::fmax(dot3(v, v), 1e-6f);
        const float cosine = std::fmin(std::fmax(dot3(u, v) / std::sqrt(uu * vv), -1.0f), 1.0f);
        const float theta = std::fmin(std::fmax(std::acos(cosine), 3.14159265f / 180.0f), 3.14159265f);
        const u32 n = arc_segments(theta, st_.angle_step);
        // The sweep turns one way only, so it must start from the arm that reaches the other by
        // that turn. With u = (0, 0, 1) and v = (1, 0, 0), turning u by 90 degrees gives v, so d_u
        // is about 0 and u is the start; swapped, it is v.
        const vec4 from_u = rotate_y(u, theta), from_v = rotate_y(v, theta);
        const vec4 d_v = sub(from_v, u), d_u = sub(from_u, v);
        const vec4 start = dot3(d_v, d_v) < dot3(d_u, d_u) ? v : u;

        // The arc is worked out in the xz plane; for the xy plane, z becomes y only as the last
        // step before the transform.
        auto place = [&](vec4 p) { return xy_plane ? vec4{p.x, p.z, 0.0f, 1.0f} : p; };
        const u32 rim = st_.line_colour, hub = pen_or_line();
        const vec4 hub_point = place(centre);
        vec4 previous = place(add(centre, start));
        segment(element(transform(hub_point), hub, hub), element(transform(previous), rim, rim), st_.projective);
        for (u32 k = 1; k <= n; ++k) {
            const vec4 p = place(add(centre, rotate_y(start, theta * float(k) / float(n))));
            segment(element(transform(previous), rim, rim), element(transform(p), rim, rim), st_.projective);
            previous = p;
        }
        segment(element(transform(previous), rim, rim), element(transform(hub_point), hub, hub), st_.projective);
    }

    void triangle(vec4 a, vec4 b, vec4 c)
    {
        const u32 colour = st_.fill_colour ? st_.fill_colour : st_.line_colour;
        for (vec4 p : {a, b, c})
            triangles_.push_back(element(transform(p), colour, colour));
    }

    s_build_state& st_;
    line_batch& segments_;
    line_batch& triangles_;
};

} // namespace

u32 arc_segments(float angle, float step)
{
    if (!(step > 0.0f))
        step = default_angle_step;
    const float n = std::round(angle / step);
    // NaN and negative counts become 0, and the cap comes before the cast, so the cast stays in
    // range. A full circle with a step of 0.1 gives round(62.83) = 63.
    if (!(n >= 0.0f))
        return 0;
    return n > float(max_arc_segments) ? max_arc_segments : u32(n);
}

void build_batches(const s_line_cmd* cmds, u32 count, s_build_state* state, line_batch* segments, line_batch* triangles)
{
    builder b(state, segments, triangles);
    for (u32 i = 0; i < count; ++i)
        b.run(cmds[i]);
}

bool segment_quad(const s_line_element& s, const s_line_element& e, float aspect, s_line_vertex out[4])
{
    const float dx = e.position[0] - s.position[0], dy = e.position[1] - s.position[1];
    const float dz = e.position[2] - s.position[2];
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float flat = std::sqrt(dx * dx + dy * dy);
    // A segment seen end-on has flat near 0, which would spoil the division below. The negated
    // tests also catch NaN. out is left unwritten on false.
    if (!(length >= min_length) || !(flat >= min_length))
        return false;
    const float h = s.half_width;
    // The direction turned by 90 degrees and scaled to the half width of s, which serves both
    // ends. A segment pointing right with h = 0.01 and aspect = 1.5 gives ox = 0 and oy = 0.015.
    const float ox = -dy / flat * h, oy = dx / flat * h * aspect;
    auto at = [&](const s_line_element& p, float sign, u32 colour) {
        return s_line_vertex{
            {p.position[0] + sign * ox, p.position[1] + sign * oy, p.position[2], p.position[3]}, colour, {}};
    };
    out[0] = at(s, -1.0f, s.colour1);
    out[1] = at(s, 1.0f, s.colour2);
    if (e.pointed) {
        // Both far vertices fall on the end itself, which makes the quad a triangle.
        out[2] = out[3] = at(e, 0.0f, e.colour1);
    } else {
        out[2] = at(e, -1.0f, e.colour1);
        out[3] = at(e, 1.0f, e.colour2);
    }
    return true;
}

} // namespace lines
