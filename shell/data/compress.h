#pragma once
// The shell's block compression on zlib.
#include "api/shell/compress.h"

namespace shell {

class compress_service final : public h_compress {
public:
    u32 compress(std::vector<u8>* out, const void* src, u32 size) override;
    u32 uncompress(std::vector<u8>* out, const void* src, u32 size) override;

private:
    // Inflates the zlib stream of length bytes into bytes; true when it ends at exactly stored bytes.
    static bool inflate_whole(const u8* stream, u32 length, u32 stored, std::vector<u8>* bytes);
};

// The stream space reserved for size bytes: size + size/4096 + size/16384 + 11.
inline u64 compress_bound(u32 size)
{
    return u64{size} + (size >> 12) + (size >> 14) + 11;
}

} // namespace shell
