#pragma once
// The sample's bitmap font, drawn here with GDI from a face that Windows (or Wine) provides:
// the 224 byte codes from 32 up, read in the Windows-1251 code page, white on a clear ground, on
// a 16 x 16 grid of cells. The description is a few lines "KEY VALUE": face NAME, height PIXELS
// (the cell), texture NAME.
#include <string>

namespace sample_pack {

struct s_font_files {
    std::string texture_name;
    std::string texture; // a mip-chain image
    std::string map;     // the font map
};

bool compile_font(const std::string& text, s_font_files* out, std::string* error);

} // namespace sample_pack
