#include "core/dirs.h"

#include <windows.h>

#include <gmock/gmock.h>

#include "core/text.h"
#include "tests/support/temp_dir.h"

namespace {

bool is_folder(const std::string& path)
{
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> strings(const base::h_strlist& pool, const std::string& strip = "")
{
    std::vector<std::string> out;
    for (u32 i = 0; i < pool.count(); ++i) {
        std::string s = pool.get(i);
        if (!strip.empty() && s.compare(0, strip.size(), strip) == 0)
            s = s.substr(strip.size());
        out.push_back(s);
    }
    return out;
}

TEST(Dirs, CreateOnlyFolderPartAndRemoveChainStopsAtNonEmpty)
{
    test::temp_dir dir;
    base::create_dirs((dir / "a\\b\\f.txt").c_str());
    EXPECT_TRUE(is_folder(dir / "a\\b"));
    EXPECT_FALSE(is_folder(dir / "a\\b\\f.txt"));
    base::create_dirs((dir / "c\\d").c_str());
    EXPECT_TRUE(is_folder(dir / "c"));
    EXPECT_FALSE(is_folder(dir / "c\\d"));

    dir.write("a\\keep.txt", "x");
    base::remove_dir_chain((dir / "a\\b\\").c_str());
    EXPECT_FALSE(is_folder(dir / "a\\b"));
    EXPECT_TRUE(is_folder(dir / "a"));
}

TEST(Dirs, TestPathRw)
{
    test::temp_dir dir;
    EXPECT_TRUE(base::test_path_rw(dir.path().c_str()));
    EXPECT_TRUE(base::test_path_rw((dir / "").substr(0, dir.path().size() - 1).c_str()));
    EXPECT_FALSE(base::test_path_rw((dir / "missing").c_str()));
    EXPECT_EQ(GetFileAttributesA((dir / "___test_path_rw___.test_path_rw").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Dirs, FindFilesIsPreOrderAndLowerCased)
{
    test::temp_dir dir;
    dir.write("a\\X.TXT", "1");
    dir.write("a\\skip.dat", "2");
    dir.write("a\\b\\y.txt", "3");
    base::h_strlist found;
    found.add("earlier");
    EXPECT_EQ(base::find_files((dir / "a").c_str(), "*.txt", &found), 3u);
    std::string root = dir.path();
    base::to_lower(root.data());
    EXPECT_THAT(strings(found, root), testing::ElementsAre("earlier", "a\\x.txt", "a\\b\\y.txt"));

    base::h_strlist dirs;
    base::collect_dirs(&dirs, (dir / "a").c_str(), "*.*");
    EXPECT_THAT(strings(dirs, dir.path()), testing::ElementsAre("a\\", "a\\b\\"));

    base::h_strlist none;
    EXPECT_EQ(base::find_files((dir / "missing").c_str(), "*.txt", &none), 0u);
}

} // namespace
