// The mesh manager's world matrices and nearest-hit query, through i_gobjects on real mesh files,
// against the bare products and D3DX's triangle test over the same data.
#include <d3dx9.h>

#include <cstdio>
#include <memory>
#include <random>

#include "bench/figures.h"
#include "pack/mesh.h"
#include "render/meshes/mesh_manager.h"
#include "render/meshes/ray_tests.h"
#include "tests/render/meshes/fixtures.h"
#include "tests/support/outside/task_pool.h"
#include "tests/support/temp_dir.h"

namespace bench {

namespace {

constexpr u32 node_count = 10000;
constexpr u32 triangle_count = 100000;
constexpr u32 segment_count = 16;

std::array<float, 16> random_matrix(std::mt19937* random)
{
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f), move(-5.0f, 5.0f);
    D3DXMATRIX m;
    D3DXMatrixRotationYawPitchRoll(&m, angle(*random), angle(*random), angle(*random));
    m._41 = move(*random);
    m._42 = move(*random);
    m._43 = move(*random);
    std::array<float, 16> out;
    std::memcpy(out.data(), &m, 64);
    return out;
}

// A wide tree: each node's children are consecutive, up to four a node, every base a full matrix.
pack::mesh_source hierarchy(std::mt19937* random)
{
    pack::mesh_source s;
    s.nodes.resize(node_count);
    u32 next = 1;
    for (u32 n = 0; n < node_count && next < node_count; ++n) {
        const u32 children = std::min<u32>(node_count - next, 1 + (*random)() % 4);
        s.nodes[n].first_child = next;
        s.nodes[n].child_count = children;
        for (u32 k = 0; k < children; ++k)
            s.nodes[next + k].parent = n;
        next += children;
    }
    for (u32 i = 0; i < node_count; ++i) {
        s.nodes[i].name = "node_" + std::to_string(i);
        s.matrices.push_back(random_matrix(random));
        s.nodes[i].base = i;
    }
    return s;
}

pack::mesh_source soup(std::mt19937* random)
{
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f), offset(-0.05f, 0.05f);
    std::vector<std::array<float, 4>> positions, attributes;
    std::vector<u32> indices;
    for (u32 t = 0; t < triangle_count; ++t) {
        const float cx = coordinate(*random), cy = coordinate(*random), cz = coordinate(*random);
        for (int k = 0; k < 3; ++k) {
            positions.push_back({cx + offset(*random), cy + offset(*random), cz + offset(*random), 1});
            attributes.push_back({float(t), 0, 0, 0});
            indices.push_back(3 * t + k);
        }
    }
    pack::mesh_source s;
    s.geometry.push_back(pack::ray_geometry(positions, attributes, attributes, indices));
    s.materials.push_back({});
    pack::mesh_node node;
    node.name = "soup";
    pack::mesh_part part;
    part.index_count = 3 * triangle_count;
    part.extents = {1.1f, 1.1f, 1.1f, 0};
    node.parts.push_back(part);
    s.nodes.push_back(node);
    return s;
}

struct segment {
    float from[4];
    float to[4];
};

std::vector<segment> segments(std::mt19937* random)
{
    std::uniform_real_distribution<float> coordinate(-0.8f, 0.8f);
    std::vector<segment> out(segment_count);
    for (segment& s : out) {
        const float x = coordinate(*random), y = coordinate(*random);
        s = {{x, y, -3, 1}, {-y, x, 3, 1}};
    }
    return out;
}

// D3DX's nearest hit over every triangle of the soup.
float d3dx_nearest(const pack::mesh_geometry& g, const segment& s)
{
    const auto* positions = reinterpret_cast<const float*>(g.vertex_data.data());
    const D3DXVECTOR3 from(s.from[0], s.from[1], s.from[2]);
    D3DXVECTOR3 dir(s.to[0] - s.from[0], s.to[1] - s.from[1], s.to[2] - s.from[2]);
    const float length = D3DXVec3Length(&dir);
    D3DXVec3Normalize(&dir, &dir);
    float best = length;
    for (u32 t = 0; t < triangle_count; ++t) {
        // Positions are float4 in the order of the vertices, three per triangle.
        const float* p = positions + 12 * t;
        const D3DXVECTOR3 a(p[0], p[1], p[2]), b(p[4], p[5], p[6]), c(p[8], p[9], p[10]);
        float u, v, d;
        if (D3DXIntersectTri(&a, &b, &c, &from, &dir, &u, &v, &d) && d < best)
            best = d;
    }
    return best;
}

// The working record of a query over the soup's first count triangles.
render::s_gobj_query soup_query(const pack::mesh_geometry& g, const segment& s, u32 count)
{
    render::s_gobj_query q{};
    std::memcpy(q.from, s.from, sizeof q.from);
    std::memcpy(q.to, s.to, sizeof q.to);
    q.indices = reinterpret_cast<const u8*>(g.index_data.data());
    q.vertices = reinterpret_cast<const u8*>(g.vertex_data.data());
    q.options = render::query_options::attribute_a | render::query_options::attribute_b;
    q.triangle_count = count;
    q.stride = 16;
    q.attribute_a_offset = g.vertex_count * 32;
    q.attribute_b_offset = g.vertex_count * 16;
    return q;
}

// Today's one-by-one triangle test over the soup, as the query ran before it tested four at a time.
void scalar_nearest(const pack::mesh_geometry& g, const segment& s)
{
    render::s_gobj_query q = soup_query(g, s, g.index_count / 3);
    render::intersect_triangles_nearest_scalar(&q);
    keep(q);
}

} // namespace

figure measure_world_matrices(test::mesh_objman* objman)
{
    std::mt19937 random(11);
    const pack::mesh_source source = hierarchy(&random);
    test::temp_dir dir;
    test::manager_ptr meshes = test::make_manager(objman);
    const u32 id =
        meshes->create_instance(dir.write("tree.go2", pack::mesh_image(source)).c_str(), true, nullptr, true);
    if (id == none_u32)
        return {"world matrices of 10,000 dirty nodes",
                0,
                "a bare loop of as many products",
                0,
                2.0,
                "the mesh did not load"};
    const double engine = best_ns_per_op([&](u32 n) {
        for (u32 i = 0; i < n; ++i) {
            meshes->invalidate_world_matrices(id);
            meshes->update_world_matrices(id);
        }
        keep(*meshes->get_world_matrix(id, node_count - 1));
    });

    // The same tree as plain arrays: each world matrix is its base times its parent's world.
    std::vector<base::mat4> base_matrices(node_count), world(node_count);
    std::vector<u32> parent(node_count);
    for (u32 i = 0; i < node_count; ++i) {
        std::memcpy(&base_matrices[i], source.matrices[i].data(), 64);
        parent[i] = source.nodes[i].parent;
    }
    const double reference = best_ns_per_op([&](u32 n) {
        for (u32 r = 0; r < n; ++r) {
            world[0] = base_matrices[0];
            for (u32 i = 1; i < node_count; ++i)
                base::mat4_mul(&world[i], &base_matrices[i], &world[parent[i]]);
        }
        keep(world[node_count - 1]);
    });
    // Making the nodes dirty is part of the engine's round; what it costs alone.
    const double invalidate = best_ns_per_op([&](u32 n) {
        for (u32 i = 0; i < n; ++i)
            meshes->invalidate_world_matrices(id);
        keep(meshes->get_node(id, node_count - 1)->world);
    });
    char detail[96];
    std::snprintf(detail, sizeof detail, "of which invalidate_world_matrices alone: %.1f ns", invalidate);
    return {
        "world matrices of 10,000 dirty nodes", engine, "a bare loop of as many products", reference, 2.0, "", detail};
}

std::vector<figure> measure_nearest_hit(test::mesh_objman* objman)
{
    std::mt19937 random(5);
    const pack::mesh_source source = soup(&random);
    const std::vector<segment> tests = segments(&random);
    test::temp_dir dir;
    test::manager_ptr meshes = test::make_manager(objman);
    const std::string path = dir.write("soup.go2", pack::mesh_image(source));
    const u32 id = meshes->create_instance(path.c_str(), true, nullptr, true);
    if (id == none_u32)
        return {
            {"nearest hit among 100,000 triangles", 0, "a loop of D3DXIntersectTri", 0, 1.0, "the mesh did not load"}};

    // The same query through a second manager that links the task pool, timed in turn with the
    // one-thread query and the references, so that a slow spell of the machine falls on all.
    test::task_pool pool(objman, 4);
    objman->add(&pool);
    test::manager_ptr parallel_meshes = test::make_manager(objman);
    base::h_message sync("sync");
    parallel_meshes->handle_message(&sync);
    const u32 parallel_id = parallel_meshes->create_instance(path.c_str(), true, nullptr, true);
    if (parallel_id == none_u32) {
        objman->unregister_object(&pool);
        return {{"the same with 4 workers", 0, "the query on one thread", 0, 1.0, "the mesh did not load"}};
    }

    u32 disagreements = 0;
    auto query = [&](test::manager_ptr& manager, u32 instance) {
        return [&manager, instance, &tests](u32 n) {
            for (u32 i = 0; i < n; ++i) {
                const segment& s = tests[i % segment_count];
                s_gobj_hit hit{};
                hit.node = none_u32;
                manager->intersect_filtered(instance, s.from, s.to, &hit, 0, nullptr, nullptr, nullptr, 0);
                keep(hit);
            }
        };
    };
    // The pool's workers stay awake for a millisecond after their last job: the round after the
    // four workers' is D3DX's, whose untimed first test alone takes longer, so that no timed round
    // shares the machine with them.
    s_alternation how;
    how.round_ns = 5e6;
    const auto [four_workers, reference, scalar, one_thread] = best_ns_per_op_alternately(
        how, query(parallel_meshes, parallel_id),
        [&](u32 n) {
            for (u32 i = 0; i < n; ++i)
                keep(d3dx_nearest(source.geometry[0], tests[i % segment_count]));
        },
        [&](u32 n) {
            for (u32 i = 0; i < n; ++i)
                scalar_nearest(source.geometry[0], tests[i % segment_count]);
        },
        query(meshes, id));

    // The pool's own part: four jobs that do nothing, submitted and waited for.
    const double round_trip = best_ns_per_op(
        [&](u32 n) {
            for (u32 i = 0; i < n; ++i) {
                for (u32 k = 0; k < 4; ++k)
                    pool.submit(
                        meshes.get(), [](base::i_object*, void*) {}, nullptr);
                pool.wait_all();
            }
        },
        3);

    // Every way must find the same hits, or the times compare different work.
    for (const segment& s : tests) {
        const float length = std::sqrt(36.0f + (s.to[0] - s.from[0]) * (s.to[0] - s.from[0]) +
                                       (s.to[1] - s.from[1]) * (s.to[1] - s.from[1]));
        const float want = d3dx_nearest(source.geometry[0], s);
        for (auto [manager, instance] : {std::pair{meshes.get(), id}, std::pair{parallel_meshes.get(), parallel_id}}) {
            s_gobj_hit hit{};
            hit.node = none_u32;
            const bool found =
                manager->intersect_filtered(instance, s.from, s.to, &hit, 0, nullptr, nullptr, nullptr, 0);
            if (found != (want < length) || (found && std::fabs(hit.distance[0] - want) > 1e-3f))
                ++disagreements;
        }
    }
    // What one worker's slice costs with the machine to itself: the four workers can at best take
    // that and the round trip; the rest is the slices slowing each other down side by side.
    const double quarter = best_ns_per_op(
        [&](u32 n) {
            for (u32 i = 0; i < n; ++i) {
                render::s_gobj_query q = soup_query(source.geometry[0], tests[i % segment_count], triangle_count / 4);
                render::intersect_triangles_nearest(&q);
                keep(q);
            }
        },
        3);
    objman->unregister_object(&pool);
    parallel_meshes->handle_message(&sync);
    char pool_detail[160];
    std::snprintf(pool_detail, sizeof pool_detail,
                  "a quarter of the triangles alone on one thread: %.1f ns; the pool's round trip of 4 empty jobs: "
                  "%.1f ns",
                  quarter, round_trip);
    const std::string note = disagreements ? std::to_string(disagreements) + " hits differ from D3DX" : "";
    return {{"nearest hit among 100,000 triangles", one_thread, "a loop of D3DXIntersectTri", reference, 0.15, note},
            {"the same", one_thread, "the triangles tested one by one", scalar, 0.25, note},
            {"the same with 4 workers", four_workers, "the query on one thread", one_thread, 0.30, note, pool_detail}};
}

} // namespace bench
