// The mesh image as the mesh manager reads it: attach (with its node checks), every node and named
// block found again by its own name, the geometry records with their extras and descriptors, the
// matrix table through the nodes' handles, and the triangle reading of the ray queries over each
// node's first part, as the manager sets a query up.
#include <cstring>

#include "render/meshes/mesh_view.h"
#include "render/meshes/ray_tests.h"
#include "tests/fuzz/input.h"

namespace {

volatile float sink;

void read_matrix(const render::mesh_view& view, matrix_handle h)
{
    if (h == matrix_handles::identity || h == matrix_handles::zero || (h & matrix_handles::file_identity))
        return;
    if (const float* m = view.matrix(h & matrix_handles::index_mask))
        sink = m[0] + m[15];
}

void find_every_name(const render::mesh_view& view)
{
    const s_gobj_node* nodes = view.nodes();
    for (u32 i = 0; i < view.node_count(); ++i) {
        const u32 found = view.find_node(nodes, view.node_count(), nodes[i].name);
        // A damaged hash may miss a node; what it finds carries the name.
        FUZZ_EXPECT(found == none_u32 || std::strcmp(nodes[found].name, nodes[i].name) == 0);
        read_matrix(view, nodes[i].base);
        for (u32 p = 0; p < nodes[i].part_count; ++p)
            read_matrix(view, nodes[i].parts[p].matrix);
    }
    view.find_node(nodes, view.node_count(), "absent");
    for (u32 i = 0; i < view.header().block_count; ++i) {
        const char* name = view.named_block(i)->name;
        const u32 found = view.find_named_block(name);
        FUZZ_EXPECT(found == none_u32 || std::strcmp(view.named_block(found)->name, name) == 0);
    }
}

void read_geometry(const render::mesh_view& view)
{
    for (u32 i = 0; i <= view.geometry_count(); ++i) {
        const s_gobj_geometry* g = view.geometry(i);
        if (!g)
            continue;
        if (const s_gobj_extra* e = view.extra(*g))
            sink = static_cast<float>(e->rest[0]);
        if (const void* data = view.extra_data(*g))
            sink = static_cast<const u8*>(data)[0];
        if (g->tag != render::tag_pntl) {
            const s_gobj_material_desc* d = view.material_desc(g->material);
            sink = static_cast<float>(std::strlen(d->texture0) + std::strlen(d->texture1)) + d->colour[0];
        }
    }
    for (u32 i = 0; i < view.header().entry_count; ++i)
        sink = static_cast<float>(view.entry(i)->value);
}

// As the manager's set-up of a triangle query: geometry record 0, the part's index range, the
// segment in the part's frame (here the identity), and the attributes after the positions.
void cast_rays(const render::mesh_view& view)
{
    if (!view.triangles_readable())
        return;
    const s_gobj_geometry& g = view.geometry_record(0);
    for (u32 i = 0; i < view.node_count(); ++i) {
        const s_gobj_node& node = view.nodes()[i];
        if (node.part_count == 0)
            continue;
        const s_gobj_part& part = node.parts[0];
        const u32 triangles = part.index_count / 3;
        if (u64{part.first_index} + u64{triangles} * 3 > g.index_count)
            continue;
        render::s_gobj_query q{};
        const float from[4] = {part.box_centre[0] - 10.0f, part.box_centre[1] + 0.25f, part.box_centre[2] + 0.5f, 1};
        const float to[4] = {part.box_centre[0] + 10.0f, part.box_centre[1] - 0.25f, part.box_centre[2] - 0.5f, 1};
        std::memcpy(q.from, from, sizeof from);
        std::memcpy(q.to, to, sizeof to);
        q.indices = view.image() + g.index_data + u64{4} * part.first_index;
        q.vertices = view.image() + g.vertex_data;
        q.options = render::query_options::attribute_a | render::query_options::attribute_b;
        q.triangle_count = triangles;
        q.stride = 16;
        q.attribute_a_offset = g.vertex_count * 32;
        q.attribute_b_offset = g.vertex_count * 16;
        render::s_gobj_query nearest = q;
        render::intersect_triangles_nearest(&nearest);
        base::h_array<render::s_triangle_hit> hits;
        q.options |= render::query_options::vertex_indices;
        render::intersect_triangles_all(&q, &hits);
        FUZZ_EXPECT(hits.size() <= triangles);
        FUZZ_EXPECT(!nearest.found || !hits.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size)
{
    const fuzz::input in(data, size);
    render::mesh_view view;
    if (!view.attach(in.data(), in.size()))
        return 0;
    find_every_name(view);
    read_geometry(view);
    cast_rays(view);
    return 0;
}
