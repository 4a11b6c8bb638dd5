#pragma once
// Writes mip-chain images: the FourCC at 4, the level count at 128, the level table at 136
// (smallest level first), the level data from byte 8192 on.
#include <string>
#include <vector>

#include "core/types.h"

namespace pack {

struct image_level {
    u16 width;
    u16 height;
    std::string data; // the level's bytes as the upload reads them
};

// levels[0] is the full-size image, each next one a smaller level; stored as given.
std::string atf_image(u32 fourcc, const std::vector<image_level>& levels);

// A full A8R8G8B8 chain from width x height down to 1 x 1, each level filled with one colour
// taken from colours (the last one repeating when the chain is longer).
std::vector<image_level> solid_rgb8_chain(u32 width, u32 height, const std::vector<u32>& colours);

// A 24-bit BMP file of width x height pixels of one colour (0xRRGGBB), for the file loaders.
std::string bmp_image(u32 width, u32 height, u32 rgb);

} // namespace pack
