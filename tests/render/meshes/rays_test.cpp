// Segment queries: triangle hits against D3DXIntersectTri on generated soups, the split over real
// worker threads against one thread, and the box step's rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/meshes/ray_tests.h"
#include "tests/render/meshes/fixtures.h"
#include "tests/support/outside/task_pool.h"

namespace {

struct s_reference_hit {
    bool hit = false;
    float distance = 0;
    D3DXVECTOR3 point;
};

// The nearest triangle of the soup as D3DX sees it, over the segment from, to.
s_reference_hit d3dx_nearest(const pack::mesh_source& soup, const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    const pack::mesh_geometry& g = soup.geometry[0];
    const float* positions = reinterpret_cast<const float*>(g.vertex_data.data());
    const u32* indices = reinterpret_cast<const u32*>(g.index_data.data());
    const D3DXVECTOR3 dir = to - from;
    const float length = D3DXVec3Length(&dir);
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &dir);
    s_reference_hit best;
    for (u32 t = 0; t < g.index_count / 3; ++t) {
        D3DXVECTOR3 c[3];
        for (int k = 0; k < 3; ++k) {
            const float* p = positions + 4 * indices[3 * t + k];
            c[k] = D3DXVECTOR3(p[0], p[1], p[2]);
        }
        float u, v, d;
        if (!D3DXIntersectTri(&c[0], &c[1], &c[2], &from, &unit, &u, &v, &d) || d > length)
            continue;
        if (!best.hit || d < best.distance) {
            best.hit = true;
            best.distance = d;
            best.point = c[0] + u * (c[1] - c[0]) + v * (c[2] - c[0]);
        }
    }
    return best;
}

class rays_test : public ::testing::Test {
protected:
    u32 load(const pack::mesh_source& source, const std::string& name)
    {
        const u32 id = meshes->create_instance(test::write_mesh(dir, name, source).c_str(), true, nullptr, true);
        EXPECT_NE(id, none_u32);
        return id;
    }

    // Links the task pool as "sync" would.
    void link_tasks(i_task* pool)
    {
        objman.add(pool);
        base::h_message sync("sync");
        meshes->handle_message(&sync);
    }

    bool nearest(u32 id, const float from[4], const float to[4], s_gobj_hit* hit, u32 flags = 0,
                 gobj_hit_filter filter = nullptr)
    {
        *hit = s_gobj_hit{};
        hit->node = none_u32;
        return meshes->intersect_filtered(id, from, to, hit, flags, nullptr, nullptr, filter, 0);
    }

    test::temp_dir dir;
    test::mesh_objman objman;
    test::manager_ptr meshes = test::make_manager(&objman);
};

TEST_F(rays_test, triangle_hits_agree_with_d3dx_on_one_thread_and_on_workers)
{
    std::mt19937 random(21);
    const pack::mesh_source soup = test::triangle_soup(&random, 300);
    const u32 id = load(soup, "soup");
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    std::vector<s_gobj_hit> single;
    u32 hits = 0;
    for (int i = 0; i < 200; ++i) {
        const float from[4] = {coordinate(random), coordinate(random), coordinate(random), 1};
        const float to[4] = {-from[0] + 0.3f * coordinate(random), -from[1], -from[2] + 0.2f, 1};
        s_gobj_hit hit;
        const bool found = nearest(id, from, to, &hit);
        const s_reference_hit want =
            d3dx_nearest(soup, D3DXVECTOR3(from[0], from[1], from[2]), D3DXVECTOR3(to[0], to[1], to[2]));
        ASSERT_EQ(found, want.hit) << "segment " << i;
        single.push_back(hit);
        if (!found)
            continue;
        ++hits;
        EXPECT_NEAR(hit.distance[0], want.distance, 1e-3f) << i;
        EXPECT_NEAR(hit.point[0], want.point.x, 1e-3f) << i;
        EXPECT_NEAR(hit.point[1], want.point.y, 1e-3f) << i;
        EXPECT_NEAR(hit.point[2], want.point.z, 1e-3f) << i;
        EXPECT_EQ(hit.node, 0u);
    }
    EXPECT_GT(hits, 100u);

    test::task_pool pool(&objman, 4);
    link_tasks(&pool);
    random.seed(21);
    (void)test::triangle_soup(&random, 300); // the same segments again
    for (int i = 0; i < 200; ++i) {
        const float from[4] = {coordinate(random), coordinate(random), coordinate(random), 1};
        const float to[4] = {-from[0] + 0.3f * coordinate(random), -from[1], -from[2] + 0.2f, 1};
        s_gobj_hit hit;
        nearest(id, from, to, &hit);
        ASSERT_EQ(hit.node, single[i].node) << i;
        EXPECT_EQ(std::memcmp(&hit, &single[i], offsetof(s_gobj_hit, unused)), 0) << i;
    }
    EXPECT_EQ(pool.submitted() % 4, 0u);
    EXPECT_GT(pool.submitted(), 0u);
    EXPECT_GT(pool.threads_used(), 1u);
}

TEST_F(rays_test, parts_split_from_64_triangles_and_a_pool_without_workers_runs_here)
{
    std::mt19937 random(2);
    const u32 small = load(test::triangle_soup(&random, 63), "small");
    const u32 large = load(test::triangle_soup(&random, 64), "large");
    const float from[4] = {0, 0, -5, 1}, to[4] = {0, 0, 5, 1};
    s_gobj_hit hit;
    {
        test::task_pool pool(&objman, 4);
        link_tasks(&pool);
        nearest(small, from, to, &hit);
        EXPECT_EQ(pool.submitted(), 0u);
        nearest(large, from, to, &hit);
        EXPECT_EQ(pool.submitted(), 4u);
    }
    test::task_pool idle(&objman, 0);
    link_tasks(&idle);
    nearest(large, from, to, &hit);
    EXPECT_EQ(idle.submitted(), 0u);
}

// One quad of two triangles in the plane z = 0, attributes by corner.
pack::mesh_source quad(u32 flags = 0)
{
    std::vector<std::array<float, 4>> p = {{-1, -1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}, {-1, 1, 0, 1}};
    std::vector<std::array<float, 4>> a1 = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}};
    std::vector<std::array<float, 4>> a2 = {{5, 0, 0, 0}, {5, 0, 0, 0}, {5, 0, 0, 0}, {5, 0, 0, 0}};
    pack::mesh_source s;
    s.geometry.push_back(pack::ray_geometry(p, a1, a2, {0, 1, 2, 0, 2, 3}));
    s.materials.push_back({});
    pack::mesh_node n;
    n.name = "quad";
    n.flags = flags;
    pack::mesh_part part;
    part.index_count = 6;
    part.extents = {1, 1, 0.01f, 0};
    n.parts.push_back(part);
    s.nodes.push_back(n);
    return s;
}

TEST_F(rays_test, triangles_are_hit_from_both_sides_up_to_the_segment_end)
{
    const u32 id = load(quad(), "quad");
    s_gobj_hit hit;
    struct row {
        float from_z, to_z;
        bool hit;
    };
    const row rows[] = {{-2, 2, true}, {2, -2, true}, {-2, 0, true}, {-2, -0.01f, false}};
    for (const row& r : rows) {
        const float from[4] = {0.5f, 0.25f, r.from_z, 1}, to[4] = {0.5f, 0.25f, r.to_z, 1};
        base::h_array<s_gobj_hit> all;
        EXPECT_EQ(meshes->intersect_all(id, from, to, &all, 0, nullptr, none_u32), r.hit)
            << r.from_z << " to " << r.to_z;
    }
    // The nearest query keeps only hits below the segment's length.
    const float short_from[4] = {0.5f, 0.25f, -2, 1}, at_plane[4] = {0.5f, 0.25f, 0, 1};
    EXPECT_FALSE(nearest(id, short_from, at_plane, &hit));
    const float from[4] = {0.5f, 0.25f, -2, 1}, to[4] = {0.5f, 0.25f, 2, 1};
    ASSERT_TRUE(nearest(id, from, to, &hit));
    EXPECT_NEAR(hit.distance[0], 2.0f, 1e-5f);
    EXPECT_NEAR(hit.attribute_1[0], 0.75f, 1e-5f); // interpolated from the corners
    EXPECT_NEAR(hit.attribute_1[1], 0.625f, 1e-5f);
    EXPECT_NEAR(hit.attribute_2[0], 5.0f, 1e-5f);

    // A filter that refuses every candidate leaves no triangle hit.
    EXPECT_FALSE(nearest(id, from, to, &hit, 0, [](void*, const float*, u32) { return 0.0f; }));
}

TEST_F(rays_test, box_only_flags_hidden_nodes_and_empty_nodes)
{
    pack::mesh_source s = quad();
    s.nodes.resize(3);
    s.nodes[1].name = "no_rays";
    s.nodes[1].flags = node_flags::no_rays;
    s.nodes[1].parts = s.nodes[0].parts;
    s.nodes[2].name = "empty";
    const u32 id = load(s, "boxes");
    s_gobj_hit hit;
    // Start inside the box: the start point at distance 0.
    const float inside[4] = {0.2f, 0.2f, 0, 1}, outside_box[4] = {0.2f, 0.2f, 5, 1};
    ASSERT_TRUE(nearest(id, inside, outside_box, &hit, ray_flags::box_only));
    EXPECT_EQ(hit.node, 0u);
    EXPECT_EQ(hit.distance[0], 0.0f);
    EXPECT_EQ(hit.attribute_1[1], 1.0f);

    // Node 1 is never reported by the filtered and the all query, but intersect_nearest tests it.
    base::h_array<s_gobj_hit> all;
    const float from[4] = {0.5f, 0.25f, -2, 1}, to[4] = {0.5f, 0.25f, 2, 1};
    EXPECT_TRUE(meshes->intersect_all(id, from, to, &all, 0, nullptr, none_u32));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].node, 0u);
    EXPECT_TRUE(meshes->intersect_nearest(id, 1, from, to, &hit, 0, nullptr));

    // The empty node takes part only with flag 2, as a 0.1 box around its origin.
    const float near_origin[4] = {0.05f, 0.05f, -1, 1}, past[4] = {0.05f, 0.05f, 1, 1};
    meshes->set_node_flags(id, 0, node_flags::no_rays);
    EXPECT_FALSE(nearest(id, near_origin, past, &hit));
    ASSERT_TRUE(nearest(id, near_origin, past, &hit, ray_flags::empty_nodes));
    EXPECT_EQ(hit.node, 2u);
    EXPECT_NEAR(hit.distance[0], 0.9f, 1e-5f);

    // A hidden node (all-zero world matrix) is never hit, even by a segment through its origin.
    const float zero[16] = {};
    meshes->set_base_matrix(id, 2, zero);
    const float through[4] = {0, 0, -1, 1}, beyond[4] = {0, 0, 1, 1};
    EXPECT_FALSE(nearest(id, through, beyond, &hit, ray_flags::empty_nodes | ray_flags::box_only));
}

TEST_F(rays_test, every_hit_is_appended_and_the_whole_list_sorted)
{
    pack::mesh_source s = quad();
    s.nodes.push_back(s.nodes[0]);
    s.nodes[1].name = "higher";
    s.matrices = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1}};
    s.nodes[1].base = 0;
    const u32 id = load(s, "two");
    base::h_array<s_gobj_hit> all;
    const float from[4] = {0.5f, 0.25f, 3, 1}, to[4] = {0.5f, 0.25f, -3, 1};
    ASSERT_TRUE(meshes->intersect_all(id, from, to, &all, 0, nullptr, none_u32));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].node, 1u); // z = 1 is met first
    EXPECT_NEAR(all[0].distance[0], 2.0f, 1e-5f);
    const float back_from[4] = {0.5f, 0.25f, -3, 1}, back_to[4] = {0.5f, 0.25f, 3, 1};
    ASSERT_TRUE(meshes->intersect_all(id, back_from, back_to, &all, 0, nullptr, none_u32));
    ASSERT_EQ(all.size(), 4u);
    for (u32 i = 1; i < all.size(); ++i)
        EXPECT_LE(all[i - 1].distance[0], all[i].distance[0]);

    // The nearest over both nodes, and with a placement matrix that moves the instance away.
    s_gobj_hit hit;
    ASSERT_TRUE(nearest(id, back_from, back_to, &hit));
    EXPECT_EQ(hit.node, 0u);
    const float away[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    hit.node = none_u32;
    EXPECT_FALSE(meshes->intersect_filtered(id, back_from, back_to, &hit, 0, away, nullptr, nullptr, 0));
}

// A first geometry record in another layout (16-bit indices of a 32-byte vertex format whose data
// end before 48 bytes a vertex) gives no triangle hit, and reads nothing outside the image.
TEST_F(rays_test, a_first_record_without_the_ray_layout_gives_no_triangle_hit)
{
    pack::mesh_source s = quad();
    pack::mesh_geometry& g = s.geometry[0];
    g.tag = "GXT1";
    g.vertex_data.resize(4 * 32);
    const u32 id = load(s, "other_layout");
    s_gobj_hit hit;
    const float from[4] = {0.5f, 0.25f, -2, 1}, to[4] = {0.5f, 0.25f, 2, 1};
    EXPECT_FALSE(nearest(id, from, to, &hit));
    EXPECT_TRUE(nearest(id, from, to, &hit, ray_flags::box_only));
}

} // namespace

namespace {

using render::s_gobj_query;

// A soup that gives the four-wide test every case: vertices shared through random indices, exact
// copies of earlier triangles (equal distances, in and across groups of four), the same triangles
// wound the other way, and triangles too thin to count.
struct s_ray_soup {
    std::vector<float> vertices; // positions, then attribute 1, then attribute 2: float4 each
    std::vector<u32> indices;
    u32 vertex_count = 0;
};

s_ray_soup ray_soup(std::mt19937* random, u32 triangles)
{
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    s_ray_soup soup;
    soup.vertex_count = 2 * triangles + 3;
    soup.vertices.resize(12 * soup.vertex_count);
    for (float& x : soup.vertices)
        x = coordinate(*random);
    for (u32 t = 0; t < triangles; ++t) {
        u32 tri[3] = {(*random)() % soup.vertex_count, (*random)() % soup.vertex_count,
                      (*random)() % soup.vertex_count};
        const u32 kind = (*random)() % 8;
        if (kind == 0 && t > 0) { // a copy of an earlier triangle
            const u32 earlier = (*random)() % t;
            std::memcpy(tri, &soup.indices[3 * earlier], sizeof tri);
        } else if (kind == 1 && t > 0) { // an earlier triangle wound the other way
            const u32 earlier = (*random)() % t;
            tri[0] = soup.indices[3 * earlier + 1];
            tri[1] = soup.indices[3 * earlier];
            tri[2] = soup.indices[3 * earlier + 2];
        } else if (kind == 2) { // a sliver: two corners all but equal
            tri[1] = tri[0];
        }
        soup.indices.insert(soup.indices.end(), tri, tri + 3);
    }
    return soup;
}

s_gobj_query ray_query(const s_ray_soup& soup, u32 first, u32 count, const float from[4], const float to[4])
{
    s_gobj_query q{};
    std::memcpy(q.from, from, 16);
    std::memcpy(q.to, to, 16);
    q.indices = reinterpret_cast<const u8*>(soup.indices.data() + 3 * first);
    q.vertices = reinterpret_cast<const u8*>(soup.vertices.data());
    q.options =
        render::query_options::attribute_a | render::query_options::attribute_b | render::query_options::vertex_indices;
    q.triangle_count = count;
    q.stride = 16;
    q.attribute_a_offset = soup.vertex_count * 32;
    q.attribute_b_offset = soup.vertex_count * 16;
    return q;
}

// Every count of triangles up to a few groups of four and beyond, from every start, against many
// segments: the four-wide queries give what the one-by-one test gives, to the bit and in order.
TEST(ray_tests, four_wide_queries_equal_the_one_by_one_test)
{
    std::mt19937 random(1234);
    const s_ray_soup soup = ray_soup(&random, 1100);
    std::uniform_real_distribution<float> coordinate(-1.5f, 1.5f);
    u32 nearest_hits = 0, all_hits = 0, ties = 0;
    for (u32 segment = 0; segment < 300; ++segment) {
        float from[4] = {coordinate(random), coordinate(random), coordinate(random), 1};
        float to[4] = {coordinate(random), coordinate(random), coordinate(random), 1};
        if (segment % 50 == 0)
            std::memcpy(to, from, 16); // a segment of no length
        const u32 first = segment % 7;
        for (u32 count : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 13u, 64u, 255u, 1093u}) {
            s_gobj_query wide = ray_query(soup, first, count, from, to);
            s_gobj_query one = wide;
            render::intersect_triangles_nearest(&wide);
            render::intersect_triangles_nearest_scalar(&one);
            ASSERT_EQ(std::memcmp(&wide, &one, offsetof(s_gobj_query, found) + 1), 0)
                << "segment " << segment << ", " << count;
            nearest_hits += wide.found;

            for (u32 unsorted : {0u, render::query_options::unsorted}) {
                base::h_array<render::s_triangle_hit> wide_hits, one_hits;
                s_gobj_query a = ray_query(soup, first, count, from, to), b = a;
                a.options |= unsorted;
                b.options |= unsorted;
                render::intersect_triangles_all(&a, &wide_hits);
                render::intersect_triangles_all_scalar(&b, &one_hits);
                ASSERT_EQ(wide_hits.size(), one_hits.size()) << "segment " << segment << ", " << count;
                ASSERT_EQ(std::memcmp(wide_hits.data(), one_hits.data(), wide_hits.size() * sizeof(wide_hits[0])), 0)
                    << "segment " << segment << ", " << count;
                EXPECT_EQ(a.found, b.found);
                all_hits += wide_hits.size();
                for (u32 i = 1; i < wide_hits.size(); ++i)
                    ties += wide_hits[i].distance[0] == wide_hits[i - 1].distance[0];
            }
        }
    }
    // The soup is dense enough that the comparison compares hits, ties among them.
    EXPECT_GT(nearest_hits, 1000u);
    EXPECT_GT(all_hits, 10000u);
    EXPECT_GT(ties, 100u);
}

} // namespace
