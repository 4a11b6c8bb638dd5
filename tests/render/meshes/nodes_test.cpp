// World matrices of generated hierarchies against D3DX, and the matrix operations on nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/render/meshes/fixtures.h"

namespace {

using test::matrix_difference;

// D3DXMatrixIdentity returns the pointer it was given, and the matrix is copied out before the
// local one goes away.
D3DXMATRIX identity()
{
    D3DXMATRIX m;
    return *D3DXMatrixIdentity(&m);
}

// source with its sibling groups and its root laid out in a random order: children may then come
// before their parents, and node 0 may lie anywhere in the tree.
pack::mesh_source shuffled(const pack::mesh_source& source, std::mt19937* random)
{
    const u32 count = static_cast<u32>(source.nodes.size());
    // Each root is a group of its own and each set of siblings another, so every node is in
    // exactly one group. Groups move as a whole because a record names its children by first_child
    // and child_count, which needs them side by side.
    std::vector<std::vector<u32>> groups;
    for (u32 n = 0; n < count; ++n) {
        if (source.nodes[n].parent == none_u32)
            groups.push_back({n});
        std::vector<u32> children;
        for (u32 k = 0; k < source.nodes[n].child_count; ++k)
            children.push_back(source.nodes[n].first_child + k);
        if (!children.empty())
            groups.push_back(children);
    }
    std::shuffle(groups.begin(), groups.end(), *random);
    // Maps an old index to its new one. Groups {0}, {1, 2}, {3} shuffled to {3}, {1, 2}, {0} give
    // place[3] = 0, place[1] = 1, place[2] = 2 and place[0] = 3.
    std::vector<u32> place(count);
    u32 next = 0;
    for (const std::vector<u32>& group : groups) {
        for (u32 n : group)
            place[n] = next++;
    }
    pack::mesh_source out = source;
    for (u32 n = 0; n < count; ++n) {
        // Only the links between nodes are translated. The base handle refers to the matrix table,
        // which keeps its order, so it is copied as it is.
        pack::mesh_node node = source.nodes[n];
        if (node.parent != none_u32)
            node.parent = place[node.parent];
        // A leaf must not be looked up: random_hierarchy gives leaves a first_child that can equal
        // the node count, one past the end of place.
        node.first_child = node.child_count ? place[node.first_child] : 0;
        out.nodes[place[n]] = node;
    }
    return out;
}

// What update_world_matrices means, through reads: node 0, then depth first its children in order.
void read_depth_first(render::mesh_manager* meshes, u32 id)
{
    // The list is used as a stack and follows the child lists as the manager holds them now, not
    // those of the source, so children that were unlisted are not visited. It ends only if those
    // lists form no cycle.
    std::vector<u32> pending{0};
    while (!pending.empty()) {
        const u32 node = pending.back();
        pending.pop_back();
        meshes->get_world_matrix(id, node);
        // Pushes the last child first so that the first one is popped first: children 1, 2, 3 go
        // in as 3, 2, 1. The test comes before the decrement, so the unsigned k is never used
        // after wrapping, and a node without children pushes nothing.
        for (u32 k = meshes->get_child_count(id, node); k-- > 0;)
            pending.push_back(meshes->get_first_child(id, node) + k);
    }
}

// Each test gets a fresh directory, object manager and mesh manager. A test loads a source,
// applies moves to the instance and, where it needs them, the same moves to its own list of user
// matrices, then compares the manager's worlds with expected_world or with a second instance.
class nodes_test : public ::testing::Test {
protected:
    u32 load(const pack::mesh_source& source, const std::string& name = "tree")
    {
        const u32 id = meshes->create_instance(test::write_mesh(dir, name, source).c_str(), true, nullptr, true);
        // An EXPECT, since a fatal assertion cannot be used in a function that returns a value.
        // After a failed load the test goes on with none_u32. Tests that load more than one mesh
        // pass different names.
        EXPECT_NE(id, none_u32);
        return id;
    }

    // user must hold one matrix for each node of source. The tolerance is absolute and has to
    // cover the rounding gathered along a whole chain of products, so deeper trees or larger
    // offsets may need more.
    void expect_worlds(u32 id, const pack::mesh_source& source, const std::vector<D3DXMATRIX>& user)
    {
        for (u32 n = 0; n < source.nodes.size(); ++n) {
            const D3DXMATRIX want = test::expected_world(source, user, n);
            EXPECT_LT(matrix_difference(meshes->get_world_matrix(id, n), &want._11), 2e-3f) << "node " << n;
        }
    }

    // Every node's world handle, dirty bit included, and its stored world matrix, clean or not (a
    // save writes both), bit for bit.
    void expect_same_worlds(u32 a, u32 b)
    {
        // Both instances must have the same number of nodes. Only the dirty bit of the handles is
        // compared, as each instance has entries of its own and the indexes differ. memcmp is
        // stricter than a float comparison: 0 and -0 count as different.
        for (u32 n = 0; n < meshes->get_node_count(a); ++n) {
            const matrix_handle wa = meshes->get_node(a, n)->world, wb = meshes->get_node(b, n)->world;
            ASSERT_EQ(wa & matrix_handles::dirty, wb & matrix_handles::dirty) << "node " << n;
            ASSERT_EQ(std::memcmp(meshes->resolve_matrix_handle(wa), meshes->resolve_matrix_handle(wb), 64), 0)
                << "node " << n;
        }
    }

    // Members are destroyed in reverse order: the manager goes before the object manager it was
    // made with, and the directory goes last.
    test::temp_dir dir;
    test::mesh_objman objman;
    test::manager_ptr meshes = test::make_manager(&objman);
};

TEST_F(nodes_test, world_matrices_of_generated_hierarchies_agree_with_d3dx)
{
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        const pack::mesh_source source = test::random_hierarchy(&random, 40);
        const u32 id = load(source, "tree" + std::to_string(round));
        // Identity for each node, to match an instance whose user matrices have not been set yet.
        std::vector<D3DXMATRIX> user(source.nodes.size(), identity());
        // Leaves first, so each read computes its ancestors too.
        for (u32 n = static_cast<u32>(source.nodes.size()); n-- > 0;) {
            const D3DXMATRIX want = test::expected_world(source, user, n);
            ASSERT_LT(matrix_difference(meshes->get_world_matrix(id, n), &want._11), 2e-3f) << "node " << n;
        }
        // Move some nodes: full user matrices, translations, and an inner node whose subtree follows.
        for (u32 n = 0; n < source.nodes.size(); n += 3) {
            D3DXMATRIX m;
            D3DXMatrixRotationYawPitchRoll(&m, 0.3f * n, 0.1f, -0.2f);
            m._41 = float(n);
            if (n % 2) {
                const float v[4] = {1.0f, float(n), -2.0f, 7.0f};
                meshes->set_user_translation(id, n, v);
                D3DXMatrixTranslation(&user[n], 1.0f, float(n), -2.0f);
            } else {
                meshes->set_user_matrix(id, n, &m._11);
                user[n] = m;
            }
        }
        expect_worlds(id, source, user);
        // The expectation before this used reads on demand. Marking everything dirty and updating
        // in one pass has to lead to the same matrices.
        meshes->invalidate_world_matrices(id);
        meshes->update_world_matrices(id);
        expect_worlds(id, source, user);
    }
}

// Two nodes by hand: the products and the translation-only form.
TEST_F(nodes_test, root_is_base_times_user_and_child_is_user_times_base_times_parent)
{
    pack::mesh_source s;
    D3DXMATRIX b0, b1, u0, u1;
    D3DXMatrixRotationX(&b0, 0.5f);
    b0._41 = 3;
    D3DXMatrixRotationY(&b1, 0.7f);
    b1._42 = -2;
    D3DXMatrixRotationZ(&u0, 0.2f);
    u0._43 = 1;
    D3DXMatrixScaling(&u1, 2, 3, 4);
    // Two entries to be filled by the copies below; base handles 0 and 1 of the nodes are their
    // indexes.
    s.matrices = {{}, {}};
    std::memcpy(s.matrices[0].data(), static_cast<const void*>(&b0), 64);
    std::memcpy(s.matrices[1].data(), static_cast<const void*>(&b1), 64);
    s.nodes.resize(2);
    s.nodes[0] = {"root", 0, none_u32, 1, 1, 0, {}};
    s.nodes[1] = {"child", 1, 0, 0, 0, 0, {}};
    const u32 id = load(s);
    meshes->set_user_matrix(id, 0, &u0._11);
    meshes->set_user_matrix(id, 1, &u1._11);
    // Root is b0 * u0 and child is u1 * (b1 * root), so the user matrix stands on opposite sides
    // of the base in the two. Turns about different axes and an uneven scale do not commute, so a
    // swapped product would show.
    D3DXMATRIX root, child;
    D3DXMatrixMultiply(&root, &b0, &u0);
    D3DXMatrixMultiply(&child, &b1, &root);
    D3DXMatrixMultiply(&child, &u1, &child);
    // The child is read first, while the root is still dirty, so this read has to compute the root
    // as well.
    EXPECT_LT(matrix_difference(meshes->get_world_matrix(id, 1), &child._11), 1e-4f);
    EXPECT_LT(matrix_difference(meshes->get_world_matrix(id, 0), &root._11), 1e-4f);

    // A translation keeps only x, y, z of its argument and carries bit 31.
    const float v[4] = {1, 2, 3, 7};
    meshes->set_user_translation(id, 1, v);
    const s_gobj_node* node = meshes->get_node(id, 1);
    EXPECT_TRUE(node->user & matrix_handles::translation_only);
    const float* stored = meshes->get_user_matrix(id, 1);
    EXPECT_EQ(stored[12], 1.0f);
    EXPECT_EQ(stored[13], 2.0f);
    EXPECT_EQ(stored[14], 3.0f);
    EXPECT_EQ(stored[15], 1.0f);
    // A full matrix then overwrites the same entry and drops the flag.
    const u32 entry = node->user & matrix_handles::index_mask;
    meshes->set_user_matrix(id, 1, &u1._11);
    EXPECT_EQ(node->user, entry);
}

TEST_F(nodes_test, zero_base_hides_the_subtree_until_restored)
{
    std::mt19937 random(3);
    const pack::mesh_source source = test::random_hierarchy(&random, 30);
    const u32 id = load(source);
    u32 inner = 0;
    // Finds the first node that has both children and a parent, so that some nodes lie below it
    // and some outside. The loop has no bound and relies on the seed giving such a node; a new
    // seed or count must keep that true.
    while (source.nodes[inner].child_count == 0 || source.nodes[inner].parent == none_u32)
        ++inner;
    // A copy, because the pointer leads into the manager's storage and the set below may change
    // what it points to.
    float saved[16];
    std::memcpy(saved, meshes->get_base_matrix(id, inner), sizeof saved);
    const float zero[16] = {};
    meshes->set_base_matrix(id, inner, zero);
    const std::vector<D3DXMATRIX> user(source.nodes.size(), identity());
    for (u32 n = 0; n < source.nodes.size(); ++n) {
        bool below = false;
        // Climbs from n to its root; n counts as below inner when it is inner itself. Nodes
        // elsewhere are not checked here but by expect_worlds after the restore.
        for (u32 a = n; a != none_u32; a = source.nodes[a].parent)
            below = below || a == inner;
        if (below) {
            // Exact, without a tolerance: a product with a zero matrix is zero whatever the other
            // factor holds.
            EXPECT_EQ(matrix_difference(meshes->get_world_matrix(id, n), zero), 0.0f) << n;
        }
    }
    meshes->set_base_matrix(id, inner, saved);
    expect_worlds(id, source, user);

    // The same effect through the other factor: the root's world is base * user, and the special
    // handle makes user zero.
    meshes->set_user_matrix_handle(id, 0, matrix_handles::zero);
    EXPECT_EQ(matrix_difference(meshes->get_world_matrix(id, 0), zero), 0.0f);
}

// The cockpit copies one node's matrix into another's through the returned pointer.
TEST_F(nodes_test, a_set_reads_its_argument_before_the_cache_grows)
{
    std::mt19937 random(11);
    const pack::mesh_source source = test::random_hierarchy(&random, 8);
    const u32 id = load(source);
    D3DXMATRIX m;
    D3DXMatrixRotationZ(&m, 1.0f);
    // Gives node 0 an entry of its own, so that the pointer taken in the loop leads into the
    // cache.
    meshes->set_user_matrix(id, 0, &m._11);
    for (u32 n = 1; n < 8; ++n) {
        // Fetched anew in each round, since the set before may have moved the storage. Nodes 1 to
        // 7 have no user matrix yet, so each set adds an entry while its argument still points
        // into the same storage; copying after the growth would read from the old place.
        const float* inside = meshes->get_user_matrix(id, 0);
        meshes->set_user_matrix(id, n, inside); // a new entry each time: the storage may move
        EXPECT_LT(matrix_difference(meshes->get_user_matrix(id, n), &m._11), 0.0f + 1e-7f) << n;
    }
    // Storing the handle a node already holds keeps its entry.
    const matrix_handle held = meshes->get_node(id, 1)->user;
    meshes->set_user_matrix_handle(id, 1, held);
    EXPECT_LT(matrix_difference(meshes->resolve_matrix_handle(held), &m._11), 1e-7f);
}

TEST_F(nodes_test, update_computes_only_the_tree_of_node_zero)
{
    pack::mesh_source s;
    // Nodes with default links have neither parent nor children, so this makes two separate roots.
    s.nodes.resize(2);
    s.nodes[0].name = "first";
    s.nodes[1].name = "second";
    const u32 id = load(s, "two_roots");
    meshes->update_world_matrices(id);
    EXPECT_FALSE(meshes->get_node(id, 0)->world & matrix_handles::dirty);
    // Node 1 is not reached from node 0, so it stays dirty until something reads it.
    EXPECT_TRUE(meshes->get_node(id, 1)->world & matrix_handles::dirty);
    // Index 2 is one past the last node, and the answer is then the name of the mesh.
    EXPECT_STREQ(meshes->get_node_name(id, 2), "two_roots");
    EXPECT_STREQ(meshes->get_node_name(id, 1), "second");
}

// Two instances of one tree take the same moves; one is updated, the other read depth first. Among
// the moves are changes of the tree's shape through the node records: a node's children unlisted
// and listed again, and a listed child that names another node as its parent.
TEST_F(nodes_test, update_equals_depth_first_reads_bit_for_bit_while_the_tree_changes)
{
    std::mt19937 random(21);
    for (int round = 0; round < 8; ++round) {
        const pack::mesh_source plain = test::random_hierarchy(&random, 40);
        // Even rounds use a shuffled layout, where a parent may come after its children and node 0
        // need not be a root; odd rounds keep the parents first.
        const pack::mesh_source source = round % 2 ? plain : shuffled(plain, &random);
        const u32 count = static_cast<u32>(source.nodes.size());
        const u32 updated = load(source, "updated" + std::to_string(round));
        const u32 read = load(source, "read" + std::to_string(round));
        // The random choices are made once, outside the lambda, so both instances get exactly the
        // same move.
        auto on_both = [&](auto&& move) {
            move(updated);
            move(read);
        };
        for (int step = 0; step < 40; ++step) {
            const u32 n = random() % count;
            // Taken from the instance named read, and used only to decide the move. Both instances
            // get the same changes to their links, so either would give the same decision.
            s_gobj_node& node = *meshes->get_node(read, n);
            D3DXMATRIX m;
            D3DXMatrixRotationYawPitchRoll(&m, 0.1f * step, 0.2f, -0.3f * n);
            const float v[4] = {float(step), 1, float(n), 1};
            const float zero[16] = {};
            switch (random() % 7) {
            case 0:
                on_both([&](u32 id) { meshes->set_user_matrix(id, n, &m._11); });
                break;
            case 1:
                on_both([&](u32 id) { meshes->set_user_translation(id, n, v); });
                break;
            case 2:
                // Every third step stores a zero base, which hides the subtree; the other steps
                // store a rotation.
                on_both([&](u32 id) { meshes->set_base_matrix(id, n, step % 3 ? &m._11 : zero); });
                break;
            case 3:
                // Computes one node and the ancestors it needs, which leaves clean and dirty nodes
                // mixed for the moves that follow.
                on_both([&](u32 id) { meshes->get_world_matrix(id, n); });
                break;
            case 4:
                on_both([&](u32 id) { meshes->invalidate_world_matrices(id); });
                break;
            case 5: { // unlist or list again the node's children
                // A toggle: a node with listed children drops to 0, one with 0 gets its count from
                // the source back. A leaf stays at 0. first_child is left alone, so listing again
                // finds the same children.
                const u32 children = node.child_count ? 0 : source.nodes[n].child_count;
                on_both([&](u32 id) { meshes->get_node(id, n)->child_count = children; });
                break;
            }
            default: { // a listed child that names another node as parent, or its own again
                const u32 parent = source.nodes[n].parent;
                // Also a toggle: a node still under its own parent is given a random one,
                // otherwise it goes back. The child lists do not change, so a node can be listed
                // by one parent and name another.
                const u32 named = node.parent == parent ? random() % count : parent;
                bool below = false; // naming a node below n would close a cycle of parents
                // Climbs the parents as they are now, not as in the source, because earlier steps
                // may have changed them. Naming n itself is caught as well, since the climb starts
                // at the named node. Going back to the own parent passes through the same check.
                for (u32 a = named; a != none_u32; a = meshes->get_node(read, a)->parent)
                    below = below || a == n;
                // Roots are left out: with parent none_u32 there is no list that holds them.
                if (parent != none_u32 && !below)
                    on_both([&](u32 id) { meshes->get_node(id, n)->parent = named; });
            }
            }
            // Compared after every step, so a failure points to the move that caused it, and the
            // next move starts from whatever mix of clean and dirty nodes this one left.
            meshes->update_world_matrices(updated);
            read_depth_first(meshes.get(), read);
            expect_same_worlds(updated, read);
            // A failed ASSERT in expect_same_worlds leaves only that function. Without this check
            // the test would go on through the rest of its 320 steps and repeat the failure.
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_F(nodes_test, release_gives_every_entry_back)
{
    std::mt19937 random(5);
    // Counted before the load, so the entries taken by the load itself are part of what has to
    // come back.
    const u32 before = meshes->matrix_entries();
    const u32 id = load(test::random_hierarchy(&random, 20));
    const float v[4] = {1, 2, 3, 1};
    // Gives node 4 a user matrix, so the release has to return an entry that was added after
    // loading too.
    meshes->set_user_translation(id, 4, v);
    meshes->release_instance(id, false);
    EXPECT_EQ(meshes->matrix_entries(), before);
}

TEST_F(nodes_test, dump_lists_every_node_with_its_world_rows)
{
    pack::mesh_source s;
    // Rotation is the identity and no user matrix is set, so the world rows printed are these same
    // values.
    s.matrices = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.5f, -2, 3, 1}};
    s.nodes.resize(1);
    s.nodes[0].name = "hull";
    s.nodes[0].base = 0;
    const u32 id = load(s, "tank");
    const std::string path = dir / "dump.txt";
    meshes->dump_matrices(path.c_str(), id);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The mesh name, then for each node its name, four rows and an empty line. Numbers have three
    // decimals in a width of ten, joined by a comma and a space. The whole text is compared, so a
    // changed width or an extra line fails.
    EXPECT_EQ(text.str(), "tank\nhull\n"
                          "     1.000,      0.000,      0.000,      0.000\n"
                          "     0.000,      1.000,      0.000,      0.000\n"
                          "     0.000,      0.000,      1.000,      0.000\n"
                          "     1.500,     -2.000,      3.000,      1.000\n\n");
}

} // namespace

// A damaged saved game can hand a caller any node index, 0x3F800000 (the bits of 1.0f) among them:
// every node operation answers as for no node and reads nothing outside the instance's nodes.
TEST_F(nodes_test, node_indexes_past_the_instance_give_neutral_answers)
{
    std::mt19937 random(9);
    const pack::mesh_source source = test::random_hierarchy(&random, 6);
    const u32 id = load(source, "tank");
    const u32 count = meshes->get_node_count(id);
    ASSERT_EQ(count, 6u);
    std::vector<std::vector<float>> worlds;
    for (u32 n = 0; n < count; ++n)
        worlds.emplace_back(meshes->get_world_matrix(id, n), meshes->get_world_matrix(id, n) + 16);
    // The count must not move below: a setter that made an entry before checking the index would
    // leave one behind that no node holds.
    const u32 entries = meshes->matrix_entries();
    const D3DXMATRIX unit = identity();
    const float zero_box[8] = {};
    const float from[4] = {0, 0, -50, 1}, to[4] = {0, 0, 50, 1};

    // count is the first index outside; the last two are close to the top of the range, where
    // adding to the index would wrap.
    for (u32 node : {count, 0x3F800000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(node);
        // Scale 2 and an offset, plainly different from the identity, so a setter that took effect
        // would show in the reads below.
        const float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
        meshes->set_user_matrix(id, node, m);
        meshes->set_user_translation(id, node, m + 12);
        meshes->set_base_matrix(id, node, m);
        meshes->set_base_translation(id, node, m + 12);
        meshes->set_user_matrix_handle(id, node, matrix_handles::zero);
        meshes->set_base_matrix_handle(id, node, matrix_handles::zero);
        meshes->set_node_flags(id, node, 0xFF);
        meshes->clear_node_flags(id, node, 0xFF);
        EXPECT_EQ(meshes->matrix_entries(), entries);

        // All the setters run before the reads, so these also show that nothing was stored for the
        // index.
        for (const float* read : {meshes->get_world_matrix(id, node), meshes->get_user_matrix(id, node),
                                  meshes->get_base_matrix(id, node), meshes->get_part_matrix(id, node, 0)})
            EXPECT_EQ(matrix_difference(read, &unit._11), 0.0f);
        s_gobj_bounds bounds;
        meshes->get_part_bounds(id, node, &bounds, 0);
        EXPECT_EQ(matrix_difference(bounds.matrix, &unit._11), 0.0f);
        EXPECT_EQ(std::memcmp(bounds.box, zero_box, sizeof zero_box), 0);
        EXPECT_EQ(std::memcmp(meshes->get_part_box(id, node, 0), zero_box, sizeof zero_box), 0);
        EXPECT_TRUE(meshes->is_node_empty(id, node));
        EXPECT_EQ(meshes->get_part_count(id, node), 0u);
        EXPECT_EQ(meshes->get_part_primitive_count(id, node, 0), 0u);
        EXPECT_EQ(meshes->get_parent(id, node), none_u32);
        EXPECT_EQ(meshes->get_child_count(id, node), 0u);
        EXPECT_EQ(meshes->get_first_child(id, node), none_u32);
        EXPECT_EQ(meshes->get_node_flags(id, node), 0u);
        EXPECT_EQ(meshes->get_node(id, node), nullptr);
        EXPECT_EQ(meshes->get_part(id, node, 0), nullptr);
        EXPECT_STREQ(meshes->get_node_name(id, node), "tank");
        // The segment runs along z from -50 to 50 through the origin and asks for empty nodes too,
        // so the miss is due to the index and not to a node without parts.
        s_gobj_hit hit{};
        EXPECT_FALSE(meshes->intersect_nearest(id, node, from, to, &hit, ray_flags::empty_nodes, nullptr));
    }
    // The instance's own nodes are as they were.
    for (u32 n = 0; n < count; ++n)
        EXPECT_EQ(matrix_difference(meshes->get_world_matrix(id, n), worlds[n].data()), 0.0f) << "node " << n;
}

// A damaged saved game can as well hand a caller any instance id, or one released since: the
// operations on an instance answer as for an instance without an image, and touch no other.
TEST_F(nodes_test, instance_ids_past_the_pool_give_neutral_answers)
{
    std::mt19937 random(10);
    const pack::mesh_source source = test::random_hierarchy(&random, 6);
    const u32 id = load(source, "tank");
    const u32 gone = load(source, "spare");
    // From here on gone is an id that was valid once. It joins the ids in the loop, while id stays
    // live to show any damage done to a neighbour.
    meshes->release_instance(gone, false);
    std::vector<std::vector<float>> worlds;
    for (u32 n = 0; n < 6; ++n)
        worlds.emplace_back(meshes->get_world_matrix(id, n), meshes->get_world_matrix(id, n) + 16);
    // Only paths; nothing has been written there yet, and the check on the first one depends on
    // that.
    const std::string written = dir / "written.go2", dumped = dir / "dump.txt";
    const float zero_box[8] = {};
    const float from[4] = {0, 0, -50, 1}, to[4] = {0, 0, 50, 1};

    for (u32 bad : {gone, id + 2, 0x3F800000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(meshes->get_node_count(bad), 0u);
        // Searches for a name that the live instance does have, so a lookup that strayed into it
        // would find a node.
        EXPECT_EQ(meshes->find_node(bad, meshes->get_node_name(id, 1)), none_u32);
        EXPECT_STREQ(meshes->get_node_name(bad, 0), "");
        EXPECT_EQ(meshes->get_geometry_count(bad), 0u);
        EXPECT_EQ(meshes->get_geometry(bad, 0), nullptr);
        EXPECT_EQ(meshes->get_vertex_data(bad, 0), nullptr);
        EXPECT_EQ(meshes->get_index_data(bad, 0), nullptr);
        // Releases without a matching get, as the two calls above gave null; they must do nothing.
        meshes->release_vertex_data(bad, 0);
        meshes->release_index_data(bad, 0);
        EXPECT_EQ(meshes->get_geometry_extra(bad, 0), nullptr);
        EXPECT_FALSE(meshes->has_geometry_extras(bad));
        EXPECT_EQ(meshes->get_material_id(bad, 0), none_u32);
        EXPECT_FALSE(meshes->is_source_loaded(bad));
        EXPECT_EQ(meshes->get_source_index(bad), none_u32);
        EXPECT_EQ(meshes->get_source_data(bad, 0), nullptr);
        EXPECT_EQ(meshes->get_named_block(bad, 0), nullptr);
        EXPECT_EQ(meshes->find_named_block(bad, "block"), none_u32);
        EXPECT_EQ(meshes->max_block_count(bad), 0u);
        EXPECT_EQ(meshes->get_entry_data(bad, 0), nullptr);
        EXPECT_EQ(meshes->get_material_desc(bad, 0), nullptr);
        EXPECT_FALSE(meshes->is_gxt3_or_gsk4(bad));
        EXPECT_EQ(meshes->max_block_value_a(bad), 0u);
        EXPECT_EQ(meshes->max_block_value_b(bad), 0u);
        EXPECT_EQ(meshes->get_entry_value(bad, 0), 0u);
        // Starts as ones, so the zeros compared below prove that the call wrote all four values.
        float sphere[4] = {1, 1, 1, 1};
        meshes->get_geometry_sphere(bad, sphere, 0);
        EXPECT_EQ(std::memcmp(sphere, zero_box, sizeof sphere), 0);
        // The box comes back as a pointer that can be read, to zeros, and not as null like the
        // record and data getters.
        EXPECT_EQ(std::memcmp(meshes->get_geometry_box(bad, 0), zero_box, sizeof zero_box), 0);
        u32 point = 7;
        EXPECT_FALSE(meshes->find_point_geometry(bad, &point));
        meshes->invalidate_world_matrices(bad);
        meshes->update_world_matrices(bad);
        s_gobj_hit hit{};
        hit.node = none_u32;
        EXPECT_FALSE(meshes->intersect_filtered(bad, from, to, &hit, 0, nullptr, nullptr, nullptr, 0));
        base::h_array<s_gobj_hit> hits;
        EXPECT_FALSE(meshes->intersect_all(bad, from, to, &hits, 0, nullptr, none_u32));
        EXPECT_EQ(hits.size(), 0u);
        EXPECT_FALSE(meshes->intersect_nearest(bad, 0, from, to, &hit, ray_flags::empty_nodes, nullptr));
        meshes->dump_matrices(dumped.c_str(), bad);
        meshes->create_auto_materials(bad, nullptr, nullptr, 0);
        meshes->release_materials(bad);
        meshes->write_source_file(bad, written.c_str());
        // Without a source there is nothing to write, and not even an empty file may be created.
        EXPECT_EQ(GetFileAttributesA(written.c_str()), INVALID_FILE_ATTRIBUTES);
        // For gone this is a second release of the same id, which must not give anything back
        // twice.
        meshes->release_instance(bad, true);
    }
    // The live instance is as it was.
    ASSERT_EQ(meshes->get_node_count(id), 6u);
    for (u32 n = 0; n < 6; ++n)
        EXPECT_EQ(matrix_difference(meshes->get_world_matrix(id, n), worlds[n].data()), 0.0f) << "node " << n;
}
