// "save", "load" and "loaded": a state saved by one manager loads into a fresh one with the same
// ids and matrices; damaged streams are refused and leave the manager usable, also when the stream
// lands on a catalogue and instances in use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/state.h"
#include "pack/archive.h"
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

u32 word_at(const std::vector<char>& stream, std::size_t at)
{
    u32 v = 0;
    std::memcpy(&v, &stream[at], 4);
    return v;
}

void put_word(std::vector<char>* stream, std::size_t at, u32 v)
{
    std::memcpy(&(*stream)[at], &v, 4);
}

void append_word(std::vector<char>* stream, u32 v)
{
    stream->resize(stream->size() + 4);
    put_word(stream, stream->size() - 4, v);
}

// The stream with its string pool (it follows the 72 bytes of state fields) replaced by strings.
std::vector<char> with_strings(const std::vector<char>& stream, const std::vector<std::string>& strings)
{
    const u32 saved_count = word_at(stream, 72);
    const std::size_t chars_at = 72 + 4 + 4 * std::size_t{saved_count};
    const std::size_t rest = chars_at + 4 + word_at(stream, chars_at);
    std::vector<char> out(stream.begin(), stream.begin() + 72);
    append_word(&out, static_cast<u32>(strings.size()));
    u32 offset = 0;
    for (const std::string& s : strings) {
        append_word(&out, offset);
        offset += static_cast<u32>(s.size()) + 1;
    }
    append_word(&out, offset);
    for (const std::string& s : strings)
        out.insert(out.end(), s.c_str(), s.c_str() + s.size() + 1);
    out.insert(out.end(), stream.begin() + rest, stream.end());
    return out;
}

// Everything a live instance offers, read and used: none of it may fault.
void use_every_instance(render::mesh_manager* meshes)
{
    meshes->has_source("tank");
    const std::vector<u32> live(meshes->live_instances().begin(), meshes->live_instances().end());
    for (u32 id : live) {
        meshes->get_node_name(id, meshes->get_node_count(id));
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
        meshes->release_materials(id);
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
        tank.geometry.emplace_back().tag = "GXT1"; // drawn: it gets an automatic material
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

// The loading manager updated the same instance id while its tree had another shape; after the
// load its updates follow the loaded tree, bit for bit as in the saving manager.
TEST_F(state_test, updates_after_a_load_follow_the_loaded_tree)
{
    test::manager_ptr first = generated();
    const u32 a = first->create_instance("tank", false, nullptr, false);
    D3DXMATRIX m;
    D3DXMatrixRotationYawPitchRoll(&m, 0.4f, 0.2f, 0.1f);
    first->set_user_matrix(a, 3, &m._11);
    first->update_world_matrices(a);
    const std::vector<char> stream = save(first.get());

    test::manager_ptr second = generated();
    ASSERT_EQ(second->create_instance("tank", false, nullptr, false), a);
    second->get_node(a, 0)->child_count = 0; // node 0 alone
    second->update_world_matrices(a);
    ASSERT_EQ(load(second.get(), stream), 0u);
    send(second.get(), "loaded");
    for (render::mesh_manager* meshes : {first.get(), second.get()}) {
        meshes->invalidate_world_matrices(a);
        meshes->set_user_matrix(a, 0, &m._11);
        meshes->update_world_matrices(a);
    }
    ASSERT_EQ(second->get_node_count(a), first->get_node_count(a));
    for (u32 n = 0; n < first->get_node_count(a); ++n) {
        const matrix_handle w1 = first->get_node(a, n)->world, w2 = second->get_node(a, n)->world;
        EXPECT_EQ(w1, w2) << "node " << n;
        EXPECT_EQ(std::memcmp(first->resolve_matrix_handle(w1), second->resolve_matrix_handle(w2), 64), 0)
            << "node " << n;
    }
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

// A caller keeps its instance ids across a load. A stream cut before the manager's part (every value
// reads as 0) frees every instance, and a stream saved after an instance's release leaves that id
// free: on the caller's next ticks and draws its instance has no nodes, and nothing is read
// outside them.
TEST_F(state_test, a_callers_instance_that_a_load_left_without_nodes_answers_as_none)
{
    test::manager_ptr saving = generated();
    const u32 released = saving->create_instance("turret", false, nullptr, false);
    saving->create_instance("tank", false, nullptr, false);
    saving->release_instance(released, false);
    const std::vector<std::vector<char>> streams = {{}, save(saving.get())};
    D3DXMATRIX unit, turn;
    D3DXMatrixIdentity(&unit);
    D3DXMatrixRotationY(&turn, 0.3f);
    const float offset[4] = {1, 2, 3, 1};
    const float from[4] = {0, 0, -50, 1}, to[4] = {0, 0, 50, 1};
    for (const std::vector<char>& stream : streams) {
        SCOPED_TRACE(stream.size());
        test::manager_ptr playing = generated();
        const u32 held = playing->create_instance("turret", false, nullptr, false);
        ASSERT_EQ(held, released);
        load(playing.get(), stream);
        send(playing.get(), "loaded");
        for (int frame = 0; frame < 2; ++frame) {
            playing->set_user_matrix(held, 0, &turn._11);
            playing->set_base_translation(held, 0, offset);
            EXPECT_EQ(test::matrix_difference(playing->get_world_matrix(held, 0), &unit._11), 0.0f);
            float part[16];
            playing->get_part_world_matrix(held, 0, part, 0);
            EXPECT_EQ(test::matrix_difference(part, &unit._11), 0.0f);
            EXPECT_EQ(playing->get_node(held, 0), nullptr);
            s_gobj_hit hit{};
            EXPECT_FALSE(playing->intersect_nearest(held, 0, from, to, &hit, 0, nullptr));
        }
        use_every_instance(playing.get());
    }
}

// A material library of growing ids that answers only for the ids it handed out, as the real
// one does, and notes every id handed back to it.
class bounded_matlib : public i_matlib {
public:
    explicit bounded_matlib(i_objman* m) : i_matlib(m, "i_matlib", "matlib") {}

    void reload_library(const char*, bool) override {}
    u32 find_material(const char*, bool, u32) override { return none_u32; }
    u32 add_material(const s_material* desc, bool, u32) override
    {
        records.push_back(*desc);
        records.back().references = 1;
        return static_cast<u32>(records.size() - 1);
    }
    s_material* get_material(u32 id) override { return id < records.size() ? &records[id] : nullptr; }
    void bind_stage_textures(u32, u32, u32, u32) override {}
    void release_material(u32 id) override
    {
        released.push_back(id);
        if (id < records.size() && records[id].references)
            --records[id].references;
    }
    void assign_material(u32, const s_material*) override {}
    void list_material_names(base::h_strlist*) override {}
    u32 find_equal_material(const s_material*) override { return none_u32; }

    std::vector<s_material> records;
    std::vector<u32> released;
};

// A loaded stream lands on a manager that has built its catalogue, has instances and a material
// library: the catalogue holds the loose files tank and turret and the archive entry hull.
class load_in_use_test : public state_test {
protected:
    void SetUp() override
    {
        state_test::SetUp();
        pack::archive_writer archive;
        std::mt19937 random(6);
        archive.add("hull", "mesh", "loc_def", pack::mesh_image(test::random_hierarchy(&random, 4)));
        dir.write("data\\shared\\arc\\meshes.qkp", archive.image());
        objman.archives.mount_archives("arc\\", "*.qkp");
        objman.add(&library);
    }

    test::manager_ptr synced()
    {
        test::manager_ptr m = generated();
        send(m.get(), "sync");
        return m;
    }

    fmap::h_resmap* archive()
    {
        base::h_array<s_arc_entry_ref> entries;
        objman.archives.list_entries(&entries, "mesh", nullptr);
        return entries.size() ? entries[0].archive : nullptr;
    }

    bounded_matlib library{&objman};
};

// A sound save of another run holds ids of automatic materials that this run has not made yet: they
// become none, and the load reports no error.
TEST_F(load_in_use_test, material_ids_that_the_library_never_handed_out_are_dropped)
{
    test::manager_ptr first = synced();
    const u32 tank = first->create_instance("tank", false, nullptr, false);
    first->create_auto_materials(tank, nullptr, "plain", 0);
    EXPECT_EQ(first->get_material_id(tank, 0), none_u32); // the triangles are not drawn
    const u32 material = first->get_material_id(tank, 1);
    ASSERT_NE(material, none_u32);
    const std::vector<char> stream = save(first.get());
    // The one instance's material list ends the instance records, before the empty scratch list.
    const std::size_t at = stream.size() - 12;
    ASSERT_EQ(word_at(stream, at), material);

    for (u32 damaged : {u32{material + 1}, 0x00FFFFFFu, 0xFFFFFFFEu}) {
        std::vector<char> changed = stream;
        put_word(&changed, at, damaged);
        test::manager_ptr second = synced();
        second->create_instance("turret", false, nullptr, false);
        EXPECT_EQ(load(second.get(), changed), 0u) << damaged;
        send(second.get(), "loaded");
        EXPECT_EQ(second->get_material_id(tank, 1), none_u32) << damaged;
        // The rest of the stream is restored.
        EXPECT_EQ(second->find_node(tank, "hull"), 0u);
        EXPECT_STREQ(second->get_node_name(tank, second->get_node_count(tank)), "tank");
        library.released.clear();
        second->release_materials(tank);
        EXPECT_TRUE(library.released.empty()) << damaged;
        use_every_instance(second.get());
    }

    // An id that the library has is kept and handed back once.
    test::manager_ptr third = synced();
    EXPECT_EQ(load(third.get(), stream), 0u);
    send(third.get(), "loaded");
    EXPECT_EQ(third->get_material_id(tank, 1), material);
    library.released.clear();
    third->release_materials(tank);
    EXPECT_EQ(library.released, std::vector<u32>{material});
}

TEST_F(load_in_use_test, sources_that_stay_live_keep_their_names_and_paths)
{
    test::manager_ptr first = synced();
    first->create_instance("tank", false, nullptr, false);
    const std::vector<char> stream = save(first.get());

    // No strings at all, and strings that the live catalogue does not hold at those indexes.
    const std::vector<std::vector<std::string>> pools = {{}, {"tonk", "hull", "x", "turret", "y"}};
    for (const std::vector<std::string>& pool : pools) {
        test::manager_ptr second = synced();
        second->create_instance("turret", false, nullptr, false);
        EXPECT_EQ(load(second.get(), with_strings(stream, pool)), 0u);
        send(second.get(), "loaded");
        for (const char* name : {"tank", "turret", "hull"})
            EXPECT_TRUE(second->has_source(name)) << name << " with " << pool.size() << " strings";
        EXPECT_FALSE(second->has_source("tonk"));
        const u32 restored = second->live_instances()[0];
        EXPECT_STREQ(second->get_node_name(restored, second->get_node_count(restored)), "tank");
        EXPECT_EQ(second->find_node(restored, "hull"), 0u);

        // The loose file and the entry still load by their names, and a new "generate" finds
        // them where they are.
        const u32 turret = second->create_instance("turret", false, nullptr, false);
        EXPECT_STREQ(second->get_node_name(turret, second->get_node_count(turret)), "turret");
        EXPECT_TRUE(second->is_source_loaded(turret));
        const u32 hull = second->create_instance("hull", false, nullptr, false);
        EXPECT_TRUE(second->is_source_loaded(hull));
        send(second.get(), "generate");
        EXPECT_EQ(second->source_count(), 3u);
        use_every_instance(second.get());
    }
}

TEST_F(load_in_use_test, an_image_that_no_restored_instance_uses_is_given_back)
{
    test::manager_ptr idle = synced(); // the same catalogue, no instance
    const std::vector<char> stream = save(idle.get());
    fmap::h_resmap* arc = archive();
    ASSERT_NE(arc, nullptr);
    const u32 views = arc->open_views(); // the index

    test::manager_ptr busy = synced();
    busy->create_instance("hull", false, nullptr, false);
    ASSERT_EQ(arc->open_views(), views + 1);
    EXPECT_EQ(load(busy.get(), stream), 0u);
    send(busy.get(), "loaded");
    EXPECT_EQ(arc->open_views(), views);

    // A new instance maps the entry once, and its release unmaps it.
    const u32 again = busy->create_instance("hull", false, nullptr, false);
    EXPECT_EQ(arc->open_views(), views + 1);
    EXPECT_TRUE(busy->is_source_loaded(again));
    EXPECT_EQ(busy->find_node(again, "node_2"), 2u);
    busy->release_instance(again, false);
    EXPECT_EQ(arc->open_views(), views);
}

// The room is a setting: a sound save of another setting holds any value. One that the saved
// catalogue does not account for gives way to the manager's own, without an error.
TEST_F(load_in_use_test, catalogue_room_beyond_the_saved_catalogue_gives_way_to_the_managers_own)
{
    test::manager_ptr first = synced();
    const u32 tank = first->create_instance("tank", false, nullptr, false);
    std::vector<char> stream = save(first.get());
    ASSERT_EQ(word_at(stream, 4), 1u); // the room field, at its default

    for (u32 room : {0x7FFFFFFFu, 0xFFFFFFF0u, 4u}) {
        put_word(&stream, 4, room);
        test::manager_ptr second = synced();
        EXPECT_EQ(load(second.get(), stream), 0u) << room;
        send(second.get(), "loaded");
        EXPECT_EQ(word_at(save(second.get()), 4), 1u) << room; // the manager's own
        EXPECT_NO_THROW(send(second.get(), "generate")) << room;
        EXPECT_EQ(second->source_count(), 3u);
        // The rest of the stream is restored.
        EXPECT_EQ(second->find_node(tank, "hull"), 0u);
        EXPECT_TRUE(second->has_source("turret"));
        EXPECT_NE(second->create_instance("turret", false, nullptr, false), none_u32);
        use_every_instance(second.get());
    }

    // Room that the saved catalogue accounts for is taken as saved.
    put_word(&stream, 4, 3);
    test::manager_ptr second = synced();
    EXPECT_EQ(load(second.get(), stream), 0u);
    EXPECT_EQ(word_at(save(second.get()), 4), 3u);
}

} // namespace
