/*
 * Packs a small font map whose character map is the identity, and runs arbitrary bytes through the
 * checked view and the layout code. Attaching decides everything: refused bytes end the reader at
 * once, while accepted ones have their tables copied out and used for measuring and layout.
 */
#include "tests/render/font/fontmap_fixture.h"

#include <cstring>

#include "pack/fontmap.h"
#include "render/font/fontmap_view.h"
#include "render/font/text_layout.h"

namespace test {

namespace {
volatile u8 sink;
}

std::string fontmap_fixture()
{
    auto glyphs = pack::grid_font(8, 16, 8, 4);
    glyphs.resize(128);
    std::vector<u32> map(128);
    for (u32 i = 0; i < 128; ++i)
        map[i] = i;
    return pack::font_map("font_tex", glyphs, map);
}

void read_all_fontmap(const void* data, u32 size)
{
    font::fontmap_view view;
    if (!view.attach(data, size))
        return;
    sink = sink ^ u8(std::strlen(view.texture_name()));
    base::h_array<font::s_glyph> glyphs;
    base::h_array<u32> map;
    view.copy_glyphs(&glyphs);
    view.copy_char_map(&map);
    const font::s_font_face face{glyphs.data(), glyphs.size(), map.data(), map.size()};
    char text[256];
    // Zero would end the text, so codes run 1 to 255.
    for (u32 i = 0; i < 255; ++i)
        text[i] = char(i + 1);
    text[255] = 0;
    font::measure_text(face, text, none_u32, 1.0f, 1.0f, 0.1f);
    base::h_array<font::s_text_line> lines;
    font::layout_lines(face, text, {64, 64, 1.0f, text_align::justified, 0.1f, false}, &lines);
}

} // namespace test
