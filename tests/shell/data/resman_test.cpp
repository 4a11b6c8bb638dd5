/*
 * Checks which resource module answers a request when several hold the same id. The fixture copies
 * two built modules into a temporary folder under names whose path order differs from their file
 * name order, then points resource_modules at it; the tests ask for dialogs, data, menus and
 * accelerators by id or name. The last test gives the archive manager search folders, under which
 * a relative module folder is looked up.
 */
#include "shell/data/resman.h"

#include <gtest/gtest.h>

#include <cstring>

#include "shell/data/arcman.h"
#include "tests/shell/data/data_objman.h"
#include "tests/support/temp_dir.h"

namespace {

// The folder of the test program, where the build puts the resource modules.
std::string program_folder()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    // Keeps the trailing backslash. Without one in the path, npos + 1 wraps to 0 and the folder is
    // empty.
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string read_file(const std::string& path)
{
    std::string bytes;
    // A file that cannot be opened gives an empty string, so a missing module shows up only later,
    // as a failed look-up.
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

const char* resource_text(HGLOBAL resource)
{
    // The locked pointer lies inside the loaded module: it needs no release but lasts only while
    // the module stays loaded.
    return resource ? static_cast<const char*>(LockResource(resource)) : nullptr;
}

class resman_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Module "b" sorts first by its full path, though its own name sorts last.
        dir.write("mods\\a\\zz.reslib", read_file(program_folder() + "reslib_b.reslib"));
        dir.write("mods\\b\\aa.reslib", read_file(program_folder() + "reslib_a.reslib"));
        dir.write("mods\\b\\notes.txt", "not a module");
        manager.arcman = &arcman;
        resources.set_folder((dir / "mods").c_str());
    }

    // Destroyed in reverse order: resources and arcman go before the manager they point to, and
    // the folder goes last.
    test::temp_dir dir;
    test::data_objman manager;
    shell::archive_manager arcman{&manager};
    shell::resource_modules resources{&manager};
};

TEST_F(resman_test, modules_are_searched_in_path_order)
{
    HMODULE first = resources.find_module(407, RT_DIALOG, 0);
    ASSERT_NE(first, nullptr);
    const std::vector<std::string> paths = resources.module_paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_LT(paths[0], paths[1]);
    EXPECT_NE(paths[0].find("\\a\\zz.reslib"), std::string::npos);
    // The first module is "b": it holds data that "a" has not.
    EXPECT_NE(FindResourceA(first, MAKEINTRESOURCEA(600), RT_RCDATA), nullptr);
    EXPECT_EQ(resources.find_module(408, RT_DIALOG, 0), nullptr);
    // 407 exists as a dialog, so this shows that the type counts as well as the id.
    EXPECT_EQ(resources.find_module(407, RT_MENU, 0), nullptr);
}

TEST_F(resman_test, resources_in_other_languages_are_found)
{
    EXPECT_STREQ(resource_text(resources.load_resource(500, RT_RCDATA, 0)), "english");
    if (PRIMARYLANGID(GetUserDefaultLangID()) != LANG_RUSSIAN) {
        // Stored only as Russian, which the user's language does not reach.
        EXPECT_STREQ(resource_text(resources.load_resource(501, RT_RCDATA, 0)), "russian");
    }
    EXPECT_STREQ(resource_text(resources.load_resource(600, RT_RCDATA, 0)), "only in b");
    EXPECT_EQ(resources.load_resource(999, RT_RCDATA, 0), nullptr);
}

TEST_F(resman_test, menus_and_accelerators_come_from_the_modules)
{
    HMENU menu = resources.load_menu("MAIN_MENU", 0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    // A menu that belongs to no window is not freed by the system while the process runs.
    DestroyMenu(menu);
    EXPECT_NE(resources.load_accelerators("KEYS", 0), nullptr);
    EXPECT_EQ(resources.load_menu("NO_MENU", 0), nullptr);
    EXPECT_EQ(resources.load_image("NO_IMAGE", IMAGE_BITMAP, 0, 0, 0, 0), nullptr);
}

TEST_F(resman_test, module_folder_is_looked_for_in_each_search_folder)
{
    dir.write("data\\loc_eng\\mods\\x.reslib", read_file(program_folder() + "reslib_a.reslib"));
    arcman.set_root((dir / "data").c_str());
    arcman.build_search_folders("config\\paths.cfgpack", (dir / "none.cfgpack").c_str(), "i_objman:objman");
    ASSERT_EQ(arcman.folder_count(), 2u);

    // Joined to a search folder, an absolute module folder names nothing: only its own modules count.
    EXPECT_NE(resources.find_module(407, RT_DIALOG, 0), nullptr);
    EXPECT_EQ(resources.module_paths().size(), 2u);

    shell::resource_modules joined(&manager);
    // A relative folder is joined to the search folders, which leads to data\loc_eng\mods.
    // x.reslib is a copy of module "a", whose data 500 is "english".
    joined.set_folder("mods");
    EXPECT_STREQ(resource_text(joined.load_resource(500, RT_RCDATA, 0)), "english");
    ASSERT_EQ(joined.module_paths().size(), 1u);
    EXPECT_NE(joined.module_paths()[0].find("loc_eng\\mods\\x.reslib"), std::string::npos);
}

} // namespace
