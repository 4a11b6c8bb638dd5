// The font map as the bitmap font reads it: attach, copy out the tables, then measure, draw and lay
// out a text made of the input's own bytes in every alignment, as the font's callers do.
#include <cstring>
#include <string>

#include "render/font/text_layout.h"
#include "tests/fuzz/input.h"

namespace {

// The text may hold NULs, since it is raw input. Calls given length see the bytes past a NUL,
// while those given c_str() alone stop at the first one.
void draw_and_lay_out(const font::s_font_face& face, const std::string& text)
{
    const u32 length = static_cast<u32>(text.size());
    constexpr float scale = 1.0f, spacing = 0.04f;
    font::measure_text(face, text.data(), length, scale, 1.0f, spacing);
    // none_u32 stands in for the length here, so the terminator that c_str() guarantees is the
    // only end of the text.
    font::measure_text(face, text.c_str(), none_u32, 0.5f, 0.9f, spacing);

    const font::s_text_run run{
        text.data(), length, 10.0f, 20.0f, scale, 1.0f, 1.2f, false, font::tab_width(face, spacing, scale), 0xFFFFFFFF};
    base::h_array<font::s_font_quad> quads;
    font::text_quads(face, run, &quads);
    FUZZ_EXPECT(quads.size() == std::strlen(text.c_str())); // one a byte, up to the first NUL
    font::s_font_quad backing;
    font::backing_quad(face, run, 0x80000000, &backing);

    constexpr i32 rect[4] = {10, 20, 310, 140};
    constexpr u32 palette[8] = {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0, 0, 0, 0};
    for (u32 mode = text_align::left; mode <= text_align::justified; ++mode) {
        for (bool limit : {true, false}) {
            const font::s_layout_params p{300.0f, 120.0f, scale, mode, spacing, limit};
            base::h_array<font::s_text_line> lines;
            const u32 laid_out = font::layout_lines(face, text.c_str(), p, &lines);
            FUZZ_EXPECT(laid_out <= std::strlen(text.c_str()));
            base::h_array<s_text_piece> pieces;
            font::pieces_from_lines(face, lines.data(), lines.size(), text.c_str(), rect, p, palette, &pieces);
            // Adding 1 to last lets an empty piece through: first 5 with last 4 gives 5 <= 5. The
            // second half keeps last below length, so a caller may index the text with it.
            for (const s_text_piece& piece : pieces)
                FUZZ_EXPECT(piece.first <= piece.last + 1 && piece.last + 1 <= length);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size)
{
    const fuzz::input in(data, size);
    font::fontmap_view view;
    if (!view.attach(in.data(), in.size()))
        return 0;
    // The name has to end inside the image with room to spare: in an image of 100 bytes it may
    // have at most 67 characters.
    FUZZ_EXPECT(std::strlen(view.texture_name()) < in.size() - 32);
    base::h_array<font::s_glyph> glyphs;
    base::h_array<u32> char_map;
    // The face below is built from pointers into these two arrays, so both are filled before it
    // and must neither grow nor go away while it is in use.
    view.copy_glyphs(&glyphs);
    view.copy_char_map(&char_map);
    const font::s_font_face face{glyphs.data(), glyphs.size(), char_map.data(), char_map.size()};
    draw_and_lay_out(face, std::string(reinterpret_cast<const char*>(in.data()), in.size()));
    return 0;
}
