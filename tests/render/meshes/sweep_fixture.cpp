/*
 * Builds a small valid mesh image in memory and walks an image of any content, reading the bytes
 * its records point at so that a bad offset or count shows up as a bad memory access. The image
 * has a root node with two children, a ray geometry and a line geometry, so both the triangle and
 * the tagged vertex paths have data. The walk starts with attach and ends there if the image is
 * refused. After that it follows counts, offsets and links as stored, relying on what attach
 * accepted.
 */
#include "tests/render/meshes/sweep_fixture.h"

#include <cstring>

#include "pack/mesh.h"
#include "render/meshes/mesh_view.h"

namespace test {

namespace {

// Volatile, so the compiler must keep the store and with it the reads that feed the sum.
volatile u32 sink;

void touch(const void* p, u64 bytes)
{
    u32 sum = 0;
    for (u64 i = 0; i < bytes; ++i)
        sum += static_cast<const u8*>(p)[i];
    sink = sum;
}

} // namespace

std::string mesh_fixture()
{
    pack::mesh_source s;
    s.matrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
    s.materials.push_back({"hull", "decal", {1, 1, 1, 1}, 50, 1, 100});
    s.geometry.push_back(pack::ray_geometry({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {}, {}, {0, 1, 2}));
    pack::mesh_geometry lines;
    lines.tag = "GXT1";
    lines.flags = 2;
    // Two indices of 2 bytes each, because bit 0 of flags is clear: 2 * 2 = 4.
    lines.index_data = std::string(4, '\0');
    lines.index_count = 2;
    lines.vertex_data = std::string(64, '\0');
    lines.vertex_count = 2;
    lines.extra = 1;
    s.geometry.push_back(lines);
    s.extras = {{"extra data", "x"}, {"", ""}};
    s.entries = {{"entry", 7}};
    s.blocks = {{"lights", 2, 3, 4, "block"}};
    s.block_hash_size = 4;
    s.nodes.resize(3);
    for (u32 i = 0; i < 3; ++i) {
        pack::mesh_node& n = s.nodes[i];
        n.name = std::string(1, static_cast<char>('a' + i));
        n.parent = i ? 0 : 0xFFFFFFFFu;
        // Only node 1 has the top bit set, so the reader has to mask base before using it as a
        // matrix index.
        n.base = i == 1 ? 0x80000000u : 0;
        pack::mesh_part part;
        part.index_count = 3;
        part.matrix = 0;
        part.extents = {1, 1, 1, 0};
        n.parts.push_back(part);
    }
    s.nodes[0].first_child = 1;
    s.nodes[0].child_count = 2;
    s.node_hash_size = 8;
    return pack::mesh_image(s);
}

void read_all_mesh(const void* data, u32 size)
{
    render::mesh_view view;
    if (!view.attach(static_cast<const u8*>(data), size))
        return;
    const s_gobj_header& h = view.header();
    const s_gobj_node* nodes = view.nodes();
    for (u32 i = 0; i < view.node_count(); ++i) {
        view.find_node(nodes, view.node_count(), nodes[i].name);
        // Ends only at none_u32, so a parent cycle in an accepted image would loop forever.
        for (u32 n = nodes[i].parent; n != none_u32; n = nodes[n].parent)
            touch(&nodes[n], sizeof nodes[n]);
        for (u32 c = 0; c < nodes[i].child_count; ++c)
            touch(&nodes[nodes[i].first_child + c], sizeof(s_gobj_node));
        if (const float* m = view.matrix(nodes[i].base & matrix_handles::index_mask))
            touch(m, 64);
    }
    view.find_node(nodes, view.node_count(), "absent");
    // The bound is inclusive on purpose: the last pass asks for one index past the end, and a null
    // result is skipped.
    for (u32 i = 0; i <= view.geometry_count(); ++i) {
        const s_gobj_geometry* g = view.geometry(i);
        if (!g)
            continue;
        touch(g, sizeof *g);
        // The count is widened to 64 bits first, so a huge count cannot wrap to a small size.
        touch(view.image() + g->index_data, u64{g->index_count} * ((g->flags & 1) ? 4 : 2));
        touch(view.image() + g->vertex_data, u64{g->vertex_count} * render::vertex_size_of_tag(g->tag));
        if (const s_gobj_extra* e = view.extra(*g))
            touch(e, sizeof *e);
        if (g->tag != render::tag_pntl) {
            const s_gobj_material_desc* d = view.material_desc(g->material);
            sink = static_cast<u32>(std::strlen(d->texture0) + std::strlen(d->texture1));
            touch(d, sizeof *d);
        }
    }
    if (view.triangles_readable()) {
        const s_gobj_geometry& g = view.geometry_record(0);
        touch(view.image() + g.vertex_data, u64{g.vertex_count} * render::ray_vertex_bytes);
        // Rounds down to whole triangles: 7 indices give 6 reads.
        for (u32 t = 0; t < g.index_count / 3 * 3; ++t) {
            u32 index;
            // Copied bytewise, as index_data need not be aligned for a u32.
            std::memcpy(&index, view.image() + g.index_data + 4 * t, 4);
            touch(view.image() + g.vertex_data + u64{index} * 16, 16);
        }
    }
    for (u32 i = 0; i < h.block_count; ++i) {
        touch(view.named_block(i), sizeof(s_gobj_named_block));
        view.find_named_block(view.named_block(i)->name);
    }
    for (u32 i = 0; i < h.entry_count; ++i)
        touch(view.entry(i), sizeof(s_gobj_entry));
}

} // namespace test
