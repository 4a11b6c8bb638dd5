// Segment queries against an instance's nodes: each node's box first (the oriented box of part 0
// under the part's world matrix), then, unless only boxes are wanted, the triangles of part 0 in
// geometry record 0. Large parts of intersect_filtered are split over the task pool's workers.
#include <cstring>

#include "core/matrix.h"
#include "render/meshes/mesh_manager.h"

namespace render {

namespace {

constexpr u32 split_threshold = 64; // triangles; smaller parts are cheaper on one thread
// Bounds the indexes used in worker_hits_ to 0..31. Together with split_threshold it keeps every
// slice non-empty: 64 triangles over 32 slices still leave two for each.
constexpr u32 max_slices = 32;
// Laid out as intersect_segment_obb reads it: centre in floats 0-2, half extents in 4-6. A node
// without parts is thus tested as a cube of side 0.2 around its own origin.
constexpr float empty_node_box[8] = {0, 0, 0, 0, 0.1f, 0.1f, 0.1f, 0};
constexpr float box_attribute_1[4] = {0, 1, 0, 0};

void copy4(float* out, const float* in)
{
    std::memcpy(out, in, 4 * sizeof(float));
}

} // namespace

// One node's candidate: its world point, distance and attributes.
struct mesh_manager::s_node_test {
    float point[4];
    float distance;
    float attribute_1[4];
    // All zeros for a box hit; for a triangle hit this is the value handed to the filter of
    // intersect_filtered.
    float attribute_2[4];
    bool triangle; // else a box hit
};

// The node's bounds under the optional placement matrix.
static void node_bounds(mesh_manager* self, u32 instance, u32 node, const float* matrix, float box[8], base::mat4* m)
{
    s_gobj_bounds bounds;
    if (self->get_part_count(instance, node)) {
        self->get_part_bounds(instance, node, &bounds, 0);
        std::memcpy(box, bounds.box, sizeof bounds.box);
    } else {
        // Here bounds only lends its matrix as storage. Its box stays unset, so the fixed cube is
        // copied instead.
        self->get_part_world_matrix(instance, node, bounds.matrix, 0);
        std::memcpy(box, empty_node_box, sizeof empty_node_box);
    }
    *m = load_matrix(bounds.matrix);
    if (matrix) {
        const base::mat4 placement = load_matrix(matrix);
        base::mat4_mul(m, m, &placement);
    }
}

// Fills q with the segment in the part's local space and the mesh data to test. Every check comes
// before get_index_data and get_vertex_data, so false leaves nothing to give back, while after
// true the caller must call release_index_data and release_vertex_data once each.
bool mesh_manager::set_up_triangles(u32 instance, u32 node, const base::mat4& bounds, const float from[4],
                                    const float to[4], s_gobj_query* q)
{
    const mesh_view& view = view_of(instance);
    if (!view.triangles_readable())
        return false;
    const s_gobj_geometry& g = view.geometry_record(0);
    const s_gobj_part& part = node_at(instance, node).parts[0];
    // Rounds down: 11 indices make 3 triangles, and the range check below then covers only the 9
    // indices that are read.
    const u32 triangles = part.index_count / 3;
    if (u64{part.first_index} + u64{triangles} * 3 > g.index_count)
        return false; // the part's range lies outside the record's indices
    base::mat4 inverse;
    if (!base::mat4_inverse(&inverse, bounds))
        return false;
    *q = s_gobj_query{};
    // Moving the two end points once is cheaper than moving every vertex. Order along one line
    // survives the matrix, so the nearest local hit is also the nearest in the world, but the
    // local distances are not world distances.
    transform_point(q->from, from, inverse);
    transform_point(q->to, to, inverse);
    q->indices = static_cast<const u8*>(get_index_data(instance, 0)) + u64{4} * part.first_index;
    q->vertices = static_cast<const u8*>(get_vertex_data(instance, 0));
    q->options = query_options::attribute_a | query_options::attribute_b;
    q->triangle_count = triangles;
    // The vertex data is read as three consecutive streams of 16 bytes per vertex: positions,
    // attribute b, attribute a. With 100 vertices, b starts at byte 1600 and a at byte 3200.
    q->stride = 16;
    q->attribute_a_offset = g.vertex_count * 32;
    q->attribute_b_offset = g.vertex_count * 16;
    return true;
}

// Task entry point: record is one element of worker_hits_, which no other slice writes.
void mesh_manager::run_slice(base::i_object*, void* record)
{
    intersect_triangles_nearest(static_cast<s_gobj_query*>(record));
}

// Gives the same answer as one intersect_triangles_nearest call over the whole part. The slices
// live in the member worker_hits_, so two calls on one manager must not overlap.
void mesh_manager::intersect_parallel(s_gobj_query* q)
{
    const u32 workers = task_ ? task_->get_worker_count() : 0;
    if (workers == 0 || q->triangle_count < split_threshold) {
        intersect_triangles_nearest(q);
        return;
    }
    const u32 w = workers < max_slices ? workers : max_slices;
    // The last slice takes the remainder: 100 triangles over 8 workers give seven slices of 12 and
    // a last one of 100 - 84 = 16.
    const u32 slice = q->triangle_count / w;
    for (u32 i = 0; i < w; ++i) {
        s_gobj_query& record = worker_hits_[i];
        record = *q;
        // Three 4-byte indices make 12 bytes per triangle. The vertex pointer stays the same for
        // all slices because indices count from the start of the vertex data.
        record.indices = q->indices + u64{12} * i * slice;
        record.triangle_count = i + 1 < w ? slice : q->triangle_count - i * slice;
        task_->submit(this, &mesh_manager::run_slice, &record);
    }
    // The records and the mesh data they point to must stay untouched until every slice is done;
    // only then may the results be read.
    task_->wait_all();
    const s_gobj_query* taken = nullptr;
    for (u32 i = 0; i < w; ++i) {
        const s_gobj_query& record = worker_hits_[i];
        // On equal distances the later slice wins, just as take_nearest lets the later triangle
        // win within a slice, so splitting does not change which triangle is reported.
        if (record.found && (!taken || record.distance[0] <= taken->distance[0]))
            taken = &record;
    }
    if (!taken)
        return;
    copy4(q->point, taken->point);
    copy4(q->distance, taken->distance);
    copy4(q->barycentric, taken->barycentric);
    if (q->options & query_options::attribute_a)
        copy4(q->attribute_a, taken->attribute_a);
    if (q->options & query_options::attribute_b)
        copy4(q->attribute_b, taken->attribute_b);
    if (q->options & query_options::vertex_indices)
        std::memcpy(q->vertex_indices, taken->vertex_indices, sizeof q->vertex_indices);
    q->found = 1;
}

// The box step and, unless only boxes count, the nearest triangle of one node.
bool mesh_manager::test_node(u32 instance, u32 node, const float from[4], const float to[4], u32 flags,
                             const float* matrix, bool parallel, s_node_test* out)
{
    const bool has_parts = node_at(instance, node).part_count != 0;
    if (!has_parts && !(flags & ray_flags::empty_nodes))
        return false;
    float box[8];
    base::mat4 bounds;
    node_bounds(this, instance, node, matrix, box, &bounds);
    float box_hit[4];
    if (!intersect_segment_obb(from, to, box, bounds, box_hit))
        return false;
    // A node without parts has no triangles, so it ends here even when box_only is not set.
    if ((flags & ray_flags::box_only) || !has_parts) {
        copy4(out->point, box_hit);
        out->distance = base::distance3(box_hit, from);
        copy4(out->attribute_1, box_attribute_1);
        std::memset(out->attribute_2, 0, sizeof out->attribute_2);
        out->triangle = false;
        return true;
    }
    s_gobj_query q;
    if (!set_up_triangles(instance, node, bounds, from, to, &q))
        return false;
    if (parallel)
        intersect_parallel(&q);
    else
        intersect_triangles_nearest(&q);
    // Pairs with the two get calls in set_up_triangles and must run on a miss too, hence before
    // found is looked at.
    release_index_data(instance, 0);
    release_vertex_data(instance, 0);
    if (!q.found)
        return false;
    // q.point is local, so the distance is measured again in world space, where nodes with
    // different scales can be compared.
    transform_point(out->point, q.point, bounds);
    out->distance = base::distance3(out->point, from);
    copy4(out->attribute_1, q.attribute_b);
    copy4(out->attribute_2, q.attribute_a);
    out->triangle = true;
    return true;
}

static void write_hit(s_gobj_hit* hit, const float point[4], float distance, const float a1[4], const float a2[4],
                      u32 node, u32 instance)
{
    copy4(hit->point, point);
    for (float& d : hit->distance)
        d = distance;
    copy4(hit->attribute_1, a1);
    copy4(hit->attribute_2, a2);
    hit->node = node;
    hit->instance = instance;
}

// Keeps one hit over all nodes by cutting the segment back to each accepted hit. hit is written
// only on acceptance and the result is read from hit->node, so the caller must set that to
// none_u32 beforehand.
bool mesh_manager::intersect_filtered(u32 instance, const float from[4], const float to[4], s_gobj_hit* hit, u32 flags,
                                      const float* matrix, void* context, gobj_hit_filter filter, u32 filter_argument)
{
    float end[4];
    copy4(end, to);
    const float length = base::distance3(from, to);
    float box_limit = length;
    for (u32 node = 0; node < inst(instance).node_count; ++node) {
        if (node_at(instance, node).flags & node_flags::no_rays)
            continue;
        s_node_test c;
        if (!test_node(instance, node, from, end, flags, matrix, true, &c))
            continue;
        if (c.triangle) {
            // The filter sees only the node's nearest triangle. A result of zero or less drops the
            // node's hit and leaves the segment uncut for the nodes that follow.
            if (filter && filter(context, c.attribute_2, filter_argument) <= 0)
                continue;
            if (!(c.distance < length))
                continue;
        } else {
            // A box containing the cut end reports that very point, at the distance of the hit
            // already held. The strict comparison with the last accepted box distance keeps such a
            // tie from replacing an earlier box hit.
            if (!(c.distance < box_limit))
                continue;
            box_limit = c.distance;
        }
        write_hit(hit, c.point, c.distance, c.attribute_1, c.attribute_2, node, instance);
        copy4(end, c.point); // later nodes can only be nearer
    }
    return hit->node != none_u32;
}

// Collects every hit instead of the nearest, so the segment is never shortened. Hits are appended
// to out, and the final sort covers whatever out already held.
bool mesh_manager::intersect_all(u32 instance, const float from[4], const float to[4], base::h_array<s_gobj_hit>* out,
                                 u32 flags, const float* matrix, u32 only_node)
{
    const float length = base::distance3(from, to);
    hit_scratch_.clear();
    for (u32 node = 0; node < inst(instance).node_count; ++node) {
        if ((only_node != none_u32 && node != only_node) || (node_at(instance, node).flags & node_flags::no_rays))
            continue;
        const bool has_parts = node_at(instance, node).part_count != 0;
        if (!has_parts && !(flags & ray_flags::empty_nodes))
            continue;
        float box[8];
        base::mat4 bounds;
        node_bounds(this, instance, node, matrix, box, &bounds);
        float box_hit[4];
        if (!intersect_segment_obb(from, to, box, bounds, box_hit))
            continue;
        s_gobj_hit hit{};
        if ((flags & ray_flags::box_only) || !has_parts) {
            const float d = base::distance3(box_hit, from);
            if (d < length) {
                const float none[4] = {};
                write_hit(&hit, box_hit, d, box_attribute_1, none, node, instance);
                out->push_back(&hit);
            }
            continue;
        }
        s_gobj_query q;
        if (!set_up_triangles(instance, node, bounds, from, to, &q))
            continue;
        // Sorting per node would be wasted, since local distances don't compare between nodes and
        // out is sorted by world distance at the end.
        q.options |= query_options::unsorted;
        intersect_triangles_all(&q, &hit_scratch_);
        release_index_data(instance, 0);
        release_vertex_data(instance, 0);
        for (const s_triangle_hit& t : hit_scratch_) {
            float point[4];
            transform_point(point, t.point, bounds);
            const float d = base::distance3(point, from);
            if (d <= length) {
                write_hit(&hit, point, d, t.attribute_b, t.attribute_a, node, instance);
                out->push_back(&hit);
            }
        }
        // intersect_triangles_all appends, so without this the next node would report these
        // triangles again under its own matrix.
        hit_scratch_.clear();
    }
    if (out->size() > 1)
        sort_by_distance(out->data(), out->size());
    return !out->empty();
}

// Tests a single node on the calling thread. hit is left untouched when the result is false.
bool mesh_manager::intersect_nearest(u32 instance, u32 node, const float from[4], const float to[4], s_gobj_hit* hit,
                                     u32 flags, const float* matrix)
{
    if (!node_of(instance, node))
        return false;
    s_node_test c;
    // Strict, so a hit exactly at the segment's end does not count.
    if (!test_node(instance, node, from, to, flags, matrix, false, &c) || !(c.distance < base::distance3(from, to)))
        return false;
    write_hit(hit, c.point, c.distance, c.attribute_1, c.attribute_2, node, instance);
    return true;
}

} // namespace render
