// What the sample's main loop leaves behind and takes: the frame's time step, the window class,
// and the benchmark's allocation hooks.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/errors.h"
#include "core/factory.h"
#include "sample/module/alloc_counter.h"
#include "sample/module/frame_time.h"
#include "sample/module/window.h"
#include "tests/support/stub_objman.h"

namespace {

TEST(main_loop, a_frame_moves_the_game_forward_by_at_most_its_cap)
{
    const struct {
        double elapsed;
        float seconds;
    } cases[] = {
        {0.016, 0.016f}, {0.5, 0.1f}, {0.0, 0.0f}, {-0.25, 0.0f}, {-4.3e6, 0.0f}, {std::nan(""), 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sample::frame_seconds(c.elapsed, 0.1f), c.seconds) << c.elapsed;
}

// The class goes with the window, so that a later start-up in the same process registers its own
// and no window reaches the procedure of a module that has been freed.
TEST(main_loop, the_window_class_goes_with_the_window)
{
    test::stub_objman manager;
    WNDCLASSA found{};
    for (int round = 0; round < 2; ++round) {
        base::h_mes_objdesc desc("window", &manager);
        auto* window = new sample::sample_window(&desc);
        ASSERT_NE(window->get_hwnd(), nullptr) << round;
        EXPECT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "sample_window", &found)) << round;
        window->destroy();
        EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), "sample_window", &found)) << round;
    }
}

// The probe module allocates inside itself when its "fail" message throws.
void allocate_in_probe(base::i_object* probe)
{
    base::h_message fail("fail");
    try {
        probe->handle_message(&fail);
    } catch (const errors::h_except&) {
    }
}

TEST(main_loop, the_allocation_hooks_give_the_import_slots_back_when_counting_stops)
{
#ifndef _WIN64
    // The counter serves the benchmark, which runs on x64 only: on x86 its stack walk does not reach
    // the module's frames, so it counts none of the module's allocations to begin with.
    GTEST_SKIP() << "the allocation counter runs on x64";
#endif
    HMODULE dll = LoadLibraryA("probe.codelib");
    ASSERT_NE(dll, nullptr) << "probe.codelib beside the test program";
    using get_factory_fn = base::h_factory* (*)();
    auto get_factory = reinterpret_cast<get_factory_fn>(reinterpret_cast<void*>(GetProcAddress(dll, "GetFactory2")));
    test::stub_objman manager;
    base::h_mes_objdesc desc("probe", &manager);
    base::i_object* probe = get_factory()->create("i_probe", &desc);
    ASSERT_NE(probe, nullptr);

    const char* const modules[] = {"probe.codelib"};
    ASSERT_TRUE(sample::alloc_counter::install(modules, 1));
    sample::alloc_counter::start();
    allocate_in_probe(probe);
    EXPECT_GT(sample::alloc_counter::stop(), 0u);
    // Counting on again without the hooks: nothing reaches the counter any more.
    sample::alloc_counter::start();
    allocate_in_probe(probe);
    EXPECT_EQ(sample::alloc_counter::stop(), 0u);

    probe->destroy();
    FreeLibrary(dll);
}

} // namespace
