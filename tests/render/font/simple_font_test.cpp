// The bitmap font on a real device: font maps found and skipped, text drawn in its colour with a
// shadow and a backing rectangle, chunked drawing, layout in a rectangle, and the buffer made
// again after a reset.
#include <gtest/gtest.h>

#include <string>

#include "tests/render/font/font_rig.h"

namespace {

using test::font_rig;

// The glyph grid's texture is white, so a glyph is a solid rectangle of its text colour.
TEST(simple_font, loads_maps_and_draws_text_in_its_colour)
{
    font_rig f;
    ASSERT_EQ(f.font->font_count(), 2u); // the broken map is skipped; ids follow the files' order
    EXPECT_EQ(f.font->get_font_id("big"), 0u);
    EXPECT_EQ(f.font->get_font_id("subs"), 1u);
    EXPECT_EQ(f.font->get_font_id("none"), 0u);
    EXPECT_EQ(f.font->get_font_id(""), 0u);

    f.font->select_font_by_name("subs");
    f.font->set_color(0xFFFF0000, 0);
    f.font->draw_text(20, 30, "AB", 1.0f, false, 1.0f, false);
    f.font->set_under_color(0xFF00FF00);
    f.font->draw_text(100, 100, "C", 0.0f, true, 1.0f, true); // scale 0 counts as 1
    const test::picture p = f.rig->held_frame();
    test::save_back_buffer(f.rig->device(), "font_text.png");
    EXPECT_EQ(p.rgb(21, 31), 0xFF0000u);
    EXPECT_EQ(p.rgb(35, 45), 0xFF0000u);   // the second glyph, 8 further
    EXPECT_EQ(p.rgb(37, 31), 0x000040u);   // past it: the clear colour
    EXPECT_EQ(p.rgb(104, 104), 0xFF0000u); // the text over its shadow and backing
    // The shadow at +2, +2 shows beside the glyph: half black over the clear colour.
    EXPECT_TRUE(test::near_colour(p.rgb(109, 117), 0x000020, 2)) << std::hex << p.rgb(109, 117);
    EXPECT_EQ(p.rgb(111, 119), 0x000040u);
    EXPECT_EQ(f.font->command_count(), 0u); // the frame's "render" flushed them
}

TEST(simple_font, long_texts_draw_in_chunks_and_survive_a_reset)
{
    font_rig f;
    std::string long_text(300, 'x');
    f.font->select_font_by_name("subs");
    f.font->set_color(0xFF00FFFF, 0);
    f.font->draw_text(0, 0, long_text.c_str(), 0.5f, false, 1.0f, true);
    f.font->flush();
    EXPECT_EQ(f.font->last_draw_calls(), 2u); // 256 quads, then 44

    f.rig->render->force_reset();
    f.font->draw_text(50, 50, "W", 2.0f, false, 1.0f, false);
    const test::picture p = f.rig->held_frame();
    EXPECT_EQ(p.rgb(60, 70), 0x00FFFFu);
}

TEST(simple_font, lays_text_out_in_a_rectangle)
{
    font_rig f;
    f.font->select_font_by_name("subs");
    const u32 palette[3] = {0xFFFFFFFF, 0xFF00FF00, 0xFFFF0000};
    f.font->set_palette(palette, 0, 3);
    const i32 rect[4] = {10, 10, 70, 200};
    EXPECT_EQ(f.font->draw_text_in_rect(rect,
                                        "aaa bbb\x03"
                                        "ccc",
                                        1.0f, text_align::left, false, false),
              11u);
    base::h_array<s_text_piece> pieces;
    f.font->measure_text_in_rect(&pieces, rect, "aaa bbb ccc", 1.0f, text_align::right);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].x, 70 - 52);
    const test::picture p = f.rig->held_frame();
    EXPECT_EQ(p.rgb(12, 12), 0xFFFFFFu);
    EXPECT_EQ(p.rgb(12, 28), 0xFF0000u); // the second line, coloured by its code 3

    const i32 low[4] = {0, 0, 100, 20};
    EXPECT_EQ(f.font->draw_text_in_rect(low, "one\ntwo", 1.0f, text_align::centre, false, true), 4u);
    f.font->flush();
}

TEST(simple_font, no_font_and_bad_ids_do_nothing_harmful)
{
    font_rig f(false);
    EXPECT_EQ(f.font->font_count(), 0u);
    i32 rect[4] = {1, 1, 1, 1};
    EXPECT_EQ(f.font->measure_text(rect, "abc", 1.0f, 1.0f, 0xFFFFFFFF), 0);
    f.font->select_font(5);
    f.font->set_color(0xFFFFFFFF, 9);
    EXPECT_EQ(f.font->get_palette_color(9), 0u);
    f.font->draw_text(0, 0, "abc", 1.0f, true, 1.0f, true);
    const i32 r[4] = {0, 0, 100, 100};
    EXPECT_EQ(f.font->draw_text_in_rect(r, "abc", 1.0f, 0, false, false), 0u);
    const test::picture p = f.rig->held_frame();
    EXPECT_EQ(p.rgb(2, 2), 0x000040u);
}

} // namespace
