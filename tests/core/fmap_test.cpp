#include "core/fmap.h"

#include <gmock/gmock.h>

#include "tests/support/temp_dir.h"

namespace {

// A file whose byte i is i mod 251, so any byte tells its own offset.
std::string patterned(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

u8 byte_at(const void* view, std::size_t i)
{
    return static_cast<const u8*>(view)[i];
}

TEST(Fmap, AlignViewToGranularityAndPages)
{
    fmap::h_fmap map;
    ASSERT_EQ(map.granularity(), 65536u);
    ASSERT_EQ(map.page_size(), 4096u);
    u64 offset = 70000, size = 100;
    EXPECT_EQ(map.align_view(&offset, &size), 4464u);
    EXPECT_EQ(offset, 65536u);
    EXPECT_EQ(size, 8192u);
    offset = 5, size = 0;
    EXPECT_EQ(map.align_view(&offset, &size), 5u);
    EXPECT_EQ(size, 0u);
}

TEST(Fmap, ViewsOfUnalignedRangesAndTheTailOfTheFile)
{
    test::temp_dir dir;
    const std::string path = dir.write("data.bin", patterned(70100));
    fmap::h_fmap map;
    ASSERT_TRUE(map.open("data", path.c_str()));
    EXPECT_EQ(map.file_size(), 70100u);

    // The page-rounded range reaches past the end of the file: still mapped, up to the end.
    const void* tail = map.map_view(70000, 100);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(byte_at(tail, 0), 70000 % 251);
    EXPECT_EQ(byte_at(tail, 99), 70099 % 251);

    const void* again = map.map_view(70000, 100);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, tail); // two mappings, two notes
    EXPECT_EQ(map.open_views(), 2u);

    const void* whole = map.map_view(0, 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(byte_at(whole, 70099), 70099 % 251);

    map.unmap_view(tail);
    map.unmap_view(again);
    map.unmap_view(whole);
    EXPECT_EQ(map.open_views(), 0u);
}

TEST(Fmap, RangesOutsideTheFileAndMissingFilesGiveNull)
{
    test::temp_dir dir;
    const std::string path = dir.write("small.bin", patterned(1000));
    fmap::h_fmap map;
    ASSERT_TRUE(map.open("small", path.c_str()));
    EXPECT_EQ(map.map_view(1000, 0), nullptr);
    EXPECT_EQ(map.map_view(999, 2), nullptr);
    EXPECT_EQ(map.map_view(~0ull, 2), nullptr); // offset + size wraps
    EXPECT_EQ(map.open_views(), 0u);

    const void* last = map.map_view(999, 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(byte_at(last, 0), 999 % 251);
    map.unmap_view(last);

    fmap::h_fmap missing;
    EXPECT_FALSE(missing.open("none", (dir / "none.bin").c_str()));
    EXPECT_EQ(missing.map_view(0, 0), nullptr);
    EXPECT_FALSE(missing.open("empty path", ""));
}

TEST(Fmap, UnmapAfterCloseDoesNothing)
{
    test::temp_dir dir;
    const std::string path = dir.write("f.bin", patterned(5000));
    fmap::h_fmap map;
    ASSERT_TRUE(map.open("f", path.c_str()));
    const void* view = map.map_view(0, 10);
    ASSERT_NE(view, nullptr);
    map.close();
    map.unmap_view(view);
    EXPECT_EQ(map.open_views(), 1u);
    UnmapViewOfFile(view); // the caller's duty once the notes are gone
}

} // namespace
