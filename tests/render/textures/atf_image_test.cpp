// The mip-chain image: its size rules, its level table read in place, and the refusal of images
// whose levels would reach past the bytes that hold them.
#include <gtest/gtest.h>

#include <cstring>

#include "pack/image.h"
#include "render/textures/atf_image.h"

namespace {

using namespace adv_image;

std::string level_bytes_of(u32 n, char fill)
{
    return std::string(n, fill);
}

TEST(atf_image, size_rules_of_each_format)
{
    struct row {
        u32 fourcc;
        u32 w, h;
        u32 bytes, pitch;
    };
    const row rows[] = {
        {fourcc_dxt1, 2, 2, 8, 8},           {fourcc_dxt5, 1, 1, 16, 16},     {fourcc_a8, 1, 1, 1, 1},
        {fourcc_dxt1, 256, 256, 32768, 512}, {fourcc_rgb4, 256, 1, 512, 512}, {fourcc_rgb8, 256, 2, 2048, 1024},
        {fourcc_dxt5, 8, 8, 64, 32},         {fourcc_art8, 4, 4, 4, 1},       {0x12345678, 4, 4, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fourcc);
        EXPECT_EQ(level_bytes(r.fourcc, r.w, r.h), r.bytes);
        EXPECT_EQ(row_pitch(r.fourcc, r.w), r.pitch);
    }
    EXPECT_EQ(upload_format(fourcc_art8), D3DFMT_UNKNOWN);
    EXPECT_EQ(upload_format(fourcc_a8), D3DFMT_A8);
    for (u32 f : {fourcc_dxt1, fourcc_dxt5, fourcc_rgb4, fourcc_rgb8, fourcc_a8, fourcc_art8, 0x12345678u})
        EXPECT_EQ(uploadable(f), upload_format(f) != D3DFMT_UNKNOWN) << f; // the view refuses what cannot upload
    EXPECT_EQ(fourcc_a8, fourcc("A8\0\0"));
}

TEST(atf_image, level_zero_is_the_last_table_entry_whatever_the_data_order)
{
    // Stored full size first, so the table's offsets run backwards.
    const std::vector<pack::image_level> levels = {
        {4, 2, level_bytes_of(32, 'a')}, {2, 1, level_bytes_of(8, 'b')}, {1, 1, level_bytes_of(4, 'c')}};
    std::string bytes = pack::atf_image(fourcc_rgb8, levels);
    // Bytes that no reader looks at.
    std::memset(bytes.data(), 0xEE, 4);
    std::memset(bytes.data() + 8, 0xEE, 120);
    std::memset(bytes.data() + 132, 0xEE, 4);

    h_atf_image1_ptr image(bytes.data(), bytes.size());
    ASSERT_TRUE(image.is_valid());
    EXPECT_EQ(image.level_count(), 3u);
    EXPECT_EQ(image.bits_per_pixel(), 32u);
    u32 size = 0;
    const u8* level0 = image.level_data(0, &size);
    EXPECT_EQ(size, 32u);
    EXPECT_EQ(level0, reinterpret_cast<const u8*>(bytes.data()) + 8192);
    EXPECT_EQ(image.level_width(0), 4u);
    EXPECT_EQ(image.level_height(0), 2u);
    EXPECT_EQ(*image.level_data(2, &size), 'c');
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(image.level_width(2), 1u);
    EXPECT_EQ(image.level_data(3, nullptr), nullptr);
}

TEST(atf_image, refuses_images_that_reach_past_their_bytes)
{
    const std::string good =
        pack::atf_image(fourcc_dxt1, {{8, 8, level_bytes_of(32, 'x')}, {4, 4, level_bytes_of(8, 'y')}});
    ASSERT_TRUE(h_atf_image1_ptr(good.data(), good.size()).is_valid());
    EXPECT_FALSE(h_atf_image1_ptr(good.data(), good.size() - 1).is_valid());
    EXPECT_FALSE(h_atf_image1_ptr(good.data(), 8191).is_valid());
    EXPECT_FALSE(h_atf_image1_ptr(nullptr, 0).is_valid());

    auto patched = [&](u32 at, u32 value) {
        std::string bytes = good;
        std::memcpy(bytes.data() + at, &value, 4);
        return h_atf_image1_ptr(bytes.data(), bytes.size()).is_valid();
    };
    EXPECT_FALSE(patched(128, 0));          // no level
    EXPECT_FALSE(patched(128, 1008));       // a table running into the data
    EXPECT_FALSE(patched(128, 3));          // a third entry of zero size
    EXPECT_FALSE(patched(140, 0xFFFFFFFF)); // an offset past the end
    EXPECT_FALSE(patched(140, 33));         // a level that overhangs by one byte
    EXPECT_FALSE(patched(136, 0x00100010)); // 16 x 16 DXT1 needs 128 bytes
    EXPECT_FALSE(patched(4, fourcc_art8));  // no upload format
    EXPECT_FALSE(patched(4, 0));            // no format at all
    EXPECT_TRUE(patched(140, 32));          // the smallest level at the very end

    // 32768 x 32768 at 32 bits a pixel: the level and upload sizes are both 2^32 bytes, which
    // 32-bit arithmetic would wrap to 0 and so take for "fits".
    std::string huge = pack::atf_image(fourcc_rgb8, {{1, 1, level_bytes_of(4, 'r')}});
    ASSERT_TRUE(h_atf_image1_ptr(huge.data(), huge.size()).is_valid());
    const u32 wrapping_size = 0x80008000;
    std::memcpy(huge.data() + 136, &wrapping_size, 4);
    EXPECT_FALSE(h_atf_image1_ptr(huge.data(), huge.size()).is_valid());
}

TEST(atf_image, dxt_levels_narrower_than_a_block_read_whole_blocks)
{
    // A 2 x 8 DXT1 level: by the size rule 8 bytes, but the upload reads two rows of one block.
    const std::string short_level = pack::atf_image(fourcc_dxt1, {{2, 8, level_bytes_of(8, 'x')}});
    EXPECT_FALSE(h_atf_image1_ptr(short_level.data(), short_level.size()).is_valid());
    const std::string whole = pack::atf_image(fourcc_dxt1, {{2, 8, level_bytes_of(16, 'x')}});
    EXPECT_TRUE(h_atf_image1_ptr(whole.data(), whole.size()).is_valid());
}

} // namespace
