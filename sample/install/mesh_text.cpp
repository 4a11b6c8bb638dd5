/*
 * Compiles a text of nodes and simple shapes into a mesh. compile_mesh first gathers the
 * statements into s_node_text records, where the add_ functions append vertices and indices to the
 * latest node. It then orders the nodes from the roots down and stores each with its matrix, after
 * which emit_node adds the geometry, material and part. The output is replaced only once the text
 * has been read and every node has found its place.
 */
#include "sample/install/mesh_text.h"

#include <cmath>
#include <map>
#include <sstream>

#include "pack/bytes.h"
#include "sample/install/statements.h"

namespace sample_pack {

namespace {

struct s_vertex {
    float position[3];
    float normal[3];
    float uv[2];
};
// Vertices are copied out as raw bytes, so the struct must be exactly eight floats (8 * 4 = 32)
// with no padding.
static_assert(sizeof(s_vertex) == 32);

// One node as read. A parent of "-" marks a root; shapes keep positions relative to the node,
// whose offset goes into its matrix only.
struct s_node_text {
    std::string name;
    std::string parent;
    float offset[3] = {};
    std::string texture;
    u32 argb = 0xFFFFFFFF;
    std::vector<s_vertex> vertices;
    std::vector<u16> indices;
};

// Corners go round the quad: from 0 to 1 the texture runs along v, from 1 to 2 along u. With 4
// vertices already present the indices are 4, 5, 6, 4, 6, 7.
void add_quad(s_node_text* n, const float corners[4][3], const float normal[3], float u, float v)
{
    const u16 base = static_cast<u16>(n->vertices.size());
    const float uv[4][2] = {{0, v}, {0, 0}, {u, 0}, {u, v}};
    for (int k = 0; k < 4; ++k)
        n->vertices.push_back(
            {{corners[k][0], corners[k][1], corners[k][2]}, {normal[0], normal[1], normal[2]}, {uv[k][0], uv[k][1]}});
    for (u16 i : {0, 1, 2, 0, 2, 3})
        n->indices.push_back(static_cast<u16>(base + i));
}

// Six faces; each face's texture repeats once per tile units along its two sides.
void add_box(s_node_text* n, const float size[3], const float centre[3], float tile)
{
    for (int axis = 0; axis < 3; ++axis) {
        // The other two axes follow in cyclic order: for y (1) they are z (2) and x (0).
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        for (float side : {-1.0f, 1.0f}) {
            float normal[3] = {};
            normal[axis] = side;
            float corners[4][3];
            const float sa[4] = {-1, -1, 1, 1}, sb[4] = {-1, 1, 1, -1};
            for (int k = 0; k < 4; ++k) {
                corners[k][axis] = centre[axis] + side * size[axis] / 2;
                corners[k][a] = centre[a] + sa[k] * size[a] / 2;
                corners[k][b] = centre[b] + sb[k] * size[b] / 2;
            }
            // Each face has four vertices of its own, as normals and texture coordinates differ
            // between faces; a box takes 24. With tile 2, a side of 4 shows the texture twice.
            add_quad(n, corners, normal, size[a] / tile, size[b] / tile);
        }
    }
}

// Each side adds a quad and a triangle for each cap, 4 + 2 * 3 = 10 vertices, so 8 sides make 80.
void add_cylinder(s_node_text* n, int axis, float radius, float length, const float centre[3], u32 sides)
{
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    constexpr float two_pi = 6.2831853f;
    for (u32 s = 0; s < sides; ++s) {
        // The normal is taken at the middle angle and shared by all four corners, so each side is
        // shaded flat. With 8 sides the first spans 0 to 0.785 and its normal points at 0.393.
        const float t0 = two_pi * s / sides, t1 = two_pi * (s + 1) / sides, mid = (t0 + t1) / 2;
        float corners[4][3], normal[3] = {};
        normal[a] = std::cos(mid);
        normal[b] = std::sin(mid);
        const float angles[4] = {t0, t0, t1, t1}, ends[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
        for (int k = 0; k < 4; ++k) {
            corners[k][axis] = centre[axis] + ends[k] * length;
            corners[k][a] = centre[a] + radius * std::cos(angles[k]);
            corners[k][b] = centre[b] + radius * std::sin(angles[k]);
        }
        add_quad(n, corners, normal, 1.0f, length);
        // The two caps as fans around their centres.
        for (float end : {-0.5f, 0.5f}) {
            const u16 first = static_cast<u16>(n->vertices.size());
            float normal_cap[3] = {};
            normal_cap[axis] = end * 2;
            // -1 stands for the cap's centre; it cannot be mistaken for a rim point because t0 and
            // t1 are never negative.
            for (float t : {-1.0f, t0, t1}) {
                s_vertex v{};
                v.position[axis] = centre[axis] + end * length;
                v.position[a] = centre[a] + (t < 0 ? 0 : radius * std::cos(t));
                v.position[b] = centre[b] + (t < 0 ? 0 : radius * std::sin(t));
                std::copy(normal_cap, normal_cap + 3, v.normal);
                // The rim maps to a circle of radius 0.5 about the texture's middle, so the cap
                // shows the largest disc that fits.
                v.uv[0] = t < 0 ? 0.5f : 0.5f + 0.5f * std::cos(t);
                v.uv[1] = t < 0 ? 0.5f : 0.5f + 0.5f * std::sin(t);
                n->vertices.push_back(v);
            }
            for (u16 i = 0; i < 3; ++i)
                n->indices.push_back(static_cast<u16>(first + i));
        }
    }
}

void add_plane(s_node_text* n, float sx, float sz, float tile)
{
    // The plane lies at height 0, centred on the node's origin, so only the node's offset can move
    // it.
    const float corners[4][3] = {
        {-sx / 2, 0, -sz / 2}, {-sx / 2, 0, sz / 2}, {sx / 2, 0, sz / 2}, {sx / 2, 0, -sz / 2}};
    const float up[3] = {0, 1, 0};
    add_quad(n, corners, up, sx / tile, sz / tile);
}

std::array<float, 4> colour_of(u32 argb)
{
    // The result is in the order red, green, blue, alpha: 0x80FF0000 gives 1, 0, 0 and about 0.5.
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
            (argb >> 24) / 255.0f};
}

// The node's record in the mesh: its geometry, material and part.
void emit_node(const s_node_text& n, pack::mesh_source* out)
{
    // Each call adds one geometry and one material, so both get the same index k. The node must
    // already be the last in out->nodes, since the part is attached there.
    const u32 k = static_cast<u32>(out->geometry.size());
    // The bounds start inside out, so the first vertex sets both. A node without vertices would
    // keep these values, hence the reset to 0 below.
    float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
    pack::byte_writer vertices, indices;
    for (const s_vertex& v : n.vertices) {
        vertices.put_bytes(&v, sizeof v);
        for (int c = 0; c < 3; ++c) {
            low[c] = std::fmin(low[c], v.position[c]);
            high[c] = std::fmax(high[c], v.position[c]);
        }
    }
    for (u16 i : n.indices)
        indices.put_bytes(&i, 2);
    if (n.vertices.empty())
        for (int c = 0; c < 3; ++c)
            low[c] = high[c] = 0;
    pack::mesh_geometry g;
    g.tag = "GXT1";
    g.flags = 0;
    g.material = k;
    g.vertex_data = vertices.take();
    g.index_data = indices.take();
    g.vertex_count = static_cast<u32>(n.vertices.size());
    g.index_count = static_cast<u32>(n.indices.size());
    for (int c = 0; c < 3; ++c) {
        // The box is kept as centre and half size: from 0 to 2 gives centre 1 and extent 1.
        g.centre[c] = (low[c] + high[c]) / 2;
        g.extents[c] = (high[c] - low[c]) / 2;
    }
    out->geometry.push_back(g);
    pack::mesh_material m;
    m.texture0 = n.texture;
    m.colour = colour_of(n.argb);
    out->materials.push_back(m);
    pack::mesh_part part;
    part.index_count = g.index_count;
    part.centre = g.centre;
    part.extents = g.extents;
    out->nodes.back().parts.push_back(part);
}

} // namespace

bool compile_mesh(const std::string& text, pack::mesh_source* out, std::string* error)
{
    std::vector<s_node_text> nodes;
    const bool read =
        for_each_statement(text, error, [&](const std::string& what, std::istringstream& words, std::string* why) {
            auto fail = [&](const std::string& reason) {
                *why = reason;
                return false;
            };
            if (what == "node") {
                s_node_text n;
                if (!(words >> n.name >> n.parent >> n.offset[0] >> n.offset[1] >> n.offset[2]))
                    return fail("node NAME PARENT X Y Z");
                nodes.push_back(n);
                return true;
            }
            if (nodes.empty())
                return fail("a shape before the first node");
            // Shapes and materials apply to the node declared last. A node has one material, so a
            // later statement replaces the earlier one for all its shapes.
            s_node_text& n = nodes.back();
            if (what == "material") {
                std::string argb;
                if (!(words >> n.texture >> argb))
                    return fail("material TEXTURE ARGB");
                // The colour is read as hexadecimal; a word that is no number makes std::stoul
                // throw.
                n.argb = static_cast<u32>(std::stoul(argb, nullptr, 16));
            } else if (what == "box") {
                float size[3], centre[3], tile = 1;
                if (!(words >> size[0] >> size[1] >> size[2] >> centre[0] >> centre[1] >> centre[2]))
                    return fail("box SX SY SZ CX CY CZ [TILE]");
                // The tile is optional: if absent it stays 1, and a word that is no number sets it
                // to 0, which the next line turns into 1.
                words >> tile;
                add_box(&n, size, centre, tile > 0 ? tile : 1);
            } else if (what == "cylinder") {
                std::string axis;
                float radius, length, centre[3];
                u32 sides;
                if (!(words >> axis >> radius >> length >> centre[0] >> centre[1] >> centre[2] >> sides) ||
                    axis.size() != 1 || axis[0] < 'x' || axis[0] > 'z' || sides < 3)
                    return fail("cylinder AXIS R LENGTH CX CY CZ SIDES");
                add_cylinder(&n, axis[0] - 'x', radius, length, centre, sides);
            } else if (what == "plane") {
                float sx, sz, tile;
                if (!(words >> sx >> sz >> tile) || tile <= 0)
                    return fail("plane SX SZ TILE");
                add_plane(&n, sx, sz, tile);
            } else {
                return fail("unknown statement " + what);
            }
            // Indices are cut to 16 bits as they are added, so this check after each statement
            // keeps wrapped ones out of the result. A cylinder of 6553 sides (65530 vertices)
            // passes, one of 6554 does not.
            return n.vertices.size() <= 0xFFFF || fail("more vertices than 16-bit indices reach");
        });
    if (!read)
        return false;

    // Breadth first from the roots, so that each node's children are consecutive.
    std::vector<u32> order;
    for (u32 i = 0; i < nodes.size(); ++i)
        if (nodes[i].parent == "-")
            order.push_back(i);
    // The list grows while it is walked. With a as root, b and c under a, and d under b, it
    // becomes a, b, c, d.
    for (std::size_t at = 0; at < order.size(); ++at)
        for (u32 i = 0; i < nodes.size(); ++i)
            if (nodes[i].parent == nodes[order[at]].name)
                order.push_back(i);
    // With distinct names, a node under a missing parent or in a loop is never reached from a
    // root, which leaves the list short.
    if (order.size() != nodes.size()) {
        *error = "a node's parent is missing or the nodes form a loop";
        return false;
    }
    std::map<std::string, u32> stored; // name -> stored index
    *out = pack::mesh_source{};
    for (u32 k = 0; k < order.size(); ++k) {
        const s_node_text& n = nodes[order[k]];
        stored[n.name] = k;
        pack::mesh_node node;
        node.name = n.name;
        // Identity with the offset in the last row, the layout for row vectors.
        std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, n.offset[0], n.offset[1], n.offset[2], 1};
        out->matrices.push_back(m);
        node.base = k | 0x80000000u; // translation only
        if (n.parent != "-") {
            // Parents come before their children in the order, so the parent's index is already
            // stored.
            const u32 parent = stored.at(n.parent);
            node.parent = parent;
            pack::mesh_node& p = out->nodes[parent];
            // Only the first child sets first_child; as siblings are consecutive, that index and
            // the count describe them all. The reference p must not be used after the push_back
            // below, which may move the nodes.
            if (p.child_count == 0)
                p.first_child = k;
            ++p.child_count;
        }
        out->nodes.push_back(node);
        emit_node(n, out);
    }
    out->node_hash_size = std::max<u32>(4, pack::hash_size_for(static_cast<u32>(nodes.size())));
    return true;
}

} // namespace sample_pack
