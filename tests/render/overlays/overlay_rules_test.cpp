// The overlays' plain rules: fade timing and colour, the screen matrices, screenshot names and
// the corner of the information text.
#include "render/overlays/overlay_rules.h"

#include <gtest/gtest.h>

namespace {

using namespace overlays;

// The point (x, y, 0, 1) times m, as a row vector.
base::vec4 transform(const base::mat4& m, float x, float y)
{
    float out[4];
    // The row m[2] is missing because z is 0, and m[3] is added whole because w is 1.
    for (int c = 0; c < 4; ++c)
        out[c] = x * m.m[0][c] + y * m.m[1][c] + m.m[3][c];
    return {out[0], out[1], out[2], out[3]};
}

TEST(overlay_rules, fade_from_a_colour_back_to_the_scene)
{
    s_fade f;
    f.start(0.5f, 0xFF000000, false);
    f.tick(0.1f); // the tick before the first frame does not advance a fade just started
    ASSERT_TRUE(f.visible());
    EXPECT_EQ(f.current(), 0xFF000000u);
    // Cleared by hand here, as no renderer draws a first frame; until then tick leaves the fade at
    // its start.
    f.just_started = false;
    f.tick(0.25f);
    // Half of 0.5 s has passed: 255 x 0.5 = 127.5, cut to 127. At 0.45 s a tenth is left, 25.5,
    // cut to 25.
    EXPECT_EQ(f.current() >> 24, 127u);
    f.tick(0.2f);
    EXPECT_TRUE(f.visible());
    EXPECT_EQ(f.current() >> 24, 25u); // alpha just above 0 in the last visible frame
    f.tick(0.2f);
    EXPECT_FALSE(f.visible());
}

TEST(overlay_rules, fade_towards_a_colour_stays_there_and_zero_duration_ends_at_once)
{
    s_fade f;
    f.start(1.0f, 0x80FF4000, true);
    // A fade towards a colour starts with its red, green and blue already in place and only the
    // alpha at 0.
    EXPECT_EQ(f.current(), 0x00FF4000u);
    f.just_started = false;
    for (int i = 0; i < 5; ++i)
        f.tick(0.5f);
    // The ticks add up to 2.5 s of a 1 s fade, so the alpha must stop at the target's 0x80 and not
    // run past it.
    EXPECT_EQ(f.current(), 0x80FF4000u);

    f.start(0.0f, 0xFF102030, true);
    f.just_started = false;
    f.tick(0.1f);
    EXPECT_EQ(f.current(), 0xFF102030u); // no NaN: at its end value
    // With no duration, a fade back to the scene is over as soon as it starts, before any tick.
    f.start(0.0f, 0xFF102030, false);
    EXPECT_FALSE(f.visible());
}

TEST(overlay_rules, matrices_map_the_unit_quad_onto_the_screen)
{
    const base::mat4 full = full_screen_matrix();
    EXPECT_FLOAT_EQ(transform(full, 0, 0).x, -1.0f);
    // Clip space has y pointing up while the quad's y points down, so the quad's top edge lands at
    // +1.
    EXPECT_FLOAT_EQ(transform(full, 0, 0).y, 1.0f);
    EXPECT_FLOAT_EQ(transform(full, 1, 1).x, 1.0f);
    EXPECT_FLOAT_EQ(transform(full, 1, 1).y, -1.0f);

    // A 100 x 50 picture at (200, 100) on an 800 x 600 screen.
    const base::mat4 place = {{{100, 0, 0, 0}, {0, 50, 0, 0}, {0, 0, 1, 0}, {200, 100, 0, 1}}};
    const base::mat4 m = pixel_matrix(place, 800, 600);
    // Pixels map to 2x / width - 1: the left edge gives 400 / 800 - 1 = -0.5, the right edge at
    // 300 gives -0.25.
    EXPECT_FLOAT_EQ(transform(m, 0, 0).x, -0.5f);
    EXPECT_NEAR(transform(m, 0, 0).y, 1.0f - 200.0f / 600.0f, 1e-6f);
    EXPECT_FLOAT_EQ(transform(m, 1, 1).x, -0.25f);
    // The placement matrix has no depth of its own, so the 0.1 comes from pixel_matrix.
    EXPECT_NEAR(transform(m, 0, 0).z, 0.1f, 1e-6f);

    // The background: full width, 0.8 x width high, centred.
    const base::mat4 b = background_matrix(800, 600);
    EXPECT_FLOAT_EQ(transform(b, 0, 0).x, -1.0f);
    EXPECT_FLOAT_EQ(transform(b, 1, 0).x, 1.0f);
    // 0.8 x 800 is 640 pixels on a screen 600 high, so 20 pixels hang over at the top and at the
    // bottom, and y goes beyond 1.
    EXPECT_NEAR(transform(b, 0, 0).y, 320.0f / 300.0f, 1e-5f);
    EXPECT_NEAR(transform(b, 0, 1).y, -320.0f / 300.0f, 1e-5f);
}

TEST(overlay_rules, screenshot_names_and_formats)
{
    SYSTEMTIME t{};
    t.wYear = 2012, t.wMonth = 3, t.wDay = 5, t.wHour = 9, t.wMinute = 7, t.wSecond = 2;
    EXPECT_EQ(shot_name(t, 0) + shot_extension(1), "shot_2012_03_05_09_07_02_0000.jpg");
    // The number is padded to at least four digits but never cut, so 12345 keeps all five.
    EXPECT_EQ(shot_name(t, 12345), "shot_2012_03_05_09_07_02_12345");
    EXPECT_STREQ(shot_extension(2), ".png");
    EXPECT_STREQ(shot_extension(7), ".bmp");
    EXPECT_EQ(shot_folder("users\\scrshots"), "users\\scrshots\\");
    EXPECT_EQ(shot_folder("a\\"), "a\\");
    // An empty folder gets no backslash, which would otherwise turn a relative path into one from
    // the drive's root.
    EXPECT_EQ(shot_folder(""), "");
}

TEST(overlay_rules, front_buffer_copy_keeps_what_is_on_the_screen_in_its_place)
{
    const SIZE screen = {1280, 720}, bb = {320, 240};
    struct row {
        const char* what;
        POINT origin;
        SIZE client, picture;
        bool copies;
        RECT source, dest;
    };
    // What is cut off at the left or top shifts the destination by the same amount. With the
    // origin at (-20, -10), source columns 0 to 300 go to 20 to 320, so each pixel keeps its place
    // in the picture.
    const row rows[] = {
        {"on the screen", {100, 50}, bb, bb, true, {100, 50, 420, 290}, {0, 0, 320, 240}},
        {"full screen", {0, 0}, bb, bb, true, {0, 0, 320, 240}, {0, 0, 320, 240}},
        {"past the left and top", {-20, -10}, bb, bb, true, {0, 0, 300, 230}, {20, 10, 320, 240}},
        {"past the right and bottom", {1000, 600}, bb, bb, true, {1000, 600, 1280, 720}, {0, 0, 280, 120}},
        {"off the screen", {1300, 100}, bb, bb, false, {}, {}},
        {"a smaller client area", {10, 10}, {200, 100}, bb, true, {10, 10, 210, 110}, {0, 0, 200, 100}},
        {"another size, a back buffer as wide as the screen", {0, 0}, {1000, 600}, {1280, 240}, false, {}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        RECT source{}, dest{};
        ASSERT_EQ(front_buffer_copy(r.origin, r.client, r.picture, screen, &source, &dest), r.copies);
        // A refused copy says nothing about the rectangles, so they are not compared.
        if (!r.copies)
            continue;
        EXPECT_TRUE(EqualRect(&source, &r.source)) << source.left << ", " << source.top << ", " << source.right;
        EXPECT_TRUE(EqualRect(&dest, &r.dest)) << dest.left << ", " << dest.top << ", " << dest.right;
    }
}

TEST(overlay_rules, information_text_and_its_corner)
{
    // The number is right-aligned in six characters after one space, so the text keeps its width
    // as the rate changes.
    EXPECT_EQ(fps_line("FPS", 59.5f), "FPS  59.50");
    EXPECT_EQ(fps_line("FPS", 0.0f), "FPS   0.00");
    const RECT area = {10, 20, 810, 620};
    i32 x = 0, y = 0;
    // The origin is the text's top left, measured back from the area's far edges: 810 - 100 = 710
    // and 620 - 30 = 590. The area does not start at 0, so the checks below also catch a forgotten
    // offset.
    corner_origin(area, 7, 100, 30, &x, &y); // 7 behaves as 3
    EXPECT_EQ(x, 710);
    EXPECT_EQ(y, 590);
    corner_origin(area, 2, 100, 30, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 590);
    corner_origin(area, 1, 100, 30, &x, &y);
    EXPECT_EQ(x, 710);
    EXPECT_EQ(y, 20);
}

} // namespace
