// Font maps read through their checked view, and the text functions over one font: measuring,
// quads, tabs, word wrap, colour codes and alignment, all without a device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "pack/fontmap.h"
#include "render/font/fontmap_view.h"
#include "render/font/text_layout.h"

namespace {

using namespace font;

// Glyphs 8 wide and 16 high advancing 8, the space 4; "0" is 8 wide, so spacing 0.1 gives tabs of 80.
class text_layout : public ::testing::Test {
protected:
    void SetUp() override { load(pack::font_map("fonttex", pack::grid_font(8, 16, 8, 4), {})); }

    // The bytes move into a member before the view attaches, so they live as long as the view
    // does. A failed ASSERT_TRUE returns from this function only, which leaves face as it was.
    void load(const std::string& bytes)
    {
        image = bytes;
        ASSERT_TRUE(view.attach(image.data(), image.size()));
        view.copy_glyphs(&glyphs);
        view.copy_char_map(&map);
        face = {glyphs.data(), glyphs.size(), map.data(), map.size()};
    }

    // One factor serves both characters and spaces. The top is fixed at y = 5, so a glyph 16 high
    // ends at 21.
    s_text_run run(const char* text, float x, bool fixed = false, float factor = 1.0f) const
    {
        return {text, none_u32, x, 5, 1.0f, factor, factor, fixed, tab_width(face, 0.1f, 1.0f), 0xFF102030};
    }

    // The trailing true makes the height h a limit: lines that would end below it are dropped.
    // laid_out receives how many characters of the text were consumed, line feeds included.
    std::vector<s_text_line> lines_of(const char* text, float w, float h, u32 mode, u32* laid_out = nullptr) const
    {
        base::h_array<s_text_line> lines;
        const u32 n = layout_lines(face, text, {w, h, 1.0f, mode, 0.1f, true}, &lines);
        if (laid_out)
            *laid_out = n;
        return {lines.begin(), lines.end()};
    }

    std::string image;
    fontmap_view view;
    base::h_array<s_glyph> glyphs;
    base::h_array<u32> map;
    // Holds bare pointers into glyphs and map, so it has to be filled again whenever either array
    // is copied anew, as load does.
    s_font_face face;
};

// The u32 at byte 20 of the image is where the glyph table starts; memcpy reads it without asking
// for alignment.
u32 view_glyph_offset(const std::string& image)
{
    u32 offset;
    std::memcpy(&offset, image.data() + 20, 4);
    return offset;
}

TEST_F(text_layout, font_map_view_refuses_damaged_maps)
{
    EXPECT_STREQ(view.texture_name(), "fonttex");
    EXPECT_EQ(view.glyph_count(), 256u);
    EXPECT_EQ(map.size(), 256u);
    // load got an empty map, which packs as the identity over all 256 codes.
    EXPECT_EQ(map[200], 200u);

    fontmap_view v;
    // The texture name fills bytes 32 to 63, so 63 bytes cut off its last one.
    EXPECT_FALSE(v.attach(image.data(), 63));
    // Overwrites one u32 in a copy, so each damage is tried alone and image stays whole for the
    // next.
    auto patched = [&](u32 at, u32 value) {
        std::string bytes = image;
        std::memcpy(bytes.data() + at, &value, 4);
        return fontmap_view{}.attach(bytes.data(), bytes.size());
    };
    EXPECT_FALSE(patched(0, 0x514B464E));  // "NFKQ"
    EXPECT_FALSE(patched(16, 0));          // no glyphs
    EXPECT_FALSE(patched(16, 257));        // one glyph too many for the bytes
    EXPECT_FALSE(patched(20, 0xFFFFFFF0)); // table offset past the end
    // 0x40000001 entries of 4 bytes make 0x100000004 bytes, which 32 bits would hold as 4; a size
    // check done in 32 bits would let it pass.
    EXPECT_FALSE(patched(8, 0x40000001));  // a map whose byte size wraps 32 bits
    const u32 glyphs_at = view_glyph_offset(image);
    // Glyph records are 32 bytes long, with the width at byte 0 and the advance at byte 8, so this
    // hits the advance of glyph 65.
    EXPECT_FALSE(patched(glyphs_at + 32 * 65 + 8, 0x7FC00000)); // a NaN advance
    EXPECT_FALSE(patched(glyphs_at + 32 * 7, 0x7F800000));      // an infinite width
    std::string unterminated = image.substr(0, 64);
    std::memset(unterminated.data() + 32, 'x', 32);
    std::memset(unterminated.data() + 16, 0, 4);
    EXPECT_FALSE(v.attach(unterminated.data(), unterminated.size()));
}

TEST_F(text_layout, measures_advances_cells_and_tab_stops)
{
    EXPECT_EQ(measure_text(face, "ab", none_u32, 1.0f, 1.0f, 0.1f).width, 16);
    EXPECT_EQ(measure_text(face, "ab", none_u32, 1.0f, 1.0f, 0.1f).height, 16);
    // The pen is at 8 after "a", the tab takes it to the stop at 80, and "b" ends at 88.
    EXPECT_EQ(measure_text(face, "a\tb", none_u32, 1.0f, 1.0f, 0.1f).width, 88);
    EXPECT_EQ(measure_text(face, "a b", 2, 1.5f, 1.0f, 0.1f).width, 18); // 12 + 6
    // An empty text has no height at all, not that of one line.
    EXPECT_EQ(measure_text(face, "", none_u32, 1.0f, 1.0f, 0.1f).height, 0);
    EXPECT_EQ(tab_width(face, 0.1f, 1.0f), 80.0f);
}

TEST_F(text_layout, a_tab_is_its_byte_code_whatever_glyph_the_map_gives)
{
    // Beside the identity map, one in which 'A' takes glyph 9 and the tab has no glyph at all.
    std::vector<u32> odd(128);
    for (u32 i = 0; i < 128; ++i)
        odd[i] = i;
    // 9 is also the tab's byte code, so code that looked for tabs by glyph index would take this
    // 'A' for one.
    odd['A'] = 9;
    odd['\t'] = 5000;
    for (const bool identity : {true, false}) {
        SCOPED_TRACE(identity ? "identity map" : "a tab without a glyph");
        load(pack::font_map("fonttex", pack::grid_font(8, 16, 8, 4), identity ? std::vector<u32>{} : odd));
        const char text[] = "A\tA";
        EXPECT_EQ(measure_text(face, text, none_u32, 1.0f, 1.0f, 0.1f).width, 88);
        base::h_array<s_font_quad> quads;
        text_quads(face, run(text, 0), &quads);
        // The tab keeps its place in the quads even when it has no glyph, so quad 2 is the second
        // 'A' under both maps.
        ASSERT_EQ(quads.size(), 3u);
        EXPECT_EQ(quads[2].v[0].x, 80.0f) << "the pen at the tab stop";
        const auto lines = lines_of(text, 200, 100, text_align::left);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].width, 88.0f);
    }
}

TEST_F(text_layout, quads_follow_the_pen)
{
    base::h_array<s_font_quad> quads;
    // The literal is split because a hex escape takes every hex digit after it: "\x01c" would be
    // the single code 0x1C.
    text_quads(face,
               run("a\tb\x01"
                   "c",
                   10),
               &quads);
    ASSERT_EQ(quads.size(), 5u);
    EXPECT_EQ(quads[0].v[0].x, 10.0f);
    EXPECT_EQ(quads[0].v[3].x, 18.0f);
    EXPECT_EQ(quads[0].v[3].y, 21.0f);
    EXPECT_EQ(quads[0].v[0].colour, 0xFF102030u);
    EXPECT_EQ(quads[1].v[0].x, 18.0f); // the tab's own glyph
    // Stops lie at 10 + 80, 10 + 160 and so on; counted from the screen's edge the next one would
    // be 80.
    EXPECT_EQ(quads[2].v[0].x, 90.0f); // next stop counted from x
    EXPECT_EQ(quads[3].v[0].x, 0.0f);  // a control code: empty, no pen movement
    EXPECT_EQ(quads[3].v[3].y, 0.0f);
    EXPECT_EQ(quads[4].v[0].x, 98.0f);
    const u16 a_left = glyphs['a'].left, a_bottom = glyphs['a'].bottom;
    // The cast drops any fraction, so only the whole texel is compared. Vertex 2 is the lower left
    // corner and vertex 3 the lower right.
    EXPECT_EQ(u16(quads[0].v[2].u), a_left);
    EXPECT_EQ(u16(quads[0].v[2].v), a_bottom);

    quads.clear();
    text_quads(face, run("a\tb", 10, true), &quads);
    // "a" ends at 18 and the tab adds its full 80, where a stop would have given 90.
    EXPECT_EQ(quads[2].v[0].x, 98.0f); // fixed: by one tab width

    quads.clear();
    text_quads(face, run("ab", 0, false, 0.5f), &quads); // narrowed below 0.95
    EXPECT_EQ(quads[0].v[1].x, 4.0f);
    EXPECT_EQ(quads[1].v[0].x, 4.0f);
    quads.clear();
    // Only the pen feels a factor above 1: it steps 8 x 2 = 16 while the glyph stays 8 wide, which
    // leaves a gap.
    text_quads(face, run("ab", 0, false, 2.0f), &quads); // stretched: wider steps, same glyphs
    EXPECT_EQ(quads[0].v[1].x, 8.0f);
    EXPECT_EQ(quads[1].v[0].x, 16.0f);
}

TEST_F(text_layout, backing_rectangle_spans_the_drawn_quads)
{
    s_font_quad q;
    // The control code's empty quad lies at 0, 0. Were it counted, the rectangle would start there
    // and not at 10, 5.
    ASSERT_TRUE(backing_quad(face,
                             run("\x02"
                                 "ab",
                                 10),
                             0x80000000, &q));
    EXPECT_EQ(q.v[0].x, 10.0f);
    EXPECT_EQ(q.v[0].y, 5.0f);
    EXPECT_EQ(q.v[3].x, 26.0f);
    EXPECT_EQ(q.v[3].y, 21.0f);
    EXPECT_EQ(q.v[3].backing, 1.0f);
    // With nothing but a control code there is no drawn quad to span, so the result is false.
    EXPECT_FALSE(backing_quad(face, run("\x02", 10), 0x80000000, &q));
}

TEST_F(text_layout, unsafe_fonts_and_settings_stay_finite)
{
    // A map of 100 codes whose entry for 'a' points past the glyphs; a "0" glyph of no width.
    std::vector<u32> short_map(100);
    for (u32 i = 0; i < 100; ++i)
        short_map[i] = i;
    // 'a' is code 97, inside the map of 100, but its entry points past the 256 glyphs. Code 200
    // fails earlier, at the map's own end. Both lookups must give null.
    short_map['a'] = 5000;
    auto grid = pack::grid_font(8, 16, 8, 4);
    // The tab width is derived from the "0" glyph, so an advance of 0 there makes every tab 0
    // wide.
    grid['0'].advance = 0;
    load(pack::font_map("t", grid, short_map));
    EXPECT_EQ(glyph_of(face, 200), nullptr);
    EXPECT_EQ(glyph_of(face, 'a'), nullptr);
    EXPECT_EQ(tab_width(face, 0.1f, 1.0f), 0.0f);
    EXPECT_EQ(tab_width(face, NAN, 1.0f), 0.0f);

    const char text[] = "b\t\xC8"
                        "a\tb";
    base::h_array<s_font_quad> quads;
    text_quads(face, run(text, 0), &quads);
    // Each of the 6 bytes gets a quad, drawn or not. Only the two "b" move the pen, so the last
    // one starts at 8 and the text measures 16.
    ASSERT_EQ(quads.size(), 6u);
    for (const s_font_quad& q : quads)
        for (const s_font_vertex& v : q.v)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    EXPECT_EQ(quads[5].v[0].x, 8.0f); // tabs of no width leave the pen; unknown codes draw nothing
    EXPECT_EQ(measure_text(face, text, none_u32, 1.0f, 1.0f, 0.1f).width, 16);
    u32 laid_out = 0;
    // A width of 4 is less than one glyph; the layout must still move on through the text to its
    // end.
    lines_of(text, 4, 100, text_align::justified, &laid_out);
    EXPECT_EQ(laid_out, u32(std::strlen(text)));
}

TEST_F(text_layout, glyphs_too_wide_for_a_pixel_count_measure_and_place_at_the_limit)
{
    auto grid = pack::grid_font(8, 16, 8, 4);
    // 1e30 is far outside i32, and converting such a float to an integer is undefined in C++, so
    // the results have to be clamped first.
    grid['w'].advance = 1e30f;
    grid['w'].cell = 1e30f;
    load(pack::font_map("t", grid, {}));
    const s_text_size size = measure_text(face, "ww", none_u32, 1.0f, 1.0f, 0.1f);
    EXPECT_EQ(size.width, 2147483647);
    EXPECT_EQ(size.height, 2147483647);

    const i32 rect[4] = {10, 20, 310, 220};
    const u32 palette[8] = {0xFFFFFFFF};
    // With false at the end the height of 200 cuts nothing, so "ab" keeps its place below the tall
    // line.
    const s_layout_params p{300, 200, 1.0f, text_align::centre, 0.1f, false};
    base::h_array<s_text_line> lines;
    layout_lines(face, "w\nab", p, &lines);
    base::h_array<s_text_piece> pieces;
    pieces_from_lines(face, lines.data(), lines.size(), "w\nab", rect, p, palette, &pieces);
    ASSERT_EQ(pieces.size(), 2u);
    // Centring gives (300 - 1e30) / 2, which clamps to the lowest i32 before the rectangle's left
    // edge of 10 is added.
    EXPECT_EQ(pieces[0].x, -2147483647 - 1 + 10); // far off to the left, not wrapped round
    EXPECT_EQ(pieces[1].y, 2147483647);           // below the tall line, however far
}

TEST_F(text_layout, wraps_words_at_the_last_break_point)
{
    // "aaa bbb" takes 24 + 4 + 24 = 52, and the next space and "c" would reach 64, past 60. The
    // line breaks at the space at index 7, which belongs to neither line; end is the index of the
    // last character, not one past it.
    const auto lines = lines_of("aaa bbb ccc", 60, 100, text_align::left);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].start, 0u);
    EXPECT_EQ(lines[0].end, 6u);
    EXPECT_EQ(lines[0].width, 28.0f + 24.0f);
    EXPECT_EQ(lines[0].spaces, 1u);
    EXPECT_FALSE(lines[0].hard);
    EXPECT_EQ(lines[1].start, 8u);
    EXPECT_EQ(lines[1].end, 10u);
    EXPECT_EQ(lines[1].top, 16.0f);
    EXPECT_TRUE(lines[1].hard);

    // A word of 128 in a width of 20 has no break point, so it stays whole and overflows.
    const auto one_word = lines_of("aaaaaaaaaaaaaaaa", 20, 100, text_align::left);
    ASSERT_EQ(one_word.size(), 1u);
    EXPECT_EQ(one_word[0].end, 15u);
}

TEST_F(text_layout, line_feeds_colours_and_the_height_limit)
{
    const auto lines = lines_of("ab\n\n\x03"
                                "cd\nef",
                                200, 100, text_align::left);
    ASSERT_EQ(lines.size(), 3u); // the empty line stores nothing but takes its height
    EXPECT_EQ(lines[1].top, 32.0f);
    // Colour code 3 selects palette entry 2, and the line feed after "cd" returns to entry 0.
    EXPECT_EQ(lines[1].colour_index, 2u);
    EXPECT_EQ(lines[2].colour_index, 0u);

    const u32 palette[8] = {0x80FFFFFF, 1, 0x00123456, 3, 4, 5, 6, 7};
    const i32 rect[4] = {10, 20, 210, 120};
    base::h_array<s_text_piece> pieces;
    pieces_from_lines(face, lines.data(), 3, "", rect, {200, 100, 1.0f, 0, 0.1f, true}, palette, &pieces);
    ASSERT_EQ(pieces.size(), 3u);
    // Entry 2 has alpha 0; the 0x80 comes from entry 0, which lends its alpha to the coloured
    // line.
    EXPECT_EQ(pieces[1].colour, 0x80123456u);
    EXPECT_EQ(pieces[1].y, 52);
    EXPECT_EQ(pieces[2].colour, 0x80FFFFFFu);

    u32 laid_out = 0;
    const auto cut = lines_of("ab\ncd\nef", 200, 40, text_align::left, &laid_out);
    // The 6 are "ab" and "cd" with their two line feeds.
    EXPECT_EQ(laid_out, 6u); // "ef" would end at 48
    EXPECT_EQ(cut.size(), 2u);
}

TEST_F(text_layout, alignment_modes_place_and_stretch_pieces)
{
    const u32 palette[8] = {0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0};
    const i32 rect[4] = {0, 0, 100, 100};
    auto pieces_of = [&](const char* text, u32 mode) {
        base::h_array<s_text_line> lines;
        const s_layout_params p{100, 100, 1.0f, mode, 0.1f, false};
        layout_lines(face, text, p, &lines);
        base::h_array<s_text_piece> pieces;
        pieces_from_lines(face, lines.data(), lines.size(), text, rect, p, palette, &pieces);
        return std::vector<s_text_piece>(pieces.begin(), pieces.end());
    };
    // Four glyphs are 32 wide: (100 - 32) / 2 = 34 when centred, 100 - 32 = 68 when set right.
    EXPECT_EQ(pieces_of("abcd", text_align::centre)[0].x, 34);
    EXPECT_TRUE(pieces_of("abcd", text_align::centre)[0].fixed_tabs);
    EXPECT_EQ(pieces_of("abcd", text_align::right)[0].x, 68);

    // Soft line "aaaa aaaa aa" (88 wide, two spaces) stretched over 100: 12 more over 2 x 4.
    const auto justified = pieces_of("aaaa aaaa aa aaaa", text_align::justified);
    ASSERT_EQ(justified.size(), 2u);
    // The 12 spare pixels over 8 pixels of spaces add 1.5 to the normal factor of 1; the letters
    // are not stretched.
    EXPECT_FLOAT_EQ(justified[0].space_factor, 2.5f);
    EXPECT_FLOAT_EQ(justified[0].char_factor, 1.0f);
    EXPECT_FLOAT_EQ(justified[1].char_factor, 1.0f); // the last line keeps its size

    // A tab splits a justified line into the part up to it and the part after it.
    const auto tabbed = pieces_of("ab\tcd", text_align::justified);
    ASSERT_EQ(tabbed.size(), 2u);
    // last is inclusive, so the tab at index 2 ends the first piece, and the second starts at the
    // stop at 80.
    EXPECT_EQ(tabbed[0].last, 2u);
    EXPECT_EQ(tabbed[1].first, 3u);
    EXPECT_EQ(tabbed[1].x, 80);
}

} // namespace
