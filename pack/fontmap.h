#pragma once
// Writes font maps ("QKFN"): a 32-byte header, the texture name from byte 32, then the character
// map (u32 glyph index per byte code) and the glyph table (32 bytes a glyph).
#include <string>
#include <vector>

#include "core/types.h"

namespace pack {

struct font_glyph {
    float width;                  // of the quad, pixels at scale 1
    float height;                 // of the quad
    float advance;                // pen movement
    float cell;                   // line height
    u16 left, top, right, bottom; // texture coordinates, 32767 = 1.0
};

// An empty char_map stores none: the reader takes the identity over the glyphs.
std::string font_map(const std::string& texture, const std::vector<font_glyph>& glyphs,
                     const std::vector<u32>& char_map);

// A font of 256 glyphs laid out on a 16 x 16 grid of cells of cell x cell pixels: every glyph
// width x cell large with that advance, except the space (advance space_advance).
std::vector<font_glyph> grid_font(float width, float cell, float advance, float space_advance);

} // namespace pack
