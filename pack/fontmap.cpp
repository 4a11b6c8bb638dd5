/*
 * Builds a font map in memory: font_map writes the header with its counts and offsets still zero,
 * appends name, character map and glyphs, then patches the header once the offsets are known.
 * grid_font makes a glyph list that font_map can take as it is.
 */
#include "pack/fontmap.h"

#include "pack/bytes.h"

namespace pack {

std::string font_map(const std::string& texture, const std::vector<font_glyph>& glyphs,
                     const std::vector<u32>& char_map)
{
    byte_writer out;
    out.put_bytes("QKFN", 4);
    out.put_zeros(4);
    const std::size_t counts_at = out.size();
    out.put_zeros(24);
    out.put_cstr(texture);
    out.align(4);
    // The character map starts at byte 64 or later: a name of up to 31 characters and its
    // terminator fit in bytes 32 to 63, a longer one pushes the map to the next multiple of 4.
    if (out.size() < 64)
        out.put_zeros(64 - out.size());
    const u32 map_offset = u32(out.size());
    for (u32 entry : char_map)
        out.put_u32(entry);
    const u32 glyph_offset = u32(out.size());
    for (const font_glyph& g : glyphs) {
        out.put_bytes(&g.width, 4);
        out.put_bytes(&g.height, 4);
        out.put_bytes(&g.advance, 4);
        out.put_bytes(&g.cell, 4);
        for (u16 uv : {g.left, g.top, g.right, g.bottom})
            out.put_bytes(&uv, 2);
        out.put_zeros(8);
    }
    out.patch_u32(counts_at, u32(char_map.size()));
    out.patch_u32(counts_at + 4, char_map.empty() ? 0 : map_offset);
    out.patch_u32(counts_at + 8, u32(glyphs.size()));
    out.patch_u32(counts_at + 12, glyph_offset);
    return out.take();
}

std::vector<font_glyph> grid_font(float width, float cell, float advance, float space_advance)
{
    std::vector<font_glyph> glyphs;
    for (u32 code = 0; code < 256; ++code) {
        const u32 col = code % 16, row = code / 16;
        // The step is 2047, so column 3 with width 8 and cell 16 runs from 6141 to 7164 (7164.5
        // cut).
        const u16 step = 32767 / 16;
        font_glyph g{width,
                     cell,
                     code == 0x20 ? space_advance : advance,
                     cell,
                     u16(col * step),
                     u16(row * step),
                     u16(col * step + step * width / cell),
                     u16((row + 1) * step)};
        glyphs.push_back(g);
    }
    return glyphs;
}

} // namespace pack
