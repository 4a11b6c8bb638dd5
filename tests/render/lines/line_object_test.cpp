// The line object on a real device with the sample "sh_lines" effect: a wide line and a filled
// triangle read back, batches kept and drawn again, and a second "generate" and a reset.
#include <gtest/gtest.h>

#include <algorithm>

#include "render/effects/effect_manager.h"
#include "render/lines/line_object.h"
#include "render/overlays/overlay_objects.h"
#include "tests/render/font/font_rig.h"
#include "tests/support/outside/device_loss.h"

namespace {

// Drives a line object through complete frames on a device and checks single pixels of the result.
// The fixture registers an effect manager, a begin effect, the line object and a frame drawer,
// then sends "generate", so each test starts with the effect loaded. A test puts its drawing in
// paint->draw and calls held_frame, which runs it and returns the picture. Lines reach the screen
// either by commit, straight from the recorder, or by take_batches and a later draw_batches. Pixel
// positions follow from a target of 320 by 240: x = 160 + 160 * X and y = 120 - 120 * Y.
constexpr u32 clear_colour = 0xFF000040;

class line_object_test : public testing::Test {
protected:
    line_object_test()
    {
        // The rig is made in the constructor body and not in an initialiser list: the lambda sets
        // lines and paint, and their nullptr initialisers, which run after rig's, would wipe the
        // pointers again.
        rig = std::make_unique<test::render_rig>([&](test::render_rig& r) {
            r.dir.write("shared\\effects\\sh_lines.fxo", test::compiled_sample_effect("sh_lines"));
            // Set before the begin effect is constructed below, since that reads its creation
            // values through the same reader.
            r.creation.set("i_begineff:begineff", "clr_color", pack::cell_u32(clear_colour));
            base::h_mes_objdesc effman("effman", &r.manager, r.creation.reader());
            r.add(new render::effect_manager(&effman));
            base::h_mes_objdesc begin("begineff", &r.manager, r.creation.reader());
            r.add(new overlays::begin_effect(&begin));
            base::h_mes_objdesc desc("lines", &r.manager, r.creation.reader());
            lines = new lines::line_object(&desc);
            r.add(lines);
            paint = new test::frame_drawer(&r.manager);
            r.add(paint);
        });
        rig->send("generate");
    }

    std::unique_ptr<test::render_rig> rig;
    lines::line_object* lines = nullptr;
    test::frame_drawer* paint = nullptr;
};

TEST_F(line_object_test, draws_a_wide_line_and_a_filled_triangle)
{
    ASSERT_NE(lines->get_d3dx_line(), nullptr);
    paint->draw = [&] {
        // X from -0.5 to 0.5 is pixel 80 to 240, so x 60 below lies outside the line.
        const float a[4] = {-0.5f, 0.0f, 0.5f, 1}, b[4] = {0.5f, 0.0f, 0.5f, 1};
        lines->set_color(0xFFFF0000);
        lines->set_width(0.1f); // 0.05 either side: 6 pixels of 240 / 2
        lines->add_line(a, b, false);
        const float c[4] = {-1, -1, 0.5f, 1}, d[4] = {-0.5f, -1, 0.5f, 1}, e[4] = {-1, -0.5f, 0.5f, 1};
        // The red line is already added, so changing the pen here must not recolour it; the colour
        // belongs to a line from the moment it is added.
        lines->recorder().script_pen(0xFFFFFFFF, 0xFF00FF00, 0); // a fill colour for the triangle
        lines->add_filled_triangle(c, d, e);
        lines->commit(nullptr);
    };
    const test::picture p = rig->held_frame();
    test::save_back_buffer(rig->device(), "lines.png");
    EXPECT_EQ(p.rgb(160, 120), 0xFF0000u);
    // 4 pixels from the centre row is inside the half width of 6; row 110, 10 pixels away, is
    // outside.
    EXPECT_EQ(p.rgb(160, 116), 0xFF0000u);
    EXPECT_EQ(p.rgb(160, 110), clear_colour & 0xFFFFFF);
    EXPECT_EQ(p.rgb(60, 120), clear_colour & 0xFFFFFF); // past the line's start
    // The triangle's legs run along the left and bottom edges, 80 pixels across and 60 up, so this
    // corner is inside and x 100 is outside.
    EXPECT_EQ(p.rgb(4, 236), 0x00FF00u);
    EXPECT_EQ(p.rgb(100, 236), clear_colour & 0xFFFFFF);
}

TEST_F(line_object_test, kept_batches_draw_again_and_survive_a_reset)
{
    line_batch kept_lines, kept_triangles;
    const float a[4] = {0, -1, 0.5f, 1}, b[4] = {0, 1, 0.5f, 1};
    lines->set_color(0xFF00FFFF);
    lines->set_width(0.05f);
    lines->add_line(a, b, false);
    // Taking the batches empties the recorder, so what the next frames show can come only from the
    // kept copies; the one line accounts for 2 elements.
    lines->take_batches(kept_lines, kept_triangles);
    ASSERT_EQ(kept_lines.size(), 2u);
    EXPECT_TRUE(lines->recorder().empty());

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    paint->draw = [&] { lines->draw_batches(kept_lines, kept_triangles, identity, nullptr, nullptr, false); };
    EXPECT_EQ(rig->held_frame().rgb(160, 30), 0x00FFFFu);

    rig->send("generate"); // a second generate makes its resources once more, leaking none
    // The batches were taken before the reset and are not recorded again, so the line in the next
    // frame shows that they do not depend on device resources that the reset drops.
    rig->render->force_reset();
    EXPECT_EQ(rig->held_frame().rgb(160, 200), 0x00FFFFu);
}

TEST_F(line_object_test, limits_and_clip_lines_choose_the_techniques)
{
    // A red line across the screen, and a green triangle over the whole width of the bottom rows.
    line_batch kept_lines, kept_triangles;
    const float a[4] = {-1, 0, 0.5f, 1}, b[4] = {1, 0, 0.5f, 1};
    lines->set_color(0xFFFF0000);
    lines->set_width(0.1f);
    lines->add_line(a, b, false);
    // The corner at X = 3 puts the sloping side past the right edge up to Y = -0.75, which is row
    // 210; the row 230 read below is therefore green over its full width.
    const float c[4] = {-1, -1, 0.5f, 1}, d[4] = {3, -1, 0.5f, 1}, e[4] = {-1, -0.5f, 0.5f, 1};
    lines->set_color(0xFF00FF00);
    lines->add_filled_triangle(c, d, e);
    lines->take_batches(kept_lines, kept_triangles);

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // In pixels this keeps x 80 to 240: of the three columns read, 40 and 280 fall outside and 170
    // inside.
    const float limits[4] = {-0.5f, -1.0f, 0.5f, 1.0f};          // the middle half of the width
    // Column 40 is X = -0.75 and is cut by the first clip line; 170 is X = 0.0625 and 280 is X =
    // 0.75, and both stay.
    const float clip_lines[2][4] = {{1, 0, 0, 0}, {0, 0, 0, 1}}; // x >= 0, and always
    const u32 clear = clear_colour & 0xFFFFFF;
    struct row {
        const char* what;
        const float* limits;
        const float (*clip_lines)[4];
        u32 line[3], fill[3]; // at x 40, 170 and 280 of 320
    };
    constexpr u32 red = 0xFF0000, green = 0x00FF00;
    const row rows[] = {
        {"neither", nullptr, nullptr, {red, red, red}, {green, green, green}},
        {"limits", limits, nullptr, {clear, red, clear}, {clear, green, clear}},
        {"clip_lines", nullptr, clip_lines, {clear, red, red}, {green, green, green}}, // triangles are not clipped
        {"both", limits, clip_lines, {clear, red, clear}, {clear, green, clear}},
    };
    const int xs[3] = {40, 170, 280};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        paint->draw = [&] { lines->draw_batches(kept_lines, kept_triangles, identity, r.limits, r.clip_lines, false); };
        const test::picture p = rig->held_frame();
        test::save_back_buffer(rig->device(), std::string("lines_") + r.what + ".png");
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(p.rgb(xs[k], 120), r.line[k]) << "line at x " << xs[k];
            EXPECT_EQ(p.rgb(xs[k], 230), r.fill[k]) << "triangle at x " << xs[k];
        }
    }
    // The lambda refers to batches and matrices local to this test, so it is taken away before
    // they go out of scope.
    paint->draw = nullptr;
}

// Without its effect the object draws nothing: before its first "generate" and after "dispose",
// until the next "generate".
TEST_F(line_object_test, nothing_is_drawn_without_the_effect)
{
    base::h_mes_objdesc desc("fresh_lines", &rig->manager, rig->creation.reader());
    auto* fresh = new lines::line_object(&desc);
    rig->add(fresh);
    // The object is synced but gets no "generate", which leaves it without its effect for the
    // first frame.
    rig->sync();
    // The lambda captures this pointer by reference, so assigning it later switches the object
    // drawn without a new lambda.
    lines::line_object* drawing = fresh;
    paint->draw = [&] {
        const float a[4] = {-1, 0, 0.5f, 1}, b[4] = {1, 0, 0.5f, 1};
        drawing->set_color(0xFFFF0000);
        drawing->set_width(0.1f);
        drawing->add_line(a, b, false);
        drawing->commit(nullptr);
    };
    const u32 clear = clear_colour & 0xFFFFFF;
    EXPECT_EQ(rig->held_frame().rgb(160, 120), clear) << "before the first generate";

    // From here the fixture's own object is drawn, which did have its effect until "dispose".
    drawing = lines;
    rig->send("dispose");
    EXPECT_EQ(rig->held_frame().rgb(160, 120), clear) << "after dispose";
    rig->send("generate");
    EXPECT_EQ(rig->held_frame().rgb(160, 120), 0xFF0000u) << "drawn again after the next generate";
    paint->draw = nullptr;
}

// A default-pool buffer made while the device is lost would keep its reset from succeeding.
TEST_F(line_object_test, a_generate_while_the_device_is_lost_leaves_the_buffer_to_the_reset)
{
    test::device_loss loss(rig->device());
    loss.lose();
    rig->frame(); // "reninv"
    rig->send("generate");
    // Clears what was sent during the loss, so that a "renres" found below must come from the
    // reset that follows.
    rig->manager.broadcasts.clear();
    loss.allow_reset(0);
    paint->draw = [&] {
        const float a[4] = {-1, 0, 0.5f, 1}, b[4] = {1, 0, 0.5f, 1};
        lines->set_color(0xFFFF0000);
        lines->set_width(0.1f);
        lines->add_line(a, b, false);
        lines->commit(nullptr);
    };
    // The device comes back within this call: the one reset happens and the line is drawn in the
    // frame returned.
    const test::picture p = rig->held_frame();
    paint->draw = nullptr;
    EXPECT_EQ(loss.reset_calls(), 1u);
    const auto& sent = rig->manager.broadcasts;
    EXPECT_NE(std::find(sent.begin(), sent.end(), "renres"), sent.end()) << "the reset succeeded";
    EXPECT_EQ(p.rgb(160, 120), 0xFF0000u) << "drawn from the buffer made at the reset";
}

} // namespace
