#include "shell/data/compress.h"

#include <zlib.h>

#include <cstring>

namespace shell {

namespace {

constexpr int compression_level = 6;
constexpr u32 size_word = 4;

// Deflate turns at most 1032 bytes into one (runs of a byte at the longest match and the shortest
// code), so a stream of n bytes can never produce more than this: a stored size above it is damage,
// and is refused before anything is allocated.
constexpr u64 max_inflate_ratio = 1032;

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

    std::vector<u8> bytes(stored);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return 0;
    z.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(src) + size_word);
    z.avail_in = stream;
    z.next_out = bytes.data();
    z.avail_out = stored;
    const int result = inflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    inflateEnd(&z);
    // Only a stream that ends exactly at the stored size is whole.
    if (result != Z_STREAM_END || produced != stored)
        return 0;
    *out = std::move(bytes);
    return stored;
}

} // namespace shell
