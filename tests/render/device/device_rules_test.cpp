// The device's plain rules, without a device.
#include <gtest/gtest.h>

#include <vector>

#include "render/device/device_rules.h"

namespace {

using render::display_mode;

// choose_mode writes its answer over the request it is given, so `request` is the input and
// `expected` is what must stand there afterwards.
struct mode_case {
    const char* what;
    std::vector<display_mode> modes;
    display_mode request;
    display_mode expected;
};

TEST(device_rules, mode_choice)
{
    const std::vector<display_mode> desktop = {{640, 480, 60},  {800, 600, 60},  {800, 600, 75},
                                               {1024, 768, 60}, {1024, 768, 85}, {1280, 720, 60}};
    // For the request 1000 x 700 at 70 Hz, 1024 x 768 is off by 24 and 68, closer than any other
    // size, and of its rates 60 is off by 10 and 85 by 15, so 60 wins. In the tie rows both
    // candidates are equally far off, 100 each way for the sizes and 5 Hz for the rates, so only
    // list order decides.
    const mode_case cases[] = {
        {"exact size and rate", desktop, {800, 600, 75}, {800, 600, 75}},
        {"rate 0 is taken as it stands", desktop, {800, 600, 0}, {800, 600, 0}},
        {"nearest rate at the size", desktop, {1024, 768, 80}, {1024, 768, 85}},
        {"nearest size, then its nearest rate", desktop, {1000, 700, 70}, {1024, 768, 60}},
        {"0 x 0 takes the last of the smallest",
         {{640, 480, 60}, {640, 480, 75}, {800, 600, 60}},
         {0, 0, 0},
         {640, 480, 0}},
        {"ties of size go to the later mode", {{700, 500, 60}, {900, 700, 60}}, {800, 600, 60}, {900, 700, 60}},
        {"ties of rate go to the later mode", {{800, 600, 70}, {800, 600, 80}}, {800, 600, 75}, {800, 600, 80}},
    };
    for (const mode_case& c : cases) {
        // The rows are const and choose_mode changes its argument, so each row works on a copy.
        display_mode request = c.request;
        EXPECT_TRUE(render::choose_mode(c.modes.data(), static_cast<u32>(c.modes.size()), &request)) << c.what;
        EXPECT_EQ(request.width, c.expected.width) << c.what;
        EXPECT_EQ(request.height, c.expected.height) << c.what;
        EXPECT_EQ(request.refresh, c.expected.refresh) << c.what;
    }
    display_mode request{800, 600, 60};
    EXPECT_FALSE(render::choose_mode(nullptr, 0, &request)) << "no modes: the device stays windowed";
}

TEST(device_rules, window_mode_and_multisample)
{
    D3DDISPLAYMODE desktop{1920, 1080, 60, D3DFMT_X8R8G8B8};
    // A size of 0 x 0 or exactly the desktop's keeps the window, and a true third argument does so
    // for another size. Both dimensions must match: 1920 x 600 agrees in width alone and is
    // refused.
    EXPECT_TRUE(render::keeps_window_mode(0, 0, false, desktop));
    EXPECT_TRUE(render::keeps_window_mode(1920, 1080, false, desktop));
    EXPECT_TRUE(render::keeps_window_mode(800, 600, true, desktop));
    EXPECT_FALSE(render::keeps_window_mode(800, 600, false, desktop));
    EXPECT_FALSE(render::keeps_window_mode(1920, 600, false, desktop));

    // With 4 levels the valid qualities are 0 to 3, so 9 becomes 3 and 2 stays. Zero levels must
    // give 0, not the wrapped result of 0 - 1 in unsigned arithmetic.
    EXPECT_EQ(render::clamp_multisample_quality(9, 4), 3u);
    EXPECT_EQ(render::clamp_multisample_quality(2, 4), 2u);
    EXPECT_EQ(render::clamp_multisample_quality(2, 0), 0u);
}

TEST(device_rules, creation_flags_and_forced_memory)
{
    // Against 0x150, processing 2 trades bit 0x40 for 0x80 and 0 trades it for 0x20. The value 7
    // gives the same bits as 0, and the true argument adds bit 4.
    constexpr u32 defaults = 0x150;
    EXPECT_EQ(render::behaviour_flags(defaults, 1, false), 0x150u);
    EXPECT_EQ(render::behaviour_flags(defaults, 2, false), 0x190u);
    EXPECT_EQ(render::behaviour_flags(defaults, 0, false), 0x130u);
    EXPECT_EQ(render::behaviour_flags(defaults, 7, true), 0x134u);

    EXPECT_EQ(render::forced_video_megabytes(0), 0u);
    EXPECT_EQ(render::forced_video_megabytes(1), 256u);
    EXPECT_EQ(render::forced_video_megabytes(2), 512u);
    EXPECT_EQ(render::forced_video_megabytes(3), 1024u);
    // A setting past 3 stays at the largest size instead of doubling further.
    EXPECT_EQ(render::forced_video_megabytes(7), 1024u);
}

TEST(device_rules, clear_flags_drop_stencil_without_one)
{
    // Flags of 0 ask for all that the format has: target 1, depth 2 and stencil 4 make 7, or 3
    // without stencil bits. Direct3D fails a clear that names a stencil the surface lacks, so a
    // lone 4 on D16 ends as 0.
    EXPECT_EQ(render::clear_flags(0, D3DFMT_D24S8), 7u);
    EXPECT_EQ(render::clear_flags(0, D3DFMT_D24X8), 3u);
    EXPECT_EQ(render::clear_flags(4, D3DFMT_D16), 0u);
    for (D3DFORMAT f : {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D24FS8, D3DFMT_D15S1})
        EXPECT_EQ(render::clear_flags(5, f), 5u) << f;
}

TEST(device_rules, gamma_curve)
{
    const render::gamma_params neutral;
    WORD ramp[256];
    render::gamma_ramp(neutral, ramp);
    // Multiplying by 257 spreads 0 to 255 over the full WORD range, as 255 * 257 = 65535. The
    // tolerance of 80 is under a third of one step.
    for (u32 i = 0; i < 256; ++i)
        EXPECT_NEAR(ramp[i], i * 257, 80) << i;
    EXPECT_EQ(ramp[0], 0);

    // Out-of-range parameters act as their limits.
    const render::gamma_params wild{5.0f, 0.9f, 0.1f};
    const render::gamma_params limits{3.5f, 0.75f, 0.25f};
    // Both ends and two inner entries are compared, so a limit that acts on only part of the curve
    // shows up.
    for (u32 i : {0u, 40u, 128u, 255u})
        EXPECT_FLOAT_EQ(render::gamma_curve(wild, i), render::gamma_curve(limits, i)) << i;
    EXPECT_FLOAT_EQ(render::gamma_curve(render::gamma_params{1.0f, 0.75f, 1.0f}, 255), 1.0f) << "clamped to 1";
}

TEST(device_rules, apply_gamma_keeps_alpha)
{
    const render::gamma_params neutral;
    for (bool exact : {true, false}) {
        u32 colours[] = {0x80FFFFFF, 0x00000000, 0xFF808080};
        render::apply_gamma(neutral, colours, 3, exact);
        EXPECT_EQ(colours[0] >> 24, 0x80u);
        EXPECT_NEAR(static_cast<int>(colours[0] & 0xFF), 255, 3) << exact;
        EXPECT_EQ(colours[1], 0u);
        EXPECT_EQ(colours[2] >> 24, 0xFFu);
        EXPECT_NEAR(static_cast<int>((colours[2] >> 8) & 0xFF), 128, 3) << exact;
    }
    // A darker curve darkens; the table and the curve agree within the table's step.
    const render::gamma_params dark{0.5f, 0.5f, 1.0f};
    // apply_gamma works in place, so each path gets its own copy of the same grey.
    u32 exact = 0xFF808080, table = 0xFF808080;
    render::apply_gamma(dark, &exact, 1, true);
    render::apply_gamma(dark, &table, 1, false);
    EXPECT_LT(exact & 0xFF, 0x50u);
    EXPECT_NEAR(static_cast<int>(exact & 0xFF), static_cast<int>(table & 0xFF), 6);
}

TEST(device_rules, anisotropy_level)
{
    // The level is the fraction of the device's maximum, 0.5 of 16 being 8. The fraction is held
    // to 0 to 1 and the result never falls below 1, even for a maximum of 0.
    EXPECT_EQ(render::anisotropy_level(0.0f, 16), 1u);
    EXPECT_EQ(render::anisotropy_level(0.5f, 16), 8u);
    EXPECT_EQ(render::anisotropy_level(1.0f, 16), 16u);
    EXPECT_EQ(render::anisotropy_level(1.5f, 16), 16u);
    EXPECT_EQ(render::anisotropy_level(-1.0f, 16), 1u);
    EXPECT_EQ(render::anisotropy_level(1.0f, 1), 1u);
    EXPECT_EQ(render::anisotropy_level(1.0f, 0), 1u);
}

} // namespace
