// The mesh image: the checks of the view, name lookup and the geometry index rule.
#include <gtest/gtest.h>

#include <cstring>

#include "render/meshes/mesh_view.h"
#include "tests/render/meshes/fixtures.h"
#include "tests/render/meshes/sweep_fixture.h"

namespace {

// The image contains zero bytes, so its length comes from size() and not from a terminator.
bool attach(render::mesh_view* view, const std::string& image)
{
    return view->attach(reinterpret_cast<const u8*>(image.data()), image.size());
}

// A node's index is the position of its name in the list, which is what the lookups below compare
// with. A repeated name makes two nodes.
pack::mesh_source named_nodes(const std::vector<std::string>& names, u32 hash_size)
{
    pack::mesh_source s;
    for (const std::string& name : names) {
        pack::mesh_node n;
        n.name = name;
        s.nodes.push_back(n);
    }
    s.node_hash_size = hash_size;
    return s;
}

TEST(mesh_format, names_are_found_by_scan_and_by_hash)
{
    render::mesh_view view;
    // With no hash slots the lookup has to scan. "gun" stands at 1 and 2 and the first one wins; a
    // name that is absent gives none_u32.
    const pack::mesh_source twins = named_nodes({"turret", "gun", "gun"}, 0);
    const std::string image = pack::mesh_image(twins);
    ASSERT_TRUE(attach(&view, image));
    EXPECT_EQ(view.find_node(view.nodes(), 3, "gun"), 1u);
    EXPECT_EQ(view.find_node(view.nodes(), 3, "hatch"), none_u32);

    // Two names of equal hash in 8 slots: the second takes the next slot.
    std::vector<std::string> names = {"a"};
    // Searches for a letter that collides with "a" instead of naming one, so the test does not
    // depend on the details of str_hash. The loop has no other end than finding it.
    for (char c = 'b'; names.size() < 2; ++c) {
        const std::string other(1, c);
        const char* p = other.c_str();
        const char* first = "a";
        if (base::str_hash(&p, 8) == base::str_hash(&first, 8))
            names.push_back(other);
    }
    const std::string hashed = pack::mesh_image(named_nodes(names, 8));
    ASSERT_TRUE(attach(&view, hashed));
    EXPECT_EQ(view.find_node(view.nodes(), 2, names[0].c_str()), 0u);
    EXPECT_EQ(view.find_node(view.nodes(), 2, names[1].c_str()), 1u);
}

TEST(mesh_format, geometry_index_rule_and_counts)
{
    pack::mesh_source s;
    for (const char* tag : {"PNTl", "GXT1", "GXT3"}) {
        pack::mesh_geometry g;
        g.tag = tag;
        g.index_count = 9;
        // Nine indices at two bytes each make 18 bytes; the count and the data have to change
        // together.
        g.index_data = std::string(18, '\0');
        g.flags = 2;
        s.geometry.push_back(g);
    }
    s.materials.push_back({});
    render::mesh_view view;
    const std::string image = pack::mesh_image(s);
    ASSERT_TRUE(attach(&view, image));
    // Index 7 lies past the three records and gives record 1, the first whose tag is not PNTl.
    // Index 2 is in range and gives its own record.
    EXPECT_EQ(view.geometry(7), &view.geometry_record(1));
    EXPECT_EQ(view.geometry(2), &view.geometry_record(2));
    // Now both records are PNTl, and the index out of range still gives record 1, here the last.
    // The view is attached again because it has to describe the new image.
    s.geometry.resize(2);
    s.geometry[1].tag = "PNTl";
    const std::string points = pack::mesh_image(s);
    ASSERT_TRUE(attach(&view, points));
    EXPECT_EQ(view.geometry(7), &view.geometry_record(1));
    EXPECT_EQ(render::vertex_size_of_tag(gobj_tag("PT  ")), 16u);
    EXPECT_EQ(render::vertex_size_of_tag(gobj_tag("GXT8")), 20u);
    // A tag that is not known answers size 0 instead of failing.
    EXPECT_EQ(render::vertex_size_of_tag(gobj_tag("ABCD")), 0u);
}

// Each row damages one thing the manager reads; the view refuses the image.
struct damage {
    // Printed when an expectation fails, to tell which row it was.
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture. Each one changes a
    // fresh sound_chain.
    void (*apply)(pack::mesh_source* s);
};

// The numbers depend on sound_chain, which has nodes 0 to 2, one matrix and one geometry record.
// Parent 3 and matrix 1 are thus the first values out of range, and three children starting at
// node 1 would reach node 3. Parent 2 on node 0 closes the ring 0, 2, 1, 0. If the chain changes
// size, these rows must follow.
const damage damages[] = {
    {"a parent cycle", [](pack::mesh_source* s) { s->nodes[0].parent = 2; }},
    {"a child cycle", [](pack::mesh_source* s) { s->nodes[2].first_child = 0, s->nodes[2].child_count = 1; }},
    {"a parent outside", [](pack::mesh_source* s) { s->nodes[1].parent = 3; }},
    {"children outside", [](pack::mesh_source* s) { s->nodes[0].child_count = 3; }},
    {"five parts", [](pack::mesh_source* s) { s->nodes[1].part_count_override = 5; }},
    {"a matrix index outside", [](pack::mesh_source* s) { s->nodes[1].base = 1; }},
    {"a part matrix outside", [](pack::mesh_source* s) { s->nodes[1].parts[0].matrix = 0x80000007u; }},
    {"index data past the end", [](pack::mesh_source* s) { s->geometry[0].index_count = 1000; }},
    {"vertex data past the end", [](pack::mesh_source* s) { s->geometry[0].vertex_count = 1000; }},
    {"a descriptor outside", [](pack::mesh_source* s) { s->geometry[0].material = 0x3FFFFFF; }},
};

// Three nodes in a line, a over b over c, each with the soup's part and matrix 0 as its base. It
// must attach as it stands, or the damage rows would prove nothing. The last node has first_child
// 3, which is outside, but its child_count is 0.
pack::mesh_source sound_chain()
{
    std::mt19937 random(1);
    pack::mesh_source s = test::triangle_soup(&random, 4);
    s.geometry[0].tag = "GXT1";
    s.matrices.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    s.nodes.resize(3);
    for (u32 i = 0; i < 3; ++i) {
        s.nodes[i].name = std::string(1, static_cast<char>('a' + i));
        s.nodes[i].parent = i ? i - 1 : none_u32;
        s.nodes[i].first_child = i + 1;
        s.nodes[i].child_count = i < 2 ? 1 : 0;
        s.nodes[i].parts = s.nodes[0].parts;
        s.nodes[i].base = 0;
    }
    s.node_hash_size = 8;
    return s;
}

TEST(mesh_format, damaged_images_are_refused_like_unreadable_ones)
{
    render::mesh_view view;
    const std::string whole = pack::mesh_image(sound_chain());
    ASSERT_TRUE(attach(&view, whole));
    s_gobj_header header;
    std::memcpy(&header, whole.data(), sizeof header);
    // The last length cuts the image where the record of node 2 begins, at 320 bytes a record, so
    // two nodes are whole and the third is gone.
    for (std::size_t length : {std::size_t{0}, std::size_t{79}, std::size_t{header.nodes + 2 * 320}})
        EXPECT_FALSE(view.attach(reinterpret_cast<const u8*>(whole.data()), length)) << length;

    test::temp_dir dir;
    test::mesh_objman objman;
    test::manager_ptr meshes = test::make_manager(&objman);
    for (const damage& d : damages) {
        pack::mesh_source s = sound_chain();
        d.apply(&s);
        const std::string image = pack::mesh_image(s);
        EXPECT_FALSE(attach(&view, image)) << d.what;
        // d refers into the array, so the pointer difference is the row number and each row gets a
        // file name of its own.
        const std::string name = "damaged_" + std::to_string(&d - damages);
        const std::string path = dir.write(name + ".go2", image);
        // A refused image shows in two ways: this call returns none_u32, while the one with false
        // as its second argument throws.
        EXPECT_EQ(meshes->create_instance(path.c_str(), true, nullptr, false), none_u32) << d.what;
        EXPECT_THROW(meshes->create_instance(name.c_str(), false, nullptr, false), i_gobjects::h_except_mesh);
    }

    // A node name without its terminator.
    std::string image = whole;
    // Fills the whole 32-byte name at the start of the last node's record, so no zero is left
    // inside the field.
    std::memset(image.data() + header.nodes + 2 * 320, 'x', 32);
    EXPECT_FALSE(attach(&view, image));

    // A hash slot that names no node.
    image = whole;
    const s_gobj_header& h = header;
    for (u32 i = 0; i < h.node_hash_size; ++i) {
        base::s_hash_slot slot;
        std::memcpy(&slot, image.data() + h.node_hash + 8 * i, sizeof slot);
        if (slot.tag & base::slot_used) {
            // Index 3 is the first past nodes 0 to 2. One used slot is enough, so the loop stops
            // there; the slots are copied in and out because the bytes of a string need not be
            // aligned for the struct.
            slot.index = 3;
            std::memcpy(image.data() + h.node_hash + 8 * i, &slot, sizeof slot);
            break;
        }
    }
    EXPECT_FALSE(attach(&view, image));
}

// The sweep damages this image: it must be whole to start with.
TEST(mesh_format, sweep_fixture_is_well_formed)
{
    render::mesh_view view;
    const std::string image = test::mesh_fixture();
    ASSERT_TRUE(attach(&view, image));
    // Checked apart from attach, which also accepts an image whose triangles cannot be read, as
    // the next test shows.
    EXPECT_TRUE(view.triangles_readable());
    EXPECT_EQ(view.find_node(view.nodes(), 3, "c"), 2u);
    EXPECT_EQ(view.find_named_block("lights"), 0u);
    EXPECT_NE(view.extra(view.geometry_record(1)), nullptr);
    EXPECT_EQ(view.max_block_value_b(), 4u);
}

// The ray layout of geometry record 0 is known once: an index past its vertices disables it.
TEST(mesh_format, triangle_layout_of_the_first_record)
{
    std::mt19937 random(9);
    pack::mesh_source s = test::triangle_soup(&random, 3);
    render::mesh_view view;
    const std::string good = pack::mesh_image(s);
    ASSERT_TRUE(attach(&view, good));
    EXPECT_TRUE(view.triangles_readable());
    // Three triangles have vertices 0 to 8, so 9 is the first index outside. Byte 8 is the third
    // 32-bit index. The image still attaches; only the reading of triangles is turned off.
    const u32 past = 9;
    std::memcpy(s.geometry[0].index_data.data() + 8, &past, 4);
    const std::string bad = pack::mesh_image(s);
    ASSERT_TRUE(attach(&view, bad));
    EXPECT_FALSE(view.triangles_readable());
}

} // namespace
