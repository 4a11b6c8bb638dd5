/*
 * Computes the matrices, planes and tests that a camera needs, from its arguments alone and
 * without keeping state. A view-projection made with multiply can go to extract_planes, whose
 * unit-length planes let test_sphere compare plain distances with a radius. Both kinds of
 * projection map the near plane to depth 0 and the far plane to depth 1, so the two must differ.
 */
#include "render/camera/camera_math.h"

#include <cmath>

#include "core/matrix.h"

namespace render {

using base::mat4;
using base::vec4;

mat4 identity_matrix()
{
    mat4 m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

mat4 translation(float x, float y, float z)
{
    mat4 m = identity_matrix();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

mat4 multiply(const mat4& a, const mat4& b)
{
    mat4 out;
    base::mat4_mul(&out, &a, &b);
    return out;
}

// Takes w as 1 whatever p.w holds, and leaves the resulting w undivided: after a perspective
// matrix the caller must divide by it.
vec4 transform_point(const vec4& p, const mat4& m)
{
    vec4 out{};
    float* o = &out.x;
    for (int j = 0; j < 4; ++j)
        o[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + m.m[3][j];
    return out;
}

mat4 inverse(const mat4& m)
{
    mat4 out;
    base::mat4_inverse(&out, m);
    return out;
}

mat4 perspective(const perspective_params& p)
{
    const float q = p.far_plane / (p.far_plane - p.near_plane);
    // Zoom divides the angle, not the scale: a field of pi / 3 gives h = 1.73 at zoom 1 and 3.73,
    // not 3.46, at zoom 2.
    const float h = 1.0f / std::tan(p.fov / p.zoom / 2.0f);
    mat4 out{};
    out.m[0][0] = h / p.aspect;
    out.m[1][1] = h;
    out.m[2][2] = q;
    // Copies the view-space z into w, which makes the later divide shrink distant points.
    out.m[2][3] = 1.0f;
    out.m[3][2] = -p.near_plane * q;
    return out;
}

mat4 screen_ortho(float width, float height, float fov, float zoom, float scale, float near_plane, float far_plane)
{
    constexpr float pixels_per_radian = 7.639437f; // 24 / pi
    // World units per pixel: a field of pi / 3 at zoom 1 gives 1 / 8, so 800 pixels at scale 1
    // span 100 units.
    const float s = 1.0f / (fov * zoom * pixels_per_radian);
    mat4 out{};
    out.m[0][0] = 2.0f / (width * s * scale);
    out.m[1][1] = 2.0f / (height * s * scale);
    out.m[2][2] = 1.0f / (far_plane - near_plane);
    out.m[3][2] = near_plane / (near_plane - far_plane);
    out.m[3][3] = 1.0f;
    return out;
}

mat4 ortho(float width, float height, float zoom, float near_plane, float far_plane)
{
    mat4 out{};
    out.m[0][0] = 2.0f * zoom / width;
    out.m[1][1] = 2.0f * zoom / height;
    out.m[2][2] = 1.0f / (far_plane - near_plane);
    out.m[3][2] = near_plane / (near_plane - far_plane);
    out.m[3][3] = 1.0f;
    return out;
}

void extract_planes(const mat4& m, bool flatten, vec4 out[6])
{
    auto column = [&](int j) { return vec4{m.m[0][j], m.m[1][j], m.m[2][j], m.m[3][j]}; };
    const vec4 c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
    auto add = [](const vec4& a, const vec4& b) { return vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; };
    auto sub = [](const vec4& a, const vec4& b) { return vec4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; };
    // A point's clip x and w are its products with c0 and c3, so inside the left edge means x + w
    // > 0, which is c0 + c3; the right edge gives c3 - c0. The normals therefore point inwards.
    const vec4 planes[6] = {add(c2, c3), add(c0, c3), sub(c3, c0), sub(c3, c2), sub(c3, c1), add(c1, c3)};
    for (int i = 0; i < 6; ++i) {
        vec4 p = planes[i];
        // Must come before the normalising, so that the length counts only x and z.
        if (flatten)
            p.y = 0.0f;
        out[i] = normalised(p);
    }
}

u32 test_sphere(const vec4* planes, u32 count, const vec4& centre, float radius)
{
    u32 inside = 0;
    for (u32 i = 0; i < count; ++i) {
        const vec4& p = planes[i];
        const float d = p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w;
        // A sphere that touches a plane from outside counts as outside, one that touches it from
        // inside as intersecting: at radius 2, a distance of -2 gives 2 and a distance of 2 gives
        // 1.
        if (d <= -radius)
            return 2;
        if (d > radius)
            ++inside;
    }
    return inside == count ? 0 : 1;
}

u32 select_lod(float distance, const float* thresholds, u32 count)
{
    // Expects rising thresholds: with 10, 20, 40 a distance of 10 gives 1 and 50 gives 3.
    for (u32 i = 0; i < count; ++i)
        if (distance < thresholds[i])
            return i;
    return count;
}

vec4 normalised(const vec4& v)
{
    const float length = base::length3(v);
    if (length == 0.0f)
        return v;
    return vec4{v.x / length, v.y / length, v.z / length, v.w / length};
}

} // namespace render
