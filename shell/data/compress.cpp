#include "shell/data/compress.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace shell {

namespace {

constexpr int compression_level = 6;
constexpr u32 size_word = 4;

// Deflate turns at most 1032 bytes into one (runs of a byte at the longest match and the shortest
// code), so a stream of n bytes can never produce more than this: a stored size above it is damage,
// and is refused before anything is allocated.
constexpr u64 max_inflate_ratio = 1032;

// The output's first allocation, before the stream has shown how much it really holds.
constexpr std::size_t first_output = 64 * 1024;

} // namespace

u32 compress_service::compress(std::vector<u8>* out, const void* src, u32 size)
{
    if (!src || size == 0)
        return 0;
    const u64 bound = compress_bound(size);
    if (bound > 0xFFFFFFFFu)
        return 0;
    const std::size_t start = out->size();
    out->resize(start + size_word + static_cast<std::size_t>(bound));
    std::memcpy(out->data() + start, &size, size_word);
    uLongf length = static_cast<uLongf>(bound);
    if (compress2(out->data() + start + size_word, &length, static_cast<const Bytef*>(src), size, compression_level) !=
        Z_OK) {
        out->resize(start); // nothing of a failed block stays behind
        return 0;
    }
    out->resize(start + size_word + length);
    return static_cast<u32>(length);
}

u32 compress_service::uncompress(std::vector<u8>* out, const void* src, u32 size)
{
    if (!src || size <= size_word)
        return 0;
    u32 stored = 0;
    std::memcpy(&stored, src, size_word);
    const u32 stream = size - size_word;
    if (stored == 0 || stored > u64{stream} * max_inflate_ratio)
        return 0;
    std::vector<u8> bytes;
    if (!inflate_whole(static_cast<const u8*>(src) + size_word, stream, stored, &bytes))
        return 0;
    *out = std::move(bytes);
    return stored;
}

// The output grows with what the stream really yields, up to the stored size: a damaged size word
// costs no more memory than the stream's bytes inflate to, and a size that this process cannot
// hold (2 GB and more on x86) is refused like any other damage instead of throwing.
bool compress_service::inflate_whole(const u8* stream, u32 length, u32 stored, std::vector<u8>* bytes)
{
    if (stored > bytes->max_size())
        return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(stream);
    z.avail_in = length;
    int result = Z_OK;
    try {
        while (result == Z_OK) {
            if (z.avail_out == 0) {
                const std::size_t have = bytes->size();
                if (have == stored)
                    break; // full, and the stream has not ended: more than it claims
                const std::size_t grown = std::min<std::size_t>(stored, std::max<std::size_t>(2 * have, first_output));
                bytes->resize(grown);
                z.next_out = bytes->data() + have;
                z.avail_out = static_cast<uInt>(grown - have);
            }
            result = inflate(&z, Z_NO_FLUSH);
        }
    } catch (const std::bad_alloc&) {
        result = Z_MEM_ERROR;
    }
    const uLong produced = z.total_out;
    inflateEnd(&z);
    // Only a stream that ends exactly at the stored size is whole.
    return result == Z_STREAM_END && produced == stored;
}

} // namespace shell
