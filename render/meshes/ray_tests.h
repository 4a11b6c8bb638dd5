#pragma once
// The geometric tests of the segment queries: an oriented box, one triangle, and the nearest or
// every hit over a range of triangles. Pure functions over plain records, so the worker threads of
// the task pool can run a slice of a range on its own record.
#include <algorithm>

#include "core/array.h"
#include "core/maths.h"

namespace render {

namespace query_options {
inline constexpr u32 attribute_a = 1;
inline constexpr u32 attribute_b = 2;
inline constexpr u32 vertex_indices = 4;
inline constexpr u32 unsorted = 8;
} // namespace query_options

// The working record of one triangle test: its result first, then its input.
struct alignas(16) s_gobj_query {
    float point[4];
    float distance[4];
    float attribute_a[4]; // from the array at attribute_a_offset
    float attribute_b[4]; // from the array at attribute_b_offset
    float barycentric[4]; // t, u, v, v
    float from[4];        // the segment in the part's frame
    float to[4];
    const u8* indices; // the first u32 index triple of the range
    const u8* vertices;
    u32 options; // query_options
    u32 triangle_count;
    u32 stride; // of the positions
    u32 attribute_a_offset;
    u32 attribute_b_offset;
    u32 base_vertex;
    u32 vertex_indices[3];
    u8 found;
};

// One hit of intersect_triangles_all.
struct alignas(16) s_triangle_hit {
    float point[4];
    float distance[4];
    float attribute_a[4];
    float attribute_b[4];
};
static_assert(sizeof(s_triangle_hit) == 64);

// Möller-Trumbore without culling: true with (t, u, v, v) / det when the segment o + t d, t in
// [0, 1], crosses the triangle.
bool intersect_segment_triangle(const float a[3], const float b[3], const float c[3], const float o[3],
                                const float d[3], float out[4]);

// The nearest hit over the record's triangles; equal distances: the later triangle wins.
void intersect_triangles_nearest(s_gobj_query* q);
// Appends every hit to hits; sorted by distance unless query_options::unsorted.
void intersect_triangles_all(s_gobj_query* q, base::h_array<s_triangle_hit>* hits);
// Both test four triangles at a time with SSE2 and give, bit for bit, what testing them one by
// one with intersect_segment_triangle gives; these are that one-by-one form, kept as the
// reference of the tests and the benchmark.
void intersect_triangles_nearest_scalar(s_gobj_query* q);
void intersect_triangles_all_scalar(s_gobj_query* q, base::h_array<s_triangle_hit>* hits);

// The segment against the box (centre, half extents) under matrix; the hit point nearest to from,
// in world space. No hit for a singular matrix: a box squashed to nothing has no inside.
bool intersect_segment_obb(const float from[4], const float to[4], const float box[8], const base::mat4& matrix,
                           float hit[4]);

// p (w = 1) x m.
void transform_point(float out[4], const float p[4], const base::mat4& m);

// Sorts by distance[0], ascending, keeping the order of equal distances.
template <class Hit> void sort_by_distance(Hit* first, u32 count)
{
    std::stable_sort(first, first + count, [](const Hit& a, const Hit& b) { return a.distance[0] < b.distance[0]; });
}

} // namespace render
