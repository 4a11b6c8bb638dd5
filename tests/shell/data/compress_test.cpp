/*
 * Round trips through compress_service fix the layout of a block, a four-byte size of the unpacked
 * data followed by a zlib stream, and show that uncompress restores the source. The other tests
 * alter or shorten good blocks, or pass null or empty input, and expect 0 with the output vector
 * untouched. Two generators feed them the same bytes on each run, one patterned and one noisy.
 */
#include "shell/data/compress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace {

// The low byte of (i * 7) ^ (i >> 5): index 33 gives 231 ^ 1 = 230. The shift alters the pattern
// every 32 bytes.
std::vector<u8> sample_bytes(std::size_t n)
{
    std::vector<u8> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<u8>((i * 7) ^ (i >> 5));
    return bytes;
}

TEST(compress, block_is_size_word_and_zlib_stream)
{
    shell::compress_service z;
    const std::vector<u8> src = sample_bytes(4096);
    std::vector<u8> out = {0xAA, 0xBB}; // a block is appended to what out holds
    const u32 stream = z.compress(&out, src.data(), static_cast<u32>(src.size()));
    ASSERT_GT(stream, 0u);
    // The returned length covers the stream alone: 2 bytes that were there, 4 for the size word,
    // then the stream.
    ASSERT_EQ(out.size(), 2 + 4 + stream);
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(out[2] | out[3] << 8 | out[4] << 16 | out[5] << 24, 4096);
    EXPECT_EQ(out[6], 0x78); // deflate with a 32 KiB window
    EXPECT_EQ(out[7], 0x9C); // default level (6)

    std::vector<u8> back = {1, 2, 3}; // replaced, not appended to
    // Skips the two leading bytes; the length passed in must include the size word.
    EXPECT_EQ(z.uncompress(&back, out.data() + 2, 4 + stream), 4096u);
    EXPECT_EQ(back, src);
}

TEST(compress, nothing_to_pack)
{
    shell::compress_service z;
    std::vector<u8> out;
    const u8 byte = 1;
    EXPECT_EQ(z.compress(&out, nullptr, 10), 0u);
    EXPECT_EQ(z.compress(&out, &byte, 0), 0u);
    EXPECT_TRUE(out.empty());
}

// Takes bits 16 to 23 of a linear congruential generator, as its low bits repeat after short
// periods. Seed 1 steps to 0x41C67EA6, so the first byte is 0xC6.
std::vector<u8> noise_bytes(std::size_t n)
{
    std::vector<u8> noise(n);
    u32 seed = 1;
    for (u8& b : noise) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<u8>(seed >> 16);
    }
    return noise;
}

TEST(compress, bound_holds_incompressible_bytes)
{
    EXPECT_EQ(shell::compress_bound(4096), 4096u + 1 + 0 + 11);
    shell::compress_service z;
    // A stored deflate block holds at most 65,535 bytes, so noise of this length cannot fit in
    // one.
    const std::vector<u8> noise = noise_bytes(70'000);
    std::vector<u8> out;
    ASSERT_GT(z.compress(&out, noise.data(), static_cast<u32>(noise.size())), 0u);
    std::vector<u8> back;
    EXPECT_EQ(z.uncompress(&back, out.data(), static_cast<u32>(out.size())), noise.size());
    EXPECT_EQ(back, noise);
}

// Blocks that must give 0 and leave out as it was.
TEST(compress, damaged_blocks_give_zero)
{
    shell::compress_service z;
    const std::vector<u8> src = sample_bytes(1000);
    std::vector<u8> good;
    z.compress(&good, src.data(), static_cast<u32>(src.size()));

    auto with_size = [&](u32 stored) {
        std::vector<u8> b = good;
        std::memcpy(b.data(), &stored, 4);
        return b;
    };
    std::vector<u8> corrupt = good;
    corrupt[good.size() / 2] ^= 0xFF;
    // size is kept apart from block so that a case can pass fewer bytes than the vector holds.
    const struct {
        const char* what;
        std::vector<u8> block;
        u32 size;
    } cases[] = {
        {"stored size 0", with_size(0), static_cast<u32>(good.size())},
        {"size word only", good, 4},
        {"shorter than its size word", good, 3},
        {"stream cut short", good, static_cast<u32>(good.size() - 5)},
        {"stored size above the stream's", with_size(1001), static_cast<u32>(good.size())},
        {"stored size below the stream's", with_size(999), static_cast<u32>(good.size())},
        {"stored size no stream can reach", with_size(0xFFFFFFFFu), static_cast<u32>(good.size())},
        {"stream bytes changed", corrupt, static_cast<u32>(corrupt.size())},
    };
    for (const auto& c : cases) {
        std::vector<u8> out = {7};
        EXPECT_EQ(z.uncompress(&out, c.block.data(), c.size), 0u) << c.what;
        EXPECT_EQ(out, std::vector<u8>{7}) << c.what;
    }
    std::vector<u8> out;
    EXPECT_EQ(z.uncompress(&out, nullptr, 100), 0u);
}

// A stream long enough that no ratio rules out a stored size of 2 to 4 GB: the block is damage
// like any other, whether or not this process could hold that much.
TEST(compress, stored_size_of_gigabytes_gives_zero)
{
    shell::compress_service z;
    // Deflate reaches about 1032:1 at best, so 4 MiB could stand for some 4.33 billion bytes,
    // above the largest size tried, 0xFFFFFF00 or 4,294,967,040.
    const std::vector<u8> noise = noise_bytes(4u << 20);
    std::vector<u8> block;
    ASSERT_GT(z.compress(&block, noise.data(), static_cast<u32>(noise.size())), 0u);
    for (const u32 stored : {0x80000000u, 0xC0000000u, 0xFFFFFF00u}) {
        std::memcpy(block.data(), &stored, 4);
        std::vector<u8> out = {7};
        EXPECT_EQ(z.uncompress(&out, block.data(), static_cast<u32>(block.size())), 0u) << stored;
        EXPECT_EQ(out, std::vector<u8>{7}) << stored;
    }
}

} // namespace
