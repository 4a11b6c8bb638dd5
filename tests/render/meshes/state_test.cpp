// "save", "load" and "loaded": a state saved by one manager loads into a fresh one with the same
// ids and matrices; damaged streams are refused and leave the manager usable.
#include <gtest/gtest.h>

#include <cstring>

#include "core/state.h"
#include "tests/render/meshes/fixtures.h"

namespace {

void send(base::i_object* target, const char* name)
{
    base::h_message msg(name);
    target->handle_message(&msg);
}

std::vector<char> save(render::mesh_manager* meshes)
{
    std::vector<char> out;
    base::h_mes_save msg(&out);
    meshes->handle_message(&msg);
    return out;
}

u32 load(render::mesh_manager* meshes, std::vector<char> bytes)
{
    base::h_state_buf in(std::move(bytes));
    base::h_mes_load msg(&in);
    meshes->handle_message(&msg);
    return in.errors;
}

// Everything a live instance offers, read and used: none of it may fault.
void use_every_instance(render::mesh_manager* meshes)
{
    const std::vector<u32> live(meshes->live_instances().begin(), meshes->live_instances().end());
    for (u32 id : live) {
        meshes->update_world_matrices(id);
        for (u32 n = 0; n < meshes->get_node_count(id); ++n) {
            meshes->get_world_matrix(id, n);
            float part[16];
            meshes->get_part_world_matrix(id, n, part, 0);
            const float v[4] = {1, 2, 3, 1};
            meshes->set_user_translation(id, n, v);
        }
        meshes->find_node(id, "hull");
        meshes->get_geometry_count(id);
        meshes->get_geometry(id, 0);
        s_gobj_hit hit{};
        hit.node = none_u32;
        const float from[4] = {0, 0, -5, 1}, to[4] = {0, 0, 5, 1};
        meshes->intersect_filtered(id, from, to, &hit, 0, nullptr, nullptr, nullptr, 0);
        meshes->release_instance(id, false);
    }
}

class state_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string root = dir / "data";
        objman.archives.set_root(root.c_str());
        std::mt19937 random(4);
        pack::mesh_source tank = test::random_hierarchy(&random, 12);
        tank.nodes[0].name = "hull";
        tank.geometry = test::triangle_soup(&random, 10).geometry;
        tank.materials.push_back({});
        test::write_mesh(dir, "data\\shared\\go\\tank", tank);
        test::write_mesh(dir, "data\\shared\\go\\turret", test::random_hierarchy(&random, 5));
        objman.archives.build_search_folders("config\\paths.cfgpack", (dir / "none.cfgpack").c_str(),
                                             "i_objman:objman");
    }

    test::manager_ptr generated()
    {
        test::manager_ptr m = test::make_manager(&objman);
        send(m.get(), "generate");
        return m;
    }

    test::temp_dir dir;
    test::mesh_objman objman;
};

TEST_F(state_test, a_saved_state_loads_into_a_fresh_manager_with_the_same_ids_and_matrices)
{
    test::manager_ptr first = generated();
    ASSERT_EQ(first->source_count(), 2u);
    const u32 a = first->create_instance("tank", false, nullptr, false);
    const u32 b = first->create_instance("turret", false, nullptr, false);
    const u32 c = first->create_instance("tank", false, "winter", false);
    first->release_instance(b, false);
    const u32 d = first->create_instance("turret", false, nullptr, false); // reuses b's id
    EXPECT_EQ(d, b);
    D3DXMATRIX m;
    D3DXMatrixRotationYawPitchRoll(&m, 0.4f, 0.2f, 0.1f);
    first->set_user_matrix(a, 3, &m._11);
    const float v[4] = {4, 5, 6, 1};
    first->set_base_translation(c, 0, v);
    const std::vector<char> stream = save(first.get());

    test::manager_ptr second = generated();
    // More live instances than the save: ids 0 to 3, all replaced or freed by the load.
    for (int i = 0; i < 4; ++i)
        second->create_instance("turret", false, nullptr, false);
    EXPECT_EQ(load(second.get(), stream), 0u);
    send(second.get(), "loaded");
    ASSERT_EQ(second->live_instances().size(), 3u);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(second->live_instances()[i], first->live_instances()[i]);
    EXPECT_EQ(second->matrix_entries(), first->matrix_entries());
    for (u32 id : {a, c, d}) {
        ASSERT_EQ(second->get_node_count(id), first->get_node_count(id));
        EXPECT_TRUE(second->is_source_loaded(id));
        EXPECT_EQ(second->get_geometry_count(id), first->get_geometry_count(id));
        for (u32 n = 0; n < first->get_node_count(id); ++n) {
            EXPECT_EQ(test::matrix_difference(second->get_world_matrix(id, n), first->get_world_matrix(id, n)), 0.0f);
            EXPECT_EQ(test::matrix_difference(second->get_user_matrix(id, n), first->get_user_matrix(id, n)), 0.0f);
        }
    }
    // The pool is the saved one: the next instance takes the id after the saved ones.
    EXPECT_EQ(second->create_instance("turret", false, nullptr, false), 3u);
}

TEST_F(state_test, every_load_followed_by_loaded_leaves_its_instances_usable)
{
    test::manager_ptr first = generated();
    const u32 a = first->create_instance("tank", false, nullptr, false);
    const std::vector<char> stream = save(first.get());

    test::manager_ptr second = generated();
    for (int round = 0; round < 2; ++round) {
        // Release everything (the source unloads), then restore the saved instance.
        const std::vector<u32> live(second->live_instances().begin(), second->live_instances().end());
        for (u32 id : live)
            second->release_instance(id, false);
        ASSERT_EQ(load(second.get(), stream), 0u);
        send(second.get(), "loaded");
        EXPECT_TRUE(second->is_source_loaded(a)) << round;
        EXPECT_EQ(second->find_node(a, "hull"), 0u) << round;
        EXPECT_NE(second->get_geometry(a, 0), nullptr) << round;
    }
}

TEST_F(state_test, damaged_streams_are_refused_and_leave_the_manager_usable)
{
    test::manager_ptr first = generated();
    first->create_instance("turret", false, nullptr, false);
    const std::vector<char> stream = save(first.get());
    const std::vector<char> healthy = stream;

    auto try_load = [&](const std::vector<char>& bytes) {
        test::manager_ptr target = test::make_manager(&objman);
        load(target.get(), bytes);
        send(target.get(), "loaded");
        save(target.get());
        use_every_instance(target.get());
    };
    for (std::size_t length = 0; length < stream.size(); length += 3)
        try_load(std::vector<char>(stream.begin(), stream.begin() + length));
    const u32 awkward[] = {0, 1, 2, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu, 0x00FFFFFFu};
    std::vector<char> changed = stream;
    for (std::size_t at = 0; at + 4 <= stream.size(); at += 4) {
        for (u32 word : awkward) {
            std::memcpy(&changed[at], &word, 4);
            try_load(changed);
        }
        std::memcpy(&changed[at], &stream[at], 4);
    }
    // A refused stream counts an error.
    test::manager_ptr target = test::make_manager(&objman);
    std::vector<char> broken = healthy;
    const u32 bad = 0x7FFFFFFF;
    std::memcpy(&broken[72], &bad, 4); // the string count
    EXPECT_GT(load(target.get(), broken), 0u);
}

} // namespace
