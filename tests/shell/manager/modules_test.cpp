// Module files are collected per folder and loaded once per name; a DLL without a factory is
// freed at once but keeps its name.
#include <windows.h>

#include <gmock/gmock.h>

#include <fstream>

#include "shell/manager/modules.h"
#include "tests/support/temp_dir.h"

namespace {

std::string bin_file(const char* name)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string folder = exe;
    return folder.substr(0, folder.find_last_of('\\') + 1) + name;
}

void copy_into(const test::temp_dir& dir, const std::string& relative, const char* module)
{
    dir.write(relative, "");
    ASSERT_TRUE(CopyFileA(bin_file(module).c_str(), (dir / relative).c_str(), FALSE)) << relative;
}

std::vector<std::string> strings_of(const base::h_strlist& list)
{
    std::vector<std::string> out;
    for (u32 i = 0; i < list.count(); ++i)
        out.emplace_back(list.get(i));
    return out;
}

TEST(Modules, CollectsListedNamesOrEveryModuleOfEachFolderThatExists)
{
    test::temp_dir dir;
    dir.write("a\\X.CODELIB", "");
    dir.write("a\\sub\\y.codelib", "");
    dir.write("a\\other.dll", "");
    dir.write("b\\b.codelib", "");
    const std::vector<std::string> folders{dir / "a\\", dir / "missing\\", dir / "b\\"};

    base::h_strlist found;
    shell::collect_module_files(folders, nullptr, &found);
    std::string lower = dir.path();
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_THAT(strings_of(found),
                ::testing::ElementsAre(lower + "a\\x.codelib", lower + "a\\sub\\y.codelib", lower + "b\\b.codelib"));

    const std::vector<std::string> names{"a.codelib", "b.codelib"};
    base::h_strlist listed;
    shell::collect_module_files(folders, &names, &listed);
    EXPECT_THAT(strings_of(listed), ::testing::ElementsAre(dir / "a\\a.codelib", dir / "a\\b.codelib",
                                                           dir / "b\\a.codelib", dir / "b\\b.codelib"));
}

TEST(Modules, LoadsEachNameOnceAndKeepsFactorylessNames)
{
    test::temp_dir dir;
    copy_into(dir, "first\\probe.codelib", "probe.codelib");
    copy_into(dir, "second\\probe.codelib", "probe.codelib");
    copy_into(dir, "second\\nofactory.codelib", "nofactory.codelib");
    copy_into(dir, "third\\nofactory.codelib", "probe.codelib"); // a real module, but its name is taken

    base::h_strlist paths;
    paths.add((dir / "missing\\gone.codelib").c_str());
    paths.add((dir / "first\\probe.codelib").c_str());
    paths.add((dir / "second\\probe.codelib").c_str());
    paths.add((dir / "second\\nofactory.codelib").c_str());
    paths.add((dir / "third\\nofactory.codelib").c_str());

    shell::module_list modules;
    modules.load_dlls(paths);
    ASSERT_EQ(modules.entries().size(), 2u);
    const shell::s_module_entry& probe = modules.entries()[0];
    EXPECT_EQ(probe.name, "probe");
    ASSERT_NE(probe.handle, nullptr);
    char loaded_from[MAX_PATH];
    GetModuleFileNameA(probe.handle, loaded_from, MAX_PATH);
    EXPECT_THAT(loaded_from, ::testing::HasSubstr("first")); // the first folder wins
    EXPECT_EQ(modules.entries()[1].name, "nofactory");
    EXPECT_EQ(modules.entries()[1].handle, nullptr);
    EXPECT_EQ(modules.entries()[1].factory, nullptr);
    EXPECT_EQ(modules.factories().size(), 1u);

    std::vector<const char*> interfaces;
    modules.list_interfaces(&interfaces);
    EXPECT_THAT(interfaces, ::testing::ElementsAre(::testing::StrEq("i_probe")));

    const std::string probe_path = dir / "first\\probe.codelib";
    modules.clear(); // frees the library, so its file can go
    EXPECT_EQ(GetModuleHandleA(probe_path.c_str()), nullptr);
    EXPECT_TRUE(DeleteFileA(probe_path.c_str()));
}

} // namespace
