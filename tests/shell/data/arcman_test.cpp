/*
 * Runs an archive manager over real files in a temporary directory and checks which file, folder
 * or archive entry answers each request. A test writes its tables and archives first, then builds
 * the search folders, then mounts the archives found under them, and only then asks for entries,
 * readers or whole files. Folder numbers in the look-ups follow the order of the built list, and
 * entry numbers follow the order of the add calls. The readers and text configurations are handed
 * out from caches keyed by path, so their tests compare pointers as well as contents.
 */
#include "shell/data/arcman.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>

#include "core/dirs.h"
#include "pack/archive.h"
#include "pack/cfgpack.h"
#include "tests/shell/data/data_objman.h"
#include "tests/support/temp_dir.h"

namespace {

class arcman_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two objects point at each other: arcman takes &manager when it is constructed, so
        // the way back can only be set here.
        manager.arcman = &arcman;
        root = dir / "data";
        // The root must exist on disk, since a root that was never created makes root_writable()
        // false and moves the user paths elsewhere.
        base::create_dirs((root + "\\").c_str());
        arcman.set_root(root.c_str());
    }

    // A paths table: rows of (folder name, enabled) under the section.
    static std::string paths_table(const std::vector<std::pair<std::string, bool>>& rows)
    {
        pack::cfgpack_writer w;
        const u32 section = w.add_node("i_objman:objman", pack::cfgpack_writer::root);
        // One letter for each cell of a row, in order: "s" for cell_str, "b" for cell_bool. The
        // rows added below must keep to it.
        w.set_columns(section, "sb");
        for (const auto& [name, enabled] : rows)
            w.add_row(section, {pack::cell_str(name), pack::cell_bool(enabled)});
        return w.image(true);
    }

    std::vector<std::string> folders()
    {
        std::vector<std::string> out;
        for (u32 i = 0; i < arcman.folder_count(); ++i) {
            std::string f;
            // An empty file name leaves just the folder, with its closing backslash, so the result
            // lists the search folders in search order.
            arcman.folder_path_str(&f, "", i);
            out.push_back(f);
        }
        return out;
    }

    // Two search folders (root\loc_eng\, root\shared\), each with archives under "arc\".
    void mount(const pack::archive_writer& in_locale, const pack::archive_writer& in_shared)
    {
        // The first archive has a stored hash table, the second has none (size 0) and lies one
        // folder deeper, so look-ups take both ways and mounting has to descend into subfolders.
        dir.write("data\\loc_eng\\arc\\one.qkp", in_locale.image());
        dir.write("data\\shared\\arc\\sub\\two.qkp", in_shared.image(0));
        // This begins with the right magic but is shorter than the 64-byte header, so it must be
        // passed over without stopping the mount; two archives remain.
        dir.write("data\\shared\\arc\\broken.qkp", "QKP3 but nothing more");
        // Neither table exists at this point, so the list is loc_eng as folder 0 and shared as
        // folder 1. Tests that name a folder rely on these numbers, and the list has to stand
        // before mounting.
        arcman.build_search_folders("config\\paths.cfgpack", (dir / "none.cfgpack").c_str(), "i_objman:objman");
        arcman.mount_archives("arc\\", "*.qkp");
    }

    // Members are destroyed in reverse order, so dir goes last, after arcman has let go of the
    // files it holds in there.
    test::temp_dir dir;
    test::data_objman manager;
    shell::archive_manager arcman{&manager};
    std::string root;
};

TEST_F(arcman_test, composed_paths)
{
    manager.locale = "loc_rus";
    // A relative root keeps the expected strings free of the temporary directory's path.
    arcman.set_root("data");
    char dst[1024];
    arcman.shared_path(dst, "config\\paths.cfgpack");
    EXPECT_STREQ(dst, "data\\shared\\config\\paths.cfgpack");
    arcman.locale_path(dst, "");
    EXPECT_STREQ(dst, "data\\loc_rus\\");
    arcman.out_path(dst, "bad_objects.log");
    // The root takes no part in this one: "out\" stands where the other paths have "data\".
    EXPECT_STREQ(dst, "out\\bad_objects.log");
    arcman.root_path(dst, "root\\engine.txt");
    EXPECT_STREQ(dst, "data\\root\\engine.txt");
    std::string text;
    arcman.locale_path_str(&text, "text\\");
    EXPECT_EQ(text, "data\\loc_rus\\text\\");
    EXPECT_STREQ(arcman.get_root(), "data");

    base::h_strlist list;
    // The add calls return the position of the new string in the list, hence 0 and then 1.
    EXPECT_EQ(arcman.add_shared_path("a", &list), 0u);
    EXPECT_EQ(arcman.add_locale_path("b", &list), 1u);
    EXPECT_STREQ(list.get(1), "data\\loc_rus\\b");
}

TEST_F(arcman_test, long_paths_are_cut_and_terminated)
{
    const std::string name(2000, 'n');
    char dst[1024];
    // The filler shows how far the call writes. The terminator belongs at index max_path_chars,
    // and the '#' still found at 1021 shows that the rest of the buffer is not padded with zeros.
    std::memset(dst, '#', sizeof dst);
    arcman.shared_path(dst, name.c_str());
    EXPECT_EQ(std::strlen(dst), shell::max_path_chars);
    EXPECT_EQ(dst[1021], '#');
    std::string full;
    arcman.shared_path_str(&full, name.c_str());
    // The string form does not cut: 8 is the length of "\shared\" between the root and the 2000
    // characters.
    EXPECT_EQ(full.size(), root.size() + 8 + 2000);
}

TEST_F(arcman_test, user_paths_move_to_the_common_folder_when_the_root_is_read_only)
{
    std::string path;
    arcman.user_path_str(&path, "users\\scrshots");
    EXPECT_EQ(path, "users\\scrshots"); // a writable root keeps the path

    // This folder is never created, which is what makes the root count as not writable.
    arcman.set_root((dir / "absent\\data").c_str());
    ASSERT_FALSE(arcman.root_writable());
    char common[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common), S_OK);
    const std::string user_root = std::string(common) + "\\Tessalon\\data\\";
    char dst[1024];
    arcman.user_path(dst, "users\\scrshots");
    EXPECT_EQ(std::string(dst), user_root + "users\\scrshots");
    // Composing the path has also created the folder that is to hold its last part.
    EXPECT_NE(GetFileAttributesA((user_root + "users").c_str()), INVALID_FILE_ATTRIBUTES);
    arcman.shared_user_path(dst, "config\\paths.cfgpack");
    // The shared path is appended whole, root included, so the temporary directory's path appears
    // in the middle.
    EXPECT_EQ(std::string(dst), user_root + dir.path() + "absent\\data\\shared\\config\\paths.cfgpack");
    // This folder was made under the common application data and not under dir, so the test has to
    // remove it itself.
    base::remove_dir_chain((user_root + "users\\").c_str());
}

TEST_F(arcman_test, search_folders_from_add_ons_and_data_folders)
{
    // Only addon1 qualifies. addon2 has an empty sign file, addon3 is switched off although
    // signed, the nameless row is skipped, and addon4 is enabled but has no sign file.
    dir.write("data\\shared\\config\\paths.cfgpack",
              paths_table({{"addon1", true}, {"addon2", true}, {"addon3", false}, {"", true}, {"addon4", true}}));
    dir.write("data\\addon1\\add_sign.dnsign", "signed");
    dir.write("data\\addon2\\add_sign.dnsign", "");
    dir.write("data\\addon3\\add_sign.dnsign", "signed");
    for (const char* f : {"addon1\\loc_eng\\", "addon1\\shared\\", "addon2\\loc_eng\\", "addon2\\shared\\",
                          "addon3\\loc_eng\\", "addon4\\loc_eng\\"})
        base::create_dirs((root + "\\" + f).c_str());
    const std::string extra = dir / "extra";
    base::create_dirs((extra + "\\loc_eng\\").c_str()); // no shared folder
    const std::string data_paths = dir.write("data_paths.cfgpack", paths_table({{extra, true}}));

    arcman.build_search_folders("config\\paths.cfgpack", data_paths.c_str(), "i_objman:objman");
    // Add-ons come first, then the folders of the data table, then the root's own, with the locale
    // folder ahead of the shared one in each. The extra folder needs no sign file, and its absent
    // shared folder is left out.
    const std::vector<std::string> expected = {root + "\\addon1\\loc_eng\\", root + "\\addon1\\shared\\",
                                               extra + "\\loc_eng\\", root + "\\loc_eng\\", root + "\\shared\\"};
    EXPECT_EQ(folders(), expected);

    char dst[1024];
    // An index past the end is not an error; it gives the shared folder of the root.
    arcman.folder_path(dst, "x", 99);
    EXPECT_EQ(std::string(dst), root + "\\shared\\x");

    arcman.set_updater_mode(true);
    // The mode shows in the list once it is rebuilt. Add-ons and data folders are then left out,
    // and the five earlier folders are replaced, not added to.
    arcman.build_search_folders("config\\paths.cfgpack", data_paths.c_str(), "i_objman:objman");
    EXPECT_EQ(folders(), (std::vector<std::string>{root + "\\loc_eng\\", root + "\\shared\\"}));
}

TEST_F(arcman_test, locale_id_from_the_locale_table)
{
    pack::cfgpack_writer w;
    const u32 locales = w.add_node("locales", pack::cfgpack_writer::root);
    w.set_columns(locales, "su");
    w.add_row(locales, {pack::cell_str("loc_rus"), pack::cell_u32(2)});
    w.add_row(locales, {pack::cell_str("loc_eng"), pack::cell_u32(3)});
    dir.write("data\\shared\\tabs\\base_params.cfgpack", w.image(false));
    arcman.build_search_folders("config\\paths.cfgpack", (dir / "none.cfgpack").c_str(), "i_objman:objman");

    // Without the node the id is 1, a value that no row holds, so the 3 below can only come from
    // the loc_eng row.
    arcman.load_locale_id("tabs\\base_params.cfgpack", "no_such_node");
    EXPECT_EQ(arcman.get_locale_id(), 1u);
    arcman.load_locale_id("tabs\\base_params.cfgpack", "locales");
    EXPECT_EQ(arcman.get_locale_id(), 3u);
}

TEST_F(arcman_test, entries_with_the_locale_fall_back)
{
    pack::archive_writer first;
    first.add("menu", "config", "loc_def", "first menu");
    first.add("tex", "texture", "loc_eng", "t1");
    pack::archive_writer second;
    second.add("menu", "config", "loc_def", "second menu");
    second.add("tex", "texture", "loc_rus", "t2");
    second.add("only", "config", "loc_def", "only second");
    mount(first, second);
    ASSERT_EQ(arcman.archive_count(), 2u);

    s_arc_entry_ref ref;
    // An empty locale means "loc_def" here, as a null one does below. The look-up gives a
    // reference only and maps nothing, so the view stays null.
    ASSERT_TRUE(arcman.find_entry_exact(&ref, "menu", "config", ""));
    EXPECT_EQ(ref.entry, 0u);
    EXPECT_EQ(ref.view, nullptr);
    s_arc_entry_ref in_shared;
    ASSERT_TRUE(arcman.find_entry_in_folder(&in_shared, "menu", "config", 1, nullptr));
    EXPECT_NE(in_shared.archive, ref.archive); // the first mounted wins unless the folder is named
    EXPECT_FALSE(arcman.find_entry_exact(&ref, "tex", "texture", nullptr)); // only "loc_def"
    // "only" is stored in the archive of folder 1; a search in folder 0 does not go on to the next
    // folder.
    EXPECT_FALSE(arcman.find_entry_in_folder(&ref, "only", "config", 0, nullptr));

    s_file_data file;
    ASSERT_TRUE(arcman.find_entry(&file, "tex", "texture", nullptr)); // the current locale
    EXPECT_EQ(file.data, nullptr);
    EXPECT_EQ(file.archive->entry(file.entry)->size, 2u);
    ASSERT_TRUE(arcman.find_entry(&file, "tex", "texture", "loc_rus"));
    // No menu is stored for loc_ger or for the current loc_eng, so both tries fail before
    // "loc_def" is reached.
    ASSERT_TRUE(arcman.find_entry(&file, "menu", "config", "loc_ger")); // third try: "loc_def"
    EXPECT_FALSE(arcman.find_entry(&file, "nothing", "config", "loc_ger"));

    base::h_array<s_arc_entry_ref> list;
    // For listing, an empty or null locale matches any locale, unlike in find_entry_exact: both
    // "tex" entries count, loc_eng and loc_rus. The calls append, so two lists of 2 give the size
    // of 4 below.
    EXPECT_EQ(arcman.list_entries(&list, "texture", ""), 2u);
    EXPECT_EQ(arcman.list_entries(&list, "texture", nullptr), 2u);
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(list.capacity(), 4u);
    // A null type matches any type. Both "menu" entries are counted along with "only", so an entry
    // hidden by an earlier archive is still listed.
    EXPECT_EQ(arcman.list_entries(&list, nullptr, "loc_def"), 3u);

    arcman.unmount_archives();
    EXPECT_FALSE(arcman.find_entry_exact(&ref, "menu", "config", nullptr));
}

// What an archive lent (its directory, an entry's view, a reader over an entry) stays valid through
// a second mount and an unmount: the archive is retired until the manager itself goes.
TEST_F(arcman_test, archives_that_lent_entries_outlive_their_mount)
{
    pack::cfgpack_writer table;
    table.add_node("in_archive", pack::cfgpack_writer::root);
    pack::archive_writer archive;
    archive.add("cocpits", "config", "loc_def", table.image(false));
    archive.add("menu", "text", "loc_def", "menu text");
    mount(archive, pack::archive_writer{});
    h_ac_reader* reader = arcman.get_config_reader("tabs\\cocpits.cfgpack", true, false, false);
    s_arc_entry_ref ref;
    ASSERT_TRUE(arcman.find_entry_exact(&ref, "menu", "text", nullptr));
    const void* view = ref.archive->map_entry(ref.entry);
    ASSERT_NE(view, nullptr);

    // The second mount replaces the first set of archives while the reader, the reference and the
    // view still point into it.
    arcman.mount_archives("arc\\", "*.qkp");
    arcman.unmount_archives();
    EXPECT_EQ(ref.archive->find("menu", "text", "loc_def"), ref.entry);
    // The length is given because the view holds the entry's bare bytes, without a terminator.
    EXPECT_EQ(std::string(static_cast<const char*>(view), 9), "menu text");
    u32 node = none_u32;
    EXPECT_TRUE(reader->find_node("in_archive", 0, &node, ""));
    ref.archive->unmap_view(view);
}

TEST_F(arcman_test, whole_files_from_disk_or_archive)
{
    pack::archive_writer archive;
    archive.add("intro", "mesh", "loc_def", "from the archive");
    archive.add("face", "font", "loc_def", "not really a font");
    mount(archive, pack::archive_writer{});
    const std::string on_disk = dir.write("data\\loose\\intro.go2", "from the disk");

    s_file_data file;
    // The archive also has a mesh named "intro", but an existing file on disk goes first.
    ASSERT_TRUE(arcman.read_file(on_disk.c_str(), &file, "mesh", nullptr));
    EXPECT_EQ(std::string(static_cast<const char*>(file.data), file.size), "from the disk");
    EXPECT_EQ(file.archive, nullptr);
    // No such file exists under this path, so the entry is sought by the file name without folder
    // and extension, "intro". The result is a reference with no data mapped yet.
    ASSERT_TRUE(arcman.read_file("meshes\\intro.go2", &file, "mesh", nullptr)); // frees the buffer
    EXPECT_EQ(file.data, nullptr);
    ASSERT_NE(file.archive, nullptr);
    release_file_data(&file);

    s_file_data any;
    dir.write("data\\shared\\meshes\\intro.go2", "shared copy");
    ASSERT_TRUE(arcman.read_file_any_folder("meshes\\intro.go2", &any, "mesh"));
    EXPECT_EQ(std::string(static_cast<const char*>(any.data), any.size), "shared copy");
    release_file_data(&any);

    // The stored bytes are no font, so true tells only that the file was found, not that the font
    // can be used.
    EXPECT_TRUE(arcman.load_font("fonts\\face.ttf"));
    EXPECT_FALSE(arcman.load_font("fonts\\missing.ttf"));
}

TEST_F(arcman_test, readers_are_cached_by_path)
{
    const std::string path = dir / "table.cfgpack";
    h_ac_reader* missing = arcman.get_config_reader(path.c_str(), true, false, false);
    EXPECT_TRUE(missing->empty());
    // A missing file gives an empty reader, not null, and the same one each time. It is not kept
    // under the path, so a file written later is picked up without a reload.
    EXPECT_EQ(arcman.get_config_reader(path.c_str(), true, false, false), missing);

    pack::cfgpack_writer w;
    w.add_node("node", pack::cfgpack_writer::root);
    const std::string image = w.image(true);
    dir.write("table.cfgpack", image);
    h_ac_reader* reader = arcman.get_config_reader(path.c_str(), true, false, false); // nothing was cached
    ASSERT_FALSE(reader->empty());
    EXPECT_EQ(reader->size(), image.size());
    EXPECT_EQ(arcman.get_config_reader(path.c_str(), true, false, false), reader);
    u32 node = none_u32;
    EXPECT_TRUE(reader->find_node("node", 0, &node, ""));

    dir.write("table.cfgpack", "");
    h_ac_reader* reread = arcman.get_config_reader(path.c_str(), true, true, false); // reload
    EXPECT_EQ(reread->size(), 0u);
    EXPECT_NE(reread, missing); // a zero-length file is cached, though read as missing
    EXPECT_EQ(arcman.get_config_reader(path.c_str(), true, false, false), reread);
    arcman.drop_config_reader(path.c_str());
}

TEST_F(arcman_test, readers_fall_back_to_archive_entries)
{
    pack::cfgpack_writer w;
    w.add_node("in_archive", pack::cfgpack_writer::root);
    const std::string image = w.image(false);
    pack::archive_writer archive;
    archive.add("cocpits", "config", "loc_def", image);
    mount(pack::archive_writer{}, archive);

    // The entry is sought as "cocpits" of type "config", taken from the last part of the path.
    h_ac_reader* reader = arcman.get_config_reader("tabs\\cocpits.cfgpack", true, false, false);
    ASSERT_FALSE(reader->empty());
    EXPECT_EQ(reader->size(), image.size());
    // The other folder makes this a new path for the cache, while the entry name stays the same;
    // with the last argument true the archives do not answer.
    EXPECT_TRUE(arcman.get_config_reader("tabs\\other\\cocpits.cfgpack", true, false, true)->empty());
    // Folder 0 holds the empty archive and folder 1 the one with the entry, so only the second
    // call finds it.
    EXPECT_TRUE(arcman.get_folder_config_reader("tabs\\cocpits.cfgpack", true, 0)->empty());
    EXPECT_FALSE(arcman.get_folder_config_reader("tabs\\cocpits.cfgpack", true, 1)->empty());

    pack::cfgpack_writer loose;
    loose.add_node("loose", pack::cfgpack_writer::root);
    dir.write("data\\shared\\tabs\\cocpits.cfgpack", loose.image(false));
    // The loose file wins even though a reader from the archive is already cached, since that one
    // is kept under the relative path.
    h_ac_reader* found = arcman.find_config_reader("tabs\\cocpits.cfgpack", false, false);
    u32 node = none_u32;
    EXPECT_TRUE(found->find_node("loose", 0, &node, ""));
    arcman.clear_config_readers();
}

TEST_F(arcman_test, text_configurations_are_cached_even_when_missing)
{
    const std::string path = dir / "settings.engcfg";
    config::h_config* missing = arcman.get_text_config(path.c_str(), true);
    ASSERT_NE(missing, nullptr);
    u32 node = none_u32;
    EXPECT_FALSE(missing->find_node("main", 0, &node));
    // Unlike the readers, a missing text file leaves an empty configuration in the cache, and it
    // is returned again.
    EXPECT_EQ(arcman.get_text_config(path.c_str(), true), missing);

    dir.write("settings.engcfg", "main()\n{\n  width = 800\n}\n");
    // Passing false reads the file again; the cached empty configuration would have no "main"
    // node.
    config::h_config* loaded = arcman.get_text_config(path.c_str(), false);
    EXPECT_TRUE(loaded->find_node("main", 0, &node));
    EXPECT_FALSE(arcman.load_text_config_file((dir / "absent.engcfg").c_str(), loaded));
    arcman.clear_text_configs();
}

} // namespace
