/*
 * Assembles image files in memory as byte strings. solid_rgb8_chain yields its levels full size
 * first, the order atf_image expects. atf_image does not compare the level bytes with the sizes or
 * the fourcc, so the caller must make them agree. bmp_image stands apart and writes its own
 * format.
 */
#include "pack/image.h"

#include "pack/bytes.h"

namespace pack {

std::string atf_image(u32 fourcc, const std::vector<image_level>& levels)
{
    byte_writer header;
    header.put_zeros(4);
    header.put_u32(fourcc);
    header.put_zeros(120);
    header.put_u32(u32(levels.size()));
    header.put_zeros(4);
    // The table runs smallest first; the data keeps the order given, full size first.
    std::vector<u32> offsets;
    u32 offset = 0;
    for (const image_level& level : levels) {
        // Offsets count from the start of the level data at byte 8192, not from the start of the
        // file.
        offsets.push_back(offset);
        offset += u32(level.data.size());
    }
    for (std::size_t k = levels.size(); k-- > 0;) {
        header.put_bytes(&levels[k].width, 2);
        header.put_bytes(&levels[k].height, 2);
        header.put_u32(offsets[k]);
    }
    // The fixed part takes 136 bytes and each level 8, so at most 1007 levels fit; the unsigned
    // difference relies on that.
    header.put_zeros(8192 - header.size());
    for (const image_level& level : levels)
        header.put_bytes(level.data.data(), level.data.size());
    return header.take();
}

std::vector<image_level> solid_rgb8_chain(u32 width, u32 height, const std::vector<u32>& colours)
{
    std::vector<image_level> levels;
    for (u32 w = width, h = height, i = 0;; ++i) {
        const u32 colour = colours.empty() ? 0 : colours[i < colours.size() ? i : colours.size() - 1];
        image_level level{u16(w), u16(h), {}};
        for (u32 p = 0; p < w * h; ++p)
            level.data.append(reinterpret_cast<const char*>(&colour), 4);
        levels.push_back(std::move(level));
        if (w == 1 && h == 1)
            break;
        // Each side halves on its own and stays at 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return levels;
}

std::string bmp_image(u32 width, u32 height, u32 rgb)
{
    // Width 5 gives 15 pixel bytes in a row of 16, so one byte of padding.
    const u32 row = (3 * width + 3) / 4 * 4; // rows are padded to whole words
    byte_writer out;
    out.put_bytes("BM", 2);
    out.put_u32(54 + row * height);
    out.put_u32(0);
    out.put_u32(54); // pixel data offset
    out.put_u32(40); // BITMAPINFOHEADER
    out.put_u32(width);
    out.put_u32(height);
    out.put_bytes("\x01\x00\x18\x00", 4); // one plane, 24 bits
    out.put_zeros(24);
    for (u32 y = 0; y < height; ++y) {
        for (u32 x = 0; x < width; ++x)
            out.put_bytes(&rgb, 3); // blue, green, red in memory order
        out.put_zeros(row - 3 * width);
    }
    return out.take();
}

} // namespace pack
