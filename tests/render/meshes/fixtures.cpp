/*
 * Builds the inputs of the mesh tests and works out, apart from the manager, the world matrices
 * those inputs should give. Random trees and triangle soups are made as pack::mesh_source records,
 * which write_mesh packs into an image on disk for a manager from make_manager to load. The same
 * record then goes to expected_world, which climbs the parent links and multiplies with D3DX, and
 * matrix_difference reduces the comparison to one number. The generators draw only from the engine
 * passed in, so a seed repeats its input while the order of draws stays the same.
 */
#include "tests/render/meshes/fixtures.h"

#include <cmath>
#include <cstring>
#include <deque>

#include "pack/bytes.h"

namespace test {

manager_ptr make_manager(i_objman* objman)
{
    base::h_mes_objdesc desc("gobjects", objman);
    return manager_ptr(new render::mesh_manager(&desc));
}

std::string write_mesh(const temp_dir& dir, const std::string& name, const pack::mesh_source& source)
{
    return dir.write(name + ".go2", pack::mesh_image(source));
}

namespace {

std::array<float, 16> random_matrix(std::mt19937* random)
{
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f), scale(0.5f, 2.0f), move(-5.0f, 5.0f);
    D3DXMATRIX r, s, t, m;
    D3DXMatrixRotationYawPitchRoll(&r, angle(*random), angle(*random), angle(*random));
    D3DXMatrixScaling(&s, scale(*random), scale(*random), scale(*random));
    D3DXMatrixTranslation(&t, move(*random), move(*random), move(*random));
    // Scale, then rotation, then translation: with row vectors the move comes last, so the fourth
    // row holds the drawn offsets unscaled and unturned.
    D3DXMatrixMultiply(&m, &s, &r);
    D3DXMatrixMultiply(&m, &m, &t);
    std::array<float, 16> out;
    std::memcpy(out.data(), &m, 64);
    return out;
}

D3DXMATRIX to_d3dx(const std::array<float, 16>& m)
{
    D3DXMATRIX out;
    std::memcpy(static_cast<void*>(&out), m.data(), 64);
    return out;
}

// A cache or file handle as the world computation sees it, with the entry it names.
D3DXMATRIX as_matrix(u32 handle, const D3DXMATRIX& entry)
{
    D3DXMATRIX out;
    // Both special handles also have bit 31 set, so they must be tested before the
    // translation-only case below.
    if (handle == 0xFFFFFFFFu)
        return *D3DXMatrixIdentity(&out);
    if (handle == 0xFFFFFFFEu) {
        std::memset(static_cast<void*>(&out), 0, sizeof out);
        return out;
    }
    if (handle & 0x80000000u) {
        D3DXMatrixTranslation(&out, entry._41, entry._42, entry._43);
        return out;
    }
    return entry;
}

} // namespace

D3DXMATRIX file_base(const pack::mesh_source& source, u32 node)
{
    const u32 h = source.nodes[node].base;
    D3DXMATRIX entry;
    D3DXMatrixIdentity(&entry);
    // Bit 30 leaves the identity in place, and the low 24 bits are the index: 0x40000002 gives the
    // identity, 0x80000002 the translation of matrix 2.
    if (h < 0xFFFFFFFEu && !(h & 0x40000000u) && !source.matrices.empty())
        entry = to_d3dx(source.matrices[h & 0xFFFFFF]);
    return as_matrix(h, entry);
}

// Recurses to the root and caches nothing, so no stale result can hide an error. A root is base *
// user, another node user * base * parent world. The parent links must be free of cycles, and user
// needs an entry for each node on the way up.
D3DXMATRIX expected_world(const pack::mesh_source& source, const std::vector<D3DXMATRIX>& user, u32 node)
{
    const D3DXMATRIX base = file_base(source, node);
    D3DXMATRIX out;
    if (source.nodes[node].parent == 0xFFFFFFFFu)
        return *D3DXMatrixMultiply(&out, &base, &user[node]);
    const D3DXMATRIX parent = expected_world(source, user, source.nodes[node].parent);
    D3DXMatrixMultiply(&out, &base, &parent);
    return *D3DXMatrixMultiply(&out, &user[node], &out);
}

pack::mesh_source random_hierarchy(std::mt19937* random, u32 count)
{
    pack::mesh_source s;
    s.nodes.resize(count);
    std::deque<u32> open{0};
    u32 next = 1;
    while (!open.empty()) {
        const u32 n = open.front();
        open.pop_front();
        // Draws 0 to 3 children, cut to the nodes left: with count 40 and next 39, a draw of 3
        // gives 1. So next never passes count and the subtraction cannot wrap, given a count of at
        // least 1.
        const u32 children = std::min<u32>(count - next, (*random)() % 4);
        s.nodes[n].first_child = next;
        s.nodes[n].child_count = children;
        for (u32 k = 0; k < children; ++k) {
            s.nodes[next + k].parent = n;
            open.push_back(next + k);
        }
        next += children;
    }
    for (u32 i = 0; i < count; ++i) {
        pack::mesh_node& n = s.nodes[i];
        n.name = "node_" + std::to_string(i);
        switch ((*random)() % 5) {
        case 0:
            n.base = 0xFFFFFFFFu;
            break;
        case 1: // the table holds an entry, but the flag asks for the identity
            s.matrices.push_back(random_matrix(random));
            n.base = static_cast<u32>(s.matrices.size() - 1) | 0x40000000u;
            break;
        case 2:
            s.matrices.push_back(random_matrix(random));
            n.base = static_cast<u32>(s.matrices.size() - 1) | 0x80000000u;
            break;
        default:
            s.matrices.push_back(random_matrix(random));
            n.base = static_cast<u32>(s.matrices.size() - 1);
        }
    }
    s.node_hash_size = pack::hash_size_for(count) < 4 ? 4 : pack::hash_size_for(count);
    return s;
}

// Triangles share no vertices, so index t is vertex t. The attributes carry that number: vertex 5
// gets (5, 1, 0, 0) and (0, 5, 2, 0). The extents of 1 match the coordinate range.
pack::mesh_source triangle_soup(std::mt19937* random, u32 triangles)
{
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    std::vector<std::array<float, 4>> positions, a1, a2;
    std::vector<u32> indices;
    for (u32 t = 0; t < 3 * triangles; ++t) {
        positions.push_back({coordinate(*random), coordinate(*random), coordinate(*random), 1});
        a1.push_back({float(t), 1, 0, 0});
        a2.push_back({0, float(t), 2, 0});
        indices.push_back(t);
    }
    pack::mesh_source s;
    s.geometry.push_back(pack::ray_geometry(positions, a1, a2, indices));
    s.materials.push_back({});
    pack::mesh_node node;
    node.name = "soup";
    pack::mesh_part part;
    part.index_count = 3 * triangles;
    part.extents = {1, 1, 1, 0};
    node.parts.push_back(part);
    s.nodes.push_back(node);
    return s;
}

float matrix_difference(const float* a, const float* b)
{
    float worst = 0;
    for (int i = 0; i < 16; ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

} // namespace test
