// Crew reports of the cockpit object on screen: the lines that the real subtitles build from them,
// read back from a frame of the real device.
#include <gtest/gtest.h>

#include "cockpit/voice/line_colour.h"
#include "tests/cockpit/tick_fixture.h"

namespace {

using strings = std::vector<std::string>;

// Font "subs" draws 8 x 16 glyphs on a white texture, so a glyph is a solid block of its colour.
TEST(report_frame, a_distance_and_the_damage_report_stack_above_the_panel_in_their_colours)
{
    test::tick_rig t;
    t.enter();
    t.panels->rects[13] = {0, 200, 320, 240};
    t.subs->set_display_flags(0, 1);
    t.rig.cockpit->say_distance(1250, nullptr, 0, nullptr);
    t.rig.cockpit->start_damage_report(1);
    t.tick(0.1f); // the distance (channel 3) goes before the commander's opening (channel 4)
    t.tick(0.1f);
    EXPECT_EQ(t.take_lines(), (strings{"Range one thousand two hundred #range_gun_eng_* r1000_gun_eng_* r200_gun_eng_*",
                                       "Report! #report_cmd_eng_*"}));

    const test::picture p = t.rig.f.rig->held_frame();
    ASSERT_TRUE(test::save_back_buffer(t.rig.f.rig->device(), "report_frame.png"));
    // The fade of entering the tank still covers the frame; the lines are drawn over it.
    const u32 background = p.rgb(4, 4);
    // The newest line, "Report!" in white: 7 glyphs centred at x = 132..187 on the row 180..195.
    const u32 white = 0xFFFFFF;
    ASSERT_NE(background, white);
    EXPECT_EQ(p.rgb(133, 181), white);
    EXPECT_EQ(p.rgb(186, 194), white);
    EXPECT_EQ(p.rgb(131, 181), background);
    EXPECT_EQ(p.rgb(189, 181), background);
    EXPECT_EQ(p.rgb(133, 197), background);
    // Above it the distance in grey, tinted as every second line is: 26 glyphs and 4 blanks,
    // x = 48..271 on the row 164..179.
    const u32 grey = cockpit::tinted_colour(0xFFC0C0C0) & 0xFFFFFF;
    EXPECT_EQ(p.rgb(49, 165), grey);
    EXPECT_EQ(p.rgb(270, 178), grey);
    EXPECT_EQ(p.rgb(46, 165), background);
    EXPECT_EQ(p.rgb(273, 165), background);
    EXPECT_EQ(p.rgb(133, 162), background);
}

} // namespace
