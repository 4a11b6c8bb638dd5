// Seeds of the font map: grid fonts as the sample's and the tests' fonts are laid out, with and
// without a stored character map.
#include "pack/fontmap.h"
#include "tests/fuzz/seeds.h"

int main(int argc, char** argv)
{
    const fuzz::s_seed_args args = fuzz::seed_args(argc, argv);
    fuzz::write_seed(args, "identity", pack::font_map("font_tex", pack::grid_font(12.0f, 16.0f, 13.0f, 6.0f), {}));
    std::vector<u32> shifted(224);
    for (u32 i = 0; i < shifted.size(); ++i)
        shifted[i] = i + 32;
    fuzz::write_seed(args, "mapped", pack::font_map("fonts\\small", pack::grid_font(7.0f, 9.0f, 8.0f, 4.0f), shifted));
    std::vector<pack::font_glyph> few = pack::grid_font(10.0f, 12.0f, 11.0f, 5.0f);
    few.resize(40);
    fuzz::write_seed(args, "few_glyphs", pack::font_map("t", few, std::vector<u32>(256, 39)));
    return 0;
}
