/*
 * Tests a segment against the triangles of a query or against an oriented box. The triangle entry
 * points differ in two choices, nearest hit or all hits and four triangles at a time or one, and
 * all run through for_each_hit, which hands each hit to take_nearest or append_hit in triangle
 * order. Both the wide and the scalar path yield barycentric values from which the point, the
 * distance and the requested attributes are interpolated. The nearest search keeps its result in
 * the query itself, so found must be zero before a fresh search. The box test works alone: a cheap
 * sphere rejection in world space, then exact face tests in the box's frame.
 */
#include "render/meshes/ray_tests.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "core/bytes.h"
#include "core/matrix.h"

namespace render {

namespace {

struct v3 {
    float x, y, z;
};

v3 load3(const float* p)
{
    return {p[0], p[1], p[2]};
}
v3 operator-(v3 a, v3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
v3 operator+(v3 a, v3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
v3 operator*(v3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
float dot(v3 a, v3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
v3 cross(v3 a, v3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
v3 row3(const base::mat4& m, int r)
{
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}
float coordinate(v3 v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
void set_coordinate(v3* v, int axis, float value)
{
    (axis == 0 ? v->x : axis == 1 ? v->y : v->z) = value;
}

// Copies bytes because vertex data need not be aligned for floats. All 16 bytes are read, so even
// a position that uses three floats needs a readable fourth.
void read4(float out[4], const u8* p)
{
    std::memcpy(out, p, 16);
}

// value = a + u (b - a) + v (c - a) over four components.
void interpolate(float out[4], const u8* a, const u8* b, const u8* c, float u, float v)
{
    float fa[4], fb[4], fc[4];
    read4(fa, a);
    read4(fb, b);
    read4(fc, c);
    for (int i = 0; i < 4; ++i)
        out[i] = fa[i] + u * (fb[i] - fa[i]) + v * (fc[i] - fa[i]);
}

// The corners point into the query's vertex data, so a triangle is usable only while that data is
// held.
struct s_triangle {
    u32 index[3];
    const u8* corner[3];
};

s_triangle triangle_at(const s_gobj_query& q, u32 t)
{
    s_triangle tri;
    for (int k = 0; k < 3; ++k) {
        // base_vertex is already included here, so attributes_at can use the same index for its
        // streams and vertex_indices reports the adjusted values.
        tri.index[k] = base::load_u32(q.indices + 12 * t + 4 * k) + q.base_vertex;
        tri.corner[k] = q.vertices + u64{tri.index[k]} * q.stride;
    }
    return tri;
}

// The local hit point at the barycentric result of tri, and its distance from the segment start.
void point_at(const s_gobj_query& q, const s_triangle& tri, const float bary[4], float point[4], float* distance)
{
    float a[4], b[4], c[4];
    read4(a, tri.corner[0]);
    read4(b, tri.corner[1]);
    read4(c, tri.corner[2]);
    // bary[0] is the position along the segment and is not used: the point is built from the
    // corners with u in bary[1] and v in bary[2], which keeps it on the triangle.
    for (int i = 0; i < 4; ++i)
        point[i] = a[i] + bary[1] * (b[i] - a[i]) + bary[2] * (c[i] - a[i]);
    *distance = base::distance3(point, q.from);
}

// The hit of one triangle: its barycentric result, local point and distance; false on a miss.
bool hit_triangle(const s_gobj_query& q, const s_triangle& tri, float bary[4], float point[4], float* distance)
{
    float a[4], b[4], c[4];
    read4(a, tri.corner[0]);
    read4(b, tri.corner[1]);
    read4(c, tri.corner[2]);
    // Not normalised, so the position found along it runs from 0 at the start to 1 at the end.
    const float d[3] = {q.to[0] - q.from[0], q.to[1] - q.from[1], q.to[2] - q.from[2]};
    if (!intersect_segment_triangle(a, b, c, q.from, d, bary))
        return false;
    point_at(q, tri, bary, point, distance);
    return true;
}

// Attribute streams have 16 bytes per vertex whatever q.stride is; the stride applies to positions
// only. An output whose option is off is left as it was.
void attributes_at(const s_gobj_query& q, const s_triangle& tri, const float bary[4], float a_out[4], float b_out[4])
{
    auto attribute = [&](u32 offset, float out[4]) {
        const u8* base = q.vertices + offset;
        interpolate(out, base + u64{tri.index[0]} * 16, base + u64{tri.index[1]} * 16, base + u64{tri.index[2]} * 16,
                    bary[1], bary[2]);
    };
    if (q.options & query_options::attribute_a)
        attribute(q.attribute_a_offset, a_out);
    if (q.options & query_options::attribute_b)
        attribute(q.attribute_b_offset, b_out);
}

// The nearest rule for one hit: a farther hit than the one held is dropped, an equal or nearer
// one taken.
void take_nearest(s_gobj_query* q, const s_triangle& tri, const float bary[4], const float point[4], float d)
{
    if (q->found && d > q->distance[0])
        return;
    std::memcpy(q->point, point, 16);
    // All four lanes hold the same distance; the comparisons read lane 0.
    for (float& x : q->distance)
        x = d;
    std::memcpy(q->barycentric, bary, 16);
    attributes_at(*q, tri, bary, q->attribute_a, q->attribute_b);
    if (q->options & query_options::vertex_indices)
        std::memcpy(q->vertex_indices, tri.index, sizeof tri.index);
    q->found = 1;
}

void append_hit(s_gobj_query* q, const s_triangle& tri, const float bary[4], const float point[4], float d,
                base::h_array<s_triangle_hit>* hits)
{
    // Zeroed first, so attributes that were not asked for come out as zeros.
    s_triangle_hit hit{};
    std::memcpy(hit.point, point, 16);
    for (float& x : hit.distance)
        x = d;
    attributes_at(*q, tri, bary, hit.attribute_a, hit.attribute_b);
    hits->push_back(&hit);
    q->found = 1;
}

// Four triangles of a range tested side by side, without branches. Each lane runs the scalar
// test's operations in its order (products, sums, the comparisons and the one division), so
// its result is that of intersect_segment_triangle to the bit.
struct s_four_triangles {
    float t[4], u[4], v[4]; // barycentric results of the lanes that hit
    u32 hits;               // bit k: triangle k hit
};

// Per lane: yes where the mask is all ones, no where it is all zeros. This stands in for the
// scalar test's branch.
inline __m128 select(__m128 mask, __m128 yes, __m128 no)
{
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

void test_four(const s_gobj_query& q, u32 first, s_four_triangles* out)
{
    // Indexed by corner, then by triangle. After the transpose the second index is the component
    // instead, and component 3 is not used.
    __m128 corner[3][4];
    const u8* indices = q.indices + u64{12} * first;
    for (u32 k = 0; k < 4; ++k) {
        for (int c = 0; c < 3; ++c) {
            const u32 index = base::load_u32(indices + 12 * k + 4 * c) + q.base_vertex;
            corner[c][k] = _mm_loadu_ps(reinterpret_cast<const float*>(q.vertices + u64{index} * q.stride));
        }
    }
    // From four corners of (x, y, z, w) to the x, y and z of four triangles.
    for (auto& c : corner)
        _MM_TRANSPOSE4_PS(c[0], c[1], c[2], c[3]);
    const __m128 ax = corner[0][0], ay = corner[0][1], az = corner[0][2];
    const __m128 abx = _mm_sub_ps(corner[1][0], ax), aby = _mm_sub_ps(corner[1][1], ay),
                 abz = _mm_sub_ps(corner[1][2], az);
    const __m128 acx = _mm_sub_ps(corner[2][0], ax), acy = _mm_sub_ps(corner[2][1], ay),
                 acz = _mm_sub_ps(corner[2][2], az);
    // One segment is tested against four triangles, so its direction and start are repeated in
    // every lane.
    const __m128 dx = _mm_set1_ps(q.to[0] - q.from[0]), dy = _mm_set1_ps(q.to[1] - q.from[1]),
                 dz = _mm_set1_ps(q.to[2] - q.from[2]);
    const __m128 zero = _mm_setzero_ps(), minus_one = _mm_set1_ps(-1.0f);

    // p = d x ac, det = ab . p
    const __m128 px = _mm_sub_ps(_mm_mul_ps(dy, acz), _mm_mul_ps(dz, acy));
    const __m128 py = _mm_sub_ps(_mm_mul_ps(dz, acx), _mm_mul_ps(dx, acz));
    const __m128 pz = _mm_sub_ps(_mm_mul_ps(dx, acy), _mm_mul_ps(dy, acx));
    __m128 det = _mm_add_ps(_mm_add_ps(_mm_mul_ps(abx, px), _mm_mul_ps(aby, py)), _mm_mul_ps(abz, pz));
    // s runs from corner a to the segment's start. It has to be ready before the sign step, which
    // flips it together with det.
    __m128 sx = _mm_sub_ps(_mm_set1_ps(q.from[0]), ax), sy = _mm_sub_ps(_mm_set1_ps(q.from[1]), ay),
           sz = _mm_sub_ps(_mm_set1_ps(q.from[2]), az);
    // Both windings: a negative determinant and s change sign.
    const __m128 back = _mm_cmplt_ps(det, zero);
    det = select(back, _mm_mul_ps(det, minus_one), det);
    sx = select(back, _mm_mul_ps(sx, minus_one), sx);
    sy = select(back, _mm_mul_ps(sy, minus_one), sy);
    sz = select(back, _mm_mul_ps(sz, minus_one), sz);
    // Collects the lanes that failed any test so far. A lane cannot leave early as the scalar test
    // does, so its later values are computed anyway and ignored.
    __m128 miss = _mm_cmplt_ps(det, _mm_set1_ps(0.0001f));

    const __m128 u = _mm_add_ps(_mm_add_ps(_mm_mul_ps(sx, px), _mm_mul_ps(sy, py)), _mm_mul_ps(sz, pz));
    miss = _mm_or_ps(miss, _mm_or_ps(_mm_cmplt_ps(u, zero), _mm_cmpgt_ps(u, det)));
    // q = s x ab, v = d . q, t = ac . q
    const __m128 qx = _mm_sub_ps(_mm_mul_ps(sy, abz), _mm_mul_ps(sz, aby));
    const __m128 qy = _mm_sub_ps(_mm_mul_ps(sz, abx), _mm_mul_ps(sx, abz));
    const __m128 qz = _mm_sub_ps(_mm_mul_ps(sx, aby), _mm_mul_ps(sy, abx));
    const __m128 v = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, qx), _mm_mul_ps(dy, qy)), _mm_mul_ps(dz, qz));
    miss = _mm_or_ps(miss, _mm_or_ps(_mm_cmplt_ps(v, zero), _mm_cmpgt_ps(_mm_add_ps(u, v), det)));
    const __m128 t = _mm_add_ps(_mm_add_ps(_mm_mul_ps(acx, qx), _mm_mul_ps(acy, qy)), _mm_mul_ps(acz, qz));
    miss = _mm_or_ps(miss, _mm_or_ps(_mm_cmplt_ps(t, zero), _mm_cmpgt_ps(t, det)));

    // A comparison with a NaN is false, as in the scalar test: such a lane is not a miss there.
    out->hits = ~static_cast<u32>(_mm_movemask_ps(miss)) & 0xF;
    // Skips the division when no lane hit. t, u and v then stay unset, so hits must be checked
    // before they are read.
    if (!out->hits)
        return;
    // A missed lane may divide by zero or a tiny number here; its result is never used because its
    // bit in hits is clear.
    const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), det);
    _mm_storeu_ps(out->t, _mm_mul_ps(t, inv));
    _mm_storeu_ps(out->u, _mm_mul_ps(u, inv));
    _mm_storeu_ps(out->v, _mm_mul_ps(v, inv));
}

// Runs each hit of the range through on_hit(triangle, barycentric, point, distance) in triangle
// order: four at a time, the tail of fewer than four one by one.
template <class OnHit> void for_each_hit(s_gobj_query* q, bool four_wide, OnHit&& on_hit)
{
    u32 t = 0;
    if (four_wide) {
        // With 10 triangles this runs at t = 0 and t = 4, and the scalar loop below continues from
        // t = 8 for the last two.
        for (; t + 4 <= q->triangle_count; t += 4) {
            s_four_triangles four;
            test_four(*q, t, &four);
            // Shifting ends the loop after the last set bit. For hits = 0101 in binary, k = 0 and
            // k = 2 are reported, and at k = 3 nothing is left.
            for (u32 k = 0; four.hits >> k; ++k) {
                if (!(four.hits >> k & 1))
                    continue;
                const s_triangle tri = triangle_at(*q, t + k);
                // v is stored twice, matching the four values that intersect_segment_triangle
                // writes.
                const float bary[4] = {four.t[k], four.u[k], four.v[k], four.v[k]};
                float point[4], d;
                point_at(*q, tri, bary, point, &d);
                on_hit(tri, bary, point, d);
            }
        }
    }
    for (; t < q->triangle_count; ++t) {
        const s_triangle tri = triangle_at(*q, t);
        float bary[4], point[4], d;
        if (hit_triangle(*q, tri, bary, point, &d))
            on_hit(tri, bary, point, d);
    }
}

void nearest(s_gobj_query* q, bool four_wide)
{
    for_each_hit(q, four_wide, [&](const s_triangle& tri, const float bary[4], const float point[4], float d) {
        take_nearest(q, tri, bary, point, d);
    });
}

void all(s_gobj_query* q, base::h_array<s_triangle_hit>* hits, bool four_wide)
{
    // hits may already hold entries of earlier calls; only those added from here on are sorted.
    const u32 first = hits->size();
    for_each_hit(q, four_wide, [&](const s_triangle& tri, const float bary[4], const float point[4], float d) {
        append_hit(q, tri, bary, point, d, hits);
    });
    if (!(q->options & query_options::unsorted))
        sort_by_distance(hits->data() + first, hits->size() - first);
}

} // namespace

// Row-vector product with p[3] taken as 1, so row 3 is added as the translation. The result is
// built in r first, which lets out and p be the same array.
void transform_point(float out[4], const float p[4], const base::mat4& m)
{
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
    std::memcpy(out, r, sizeof r);
}

// Solves for the hit with cross products and compares against det before dividing, so misses cost
// no division. For a = (0,0,0), b = (1,0,0), c = (0,1,0), o = (0.25,0.25,1) and d = (0,0,-2), det
// is 2, u 0.5, v 0.5 and t 1; scaled by 1/2, out becomes 0.5, 0.25, 0.25, 0.25, the middle of the
// segment.
bool intersect_segment_triangle(const float a[3], const float b[3], const float c[3], const float o[3],
                                const float d[3], float out[4])
{
    const v3 va = load3(a), dir = load3(d);
    const v3 ab = load3(b) - va, ac = load3(c) - va;
    const v3 p = cross(dir, ac);
    float det = dot(ab, p);
    v3 s = load3(o) - va;
    // Flipping det and s together makes u, v and t come out positive for hits on either side, so
    // one set of range checks serves both windings.
    if (det < 0) {
        det = -det;
        s = s * -1.0f;
    }
    // Rejects segments almost parallel to the triangle's plane. det also grows with the triangle's
    // area and the segment's length, so the limit is not a pure angle.
    if (det < 0.0001f)
        return false;
    const float u = dot(s, p);
    if (u < 0 || u > det)
        return false;
    const v3 q = cross(s, ab);
    const float v = dot(dir, q);
    if (v < 0 || u + v > det)
        return false;
    const float t = dot(ac, q);
    // t beyond det lies past the segment's end: this is a segment test, not an endless ray.
    if (t < 0 || t > det)
        return false;
    const float inv = 1.0f / det;
    out[0] = t * inv;
    out[1] = u * inv;
    out[2] = v * inv;
    out[3] = v * inv;
    return true;
}

void intersect_triangles_nearest(s_gobj_query* q)
{
    nearest(q, true);
}

void intersect_triangles_all(s_gobj_query* q, base::h_array<s_triangle_hit>* hits)
{
    all(q, hits, true);
}

// One triangle at a time through intersect_segment_triangle, with the same tie rule and triangle
// order as the four-wide version. A change to the arithmetic of either path must be made in both
// to keep their results equal.
void intersect_triangles_nearest_scalar(s_gobj_query* q)
{
    nearest(q, false);
}

void intersect_triangles_all_scalar(s_gobj_query* q, base::h_array<s_triangle_hit>* hits)
{
    all(q, hits, false);
}

// Reports the point of the segment inside or on the box that is nearest to from, in world space.
// box holds the centre in floats 0-2 and the half extents in 4-6, both in the frame of matrix. hit
// is written only when the result is true.
bool intersect_segment_obb(const float from[4], const float to[4], const float box[8], const base::mat4& matrix,
                           float hit[4])
{
    // Sphere pre-test: most boxes are rejected here.
    float centre_world[4];
    transform_point(centre_world, box, matrix);
    const v3 c = load3(centre_world), f = load3(from), t = load3(to);
    // The world vector from the centre to one corner. With perpendicular rows every corner is
    // equally far away, so its length is the radius of the sphere around the box: half extents 1,
    // 2, 2 under the identity give r2 = 9.
    const v3 radius = row3(matrix, 0) * box[4] + row3(matrix, 1) * box[5] + row3(matrix, 2) * box[6];
    const float r2 = dot(radius, radius);
    const v3 dir = t - f;
    float length2 = dot(dir, dir);
    const float dir_length2 = length2;
    // Keeps the division below finite for a segment without length. Its direction is then zero, s
    // is 0, and the test amounts to whether the point lies in the sphere.
    if (length2 < 0.000001f)
        length2 = 0.000001f;
    const v3 u = dir * (1.0f / std::sqrt(length2));
    const v3 to_centre = c - f;
    const float s = dot(to_centre, u);
    // The centre is behind the start and the start is outside the sphere, so moving forward only
    // leads away from it.
    if (s < 0 && dot(to_centre, to_centre) > r2)
        return false;
    const v3 end_to_centre = c - t;
    if (s * s > dir_length2 && dot(end_to_centre, end_to_centre) > r2)
        return false;
    // From the centre to the closest point of the endless line through the segment; if that is
    // outside the sphere, so is the whole line.
    const v3 nearest = f + u * s - c;
    if (dot(nearest, nearest) > r2)
        return false;

    // Exact test in the box's frame, relative to its centre.
    base::mat4 inverse;
    if (!base::mat4_inverse(&inverse, matrix))
        return false;
    float local_from[4], local_to[4];
    transform_point(local_from, from, inverse);
    transform_point(local_to, to, inverse);
    const v3 centre = load3(box), h = load3(box + 4);
    // Measured from the centre, the box is symmetric about zero, so each face pair is at plus and
    // minus h and the containment checks need only absolute values.
    const v3 start = load3(local_from) - centre, end = load3(local_to) - centre;
    const v3 d = end - start;
    auto inside = [&](v3 p) { return std::fabs(p.x) <= h.x && std::fabs(p.y) <= h.y && std::fabs(p.z) <= h.z; };

    bool found = false;
    float best = 0;
    v3 best_point{};
    // Every candidate lies on the same segment, so the order of local distances is also the world
    // order. A tie goes to the later candidate.
    auto candidate = [&](v3 p) {
        const v3 off = p - start;
        const float dist = std::sqrt(dot(off, off));
        if (!found || dist <= best) {
            found = true;
            best = dist;
            best_point = p;
        }
    };
    // A start inside the box has distance 0 and becomes the hit. The end is offered too, because a
    // segment that lies wholly inside, or stops there, need not cross a face within its length.
    if (inside(start))
        candidate(start);
    if (inside(end))
        candidate(end);

    // Near-parallel axes: their faces are skipped, and the other faces' rectangle tests use the
    // end nearer to the centre plane (or the plane itself when the segment crosses it).
    v3 test_start = start;
    bool parallel[3];
    for (int axis = 0; axis < 3; ++axis) {
        parallel[axis] = std::fabs(coordinate(d, axis)) < 0.001f;
        if (!parallel[axis])
            continue;
        const float a = coordinate(start, axis), b = coordinate(end, axis);
        // With h = 1, a = 1.0004 and b = 0.9998, this picks 0.9998, so the segment passes the
        // rectangle test although part of it lies just outside.
        const float nearer = (a < 0) != (b < 0) ? 0.0f : (std::fabs(a) <= std::fabs(b) ? a : b);
        set_coordinate(&test_start, axis, nearer);
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (parallel[axis])
            continue;
        for (float side : {1.0f, -1.0f}) {
            const float face = side * coordinate(h, axis);
            // Position along the segment where it meets this face's plane. The divisor is at least
            // 0.001 in size because parallel axes were skipped. For h = 1, start -3 and d = 4, the
            // faces give 1 and 0.5, so the box is entered halfway.
            const float tt = (face - coordinate(start, axis)) / coordinate(d, axis);
            if (tt < 0 || tt > 1)
                continue;
            const v3 p = start + d * tt;
            bool within = true;
            for (int other = 0; other < 3; ++other) {
                if (other == axis)
                    continue;
                // The axis of the face itself is not checked: p lies on that plane by
                // construction, and rounding could push it just outside.
                const float value = parallel[other] ? coordinate(test_start, other) : coordinate(p, other);
                within = within && std::fabs(value) <= coordinate(h, other);
            }
            if (within)
                candidate(p);
        }
    }
    if (!found)
        return false;
    // Adds the centre back that was subtracted from start and end, since matrix expects points in
    // the box's original frame.
    const float local[4] = {best_point.x + centre.x, best_point.y + centre.y, best_point.z + centre.z, 1.0f};
    transform_point(hit, local, matrix);
    return true;
}

} // namespace render
