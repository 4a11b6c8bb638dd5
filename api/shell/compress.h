#pragma once
// h_compress: packs and unpacks memory blocks, lent by i_objman::get_compress. A block is the u32
// uncompressed size (little-endian) followed by a zlib stream (RFC 1950) of the bytes, level 6.
#include <vector>

#include "core/types.h"

class h_compress {
public:
    // Appends one block to out. Returns the length of the stream (without the size word), or 0 when
    // src is null, size is 0 or compression fails.
    virtual u32 compress(std::vector<u8>* out, const void* src, u32 size) = 0;
    // Replaces out with the bytes of the block of size bytes at src. Returns the stored size, or 0
    // (out untouched) when the block is empty, short, damaged, or yields another length than stored.
    virtual u32 uncompress(std::vector<u8>* out, const void* src, u32 size) = 0;

protected:
    ~h_compress() = default;
};
