// The catalogue over real folders and a mounted archive: duplicates, loose files over entries,
// replacement, variants, unique entry sources, unloading and reloading.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "pack/archive.h"
#include "tests/render/meshes/fixtures.h"

namespace {

// Checks how the mesh manager finds, names, loads and unloads its sources, with loose files in a
// temporary folder and entries in a mounted archive. The fixture sets the data root and makes one
// mesh image that the files and entries share. A test writes its loose files, mounts an archive if
// it needs one, and sends "generate" where the folders and archive are to be catalogued. Instances
// then load their source on demand, and the archive's count of open views shows whether an image
// came from it.
void send(base::i_object* target, const char* name)
{
    base::h_message msg(name);
    target->handle_message(&msg);
}

class catalogue_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir / "data";
        objman.archives.set_root(root.c_str());
        // The fixed seed gives the same hierarchy on each run, with nodes that the tests look up
        // as "node_2" and "node_3".
        std::mt19937 random(8);
        image = pack::mesh_image(test::random_hierarchy(&random, 4));
    }

    // Writes the archive to disk before anything looks for it, then builds the search folders, and
    // mounts last because the mount pattern is relative to them.
    void folders_and_archive(const pack::archive_writer& archive)
    {
        dir.write("data\\shared\\arc\\meshes.qkp", archive.image());
        objman.archives.build_search_folders("config\\paths.cfgpack", (dir / "none.cfgpack").c_str(),
                                             "i_objman:objman");
        objman.archives.mount_archives("arc\\", "*.qkp");
    }

    bool logged(const std::string& text) const
    {
        for (const std::string& line : objman.log_lines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    test::temp_dir dir;
    test::mesh_objman objman;
    // Declared after objman, which it is built on, so it is destroyed first; dir comes before both
    // and its files outlast them.
    test::manager_ptr meshes = test::make_manager(&objman);
    std::string root;
    std::string image;
};

TEST_F(catalogue_test, loose_files_win_over_entries_and_replace_them_later)
{
    pack::archive_writer archive;
    archive.add("tank", "mesh", "loc_def", image);
    archive.add("turret", "mesh", "loc_def", image);
    archive.add("hull", "mesh", "loc_def", image);
    dir.write("data\\loc_eng\\go\\tank.go2", image);
    dir.write("data\\shared\\go\\sub\\tank.go2", image);
    dir.write("data\\shared\\go\\tank_winter.go2", image);
    folders_and_archive(archive);
    send(meshes.get(), "generate");
    // Six candidates give four names: "tank" occurs in two loose folders and in the archive, and
    // counts once.
    EXPECT_EQ(meshes->source_count(), 4u); // tank, tank_winter, turret, hull
    EXPECT_TRUE(logged("Duplicate found in open file"));

    // The archive's turret is in use when a loose turret.go2 appears.
    const u32 turret = meshes->create_instance("turret", false, nullptr, false);
    fmap::h_resmap* arc = nullptr;
    {
        base::h_array<s_arc_entry_ref> entries;
        objman.archives.list_entries(&entries, "mesh", nullptr);
        // The three entries come from the one mounted archive, so the first entry is enough to
        // reach it.
        arc = entries[0].archive;
    }
    EXPECT_EQ(arc->open_views(), 2u); // the index and the turret's image
    dir.write("data\\shared\\go\\turret.go2", image);
    send(meshes.get(), "generate");
    EXPECT_TRUE(logged("Replace arc file"));
    // Replacing the catalogue entry must not pull the image from under the live instance, which
    // keeps its archive view until it is released.
    EXPECT_TRUE(meshes->is_source_loaded(turret));
    meshes->release_instance(turret, false);
    EXPECT_EQ(arc->open_views(), 1u); // unmapped through the archive, not freed as a buffer
    const u32 again = meshes->create_instance("turret", false, nullptr, false);
    EXPECT_EQ(arc->open_views(), 1u); // now read from the loose file
    EXPECT_TRUE(meshes->is_source_loaded(again));

    // Variants fall back to the plain name.
    const u32 winter = meshes->create_instance("tank", false, "winter", false);
    const u32 summer = meshes->create_instance("tank", false, "summer", false);
    // The index one past the last node gives the name of the source itself, which tells the
    // variant from the plain mesh.
    EXPECT_STREQ(meshes->get_node_name(winter, meshes->get_node_count(winter)), "tank_winter");
    EXPECT_STREQ(meshes->get_node_name(summer, meshes->get_node_count(summer)), "tank");
    // The last argument chooses how a missing mesh is reported: true returns none_u32, false
    // throws.
    EXPECT_EQ(meshes->create_instance("missing", false, nullptr, true), none_u32);
    EXPECT_THROW(meshes->create_instance("missing", false, nullptr, false), i_gobjects::h_except_mesh);
}

TEST_F(catalogue_test, entry_instances_get_unique_names_and_unmappable_entries_fail)
{
    pack::archive_writer archive;
    archive.add("hull", "mesh", "loc_def", image);
    archive.add("empty", "mesh", "loc_def", "");
    folders_and_archive(archive);
    base::h_array<s_arc_entry_ref> entries;
    objman.archives.list_entries(&entries, "mesh", nullptr);
    ASSERT_EQ(entries.size(), 2u);
    const u32 a = meshes->create_instance_from_entry(entries[0].archive, entries[0].entry, true);
    // The same entry twice makes two separate sources, told apart by a four-digit counter after
    // the entry's name.
    const u32 b = meshes->create_instance_from_entry(entries[0].archive, entries[0].entry, true);
    EXPECT_TRUE(meshes->has_source("hull_0000"));
    EXPECT_TRUE(meshes->has_source("hull_0001"));
    EXPECT_NE(a, b);
    // An entry of zero bytes has nothing to map, so the call returns none_u32 and does not throw.
    EXPECT_EQ(meshes->create_instance_from_entry(entries[1].archive, entries[1].entry, false), none_u32);
    // With true the source leaves the catalogue along with its instance; with false, as in the
    // next test, the name stays known.
    meshes->release_instance(a, true);
    EXPECT_FALSE(meshes->has_source("hull_0000"));
}

TEST_F(catalogue_test, a_source_unloads_with_its_last_instance_and_loads_again)
{
    const std::string path = dir.write("data\\shared\\go\\box.go2", image);
    const u32 first = meshes->create_instance(path.c_str(), true, nullptr, false);
    // No "generate" was sent: loading by path has already registered the file under its bare name,
    // so this finds the same source.
    const u32 second = meshes->create_instance("box", false, nullptr, false);
    meshes->release_instance(first, false);
    EXPECT_TRUE(meshes->is_source_loaded(second));
    EXPECT_EQ(meshes->find_node(second, "node_2"), 2u);
    // The last instance goes and the name remains, so the next create by name has to load the
    // image again.
    meshes->release_instance(second, false);
    EXPECT_TRUE(meshes->has_source("box"));
    const u32 third = meshes->create_instance("box", false, nullptr, false);
    EXPECT_EQ(meshes->find_node(third, "node_3"), 3u);

    // The source image written back is the file's.
    const std::string copy = dir / "copy.go2";
    meshes->write_source_file(third, copy.c_str());
    // An instance id of none and an empty path are both accepted and write nothing; the check at
    // the end confirms it for the first.
    meshes->write_source_file(none_u32, (dir / "none.go2").c_str());
    meshes->write_source_file(third, "");
    // Binary mode keeps line-end translation from altering bytes before the exact comparison.
    std::ifstream in(copy, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), image);
    EXPECT_FALSE(std::ifstream(dir / "none.go2").good());
}

} // namespace
