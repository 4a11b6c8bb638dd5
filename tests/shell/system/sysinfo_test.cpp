// System information: the floating-point mode it sets, the facts it measures and its report.
#include <windows.h>

#include <float.h>

#include <gmock/gmock.h>

#include <sstream>

#include "shell/system/sysinfo.h"

namespace {

using ::testing::HasSubstr;

// Constructing system_info changes the floating-point control word, so the test saves it first and
// restores it at the end. The checks are all EXPECT, not ASSERT, so a failed one still reaches the
// restoring line.
TEST(Sysinfo, MeasuresTheMachineAndSetsTheFloatingPointMode)
{
    // A zero mask changes nothing and just returns the current control word.
    const unsigned int saved = _controlfp(0, 0);
    shell::system_info info(nullptr);
    unsigned int state = _controlfp(0, 0);
    EXPECT_EQ(state & _MCW_EM, static_cast<unsigned>(_MCW_EM)); // every exception masked
    EXPECT_EQ(state & _MCW_DN, static_cast<unsigned>(_DN_FLUSH));
#if defined(__i386__)
    EXPECT_EQ(state & _MCW_PC, static_cast<unsigned>(_PC_24));
#endif

    SYSTEM_INFO system;
    GetSystemInfo(&system);
    EXPECT_EQ(info.cpu_count(), system.dwNumberOfProcessors);
    EXPECT_EQ(info.page_size(), system.dwPageSize);
    EXPECT_EQ(info.allocation_granularity(), system.dwAllocationGranularity);
    EXPECT_GT(info.physical_memory(), 0u);
    EXPECT_NE(info.physical_memory(), ~u64{0});
    EXPECT_GT(info.cpu_frequency(), 10000000u); // above 10 MHz, measured over a tenth of a second
    EXPECT_TRUE(info.cpu_features() & sysinfo_features::sse2);
#if defined(__x86_64__)
    EXPECT_TRUE(info.cpu_features() & sysinfo_features::x64);
#endif
    // 99 is a marker: if os_version left its argument unwritten, the check on minor below would
    // fail.
    u32 minor = 99;
    const u32 major = info.os_version(&minor);
    EXPECT_GE(major, 5u);
    EXPECT_NE(minor, 99u);
    // The minor version is optional; passing null must not change the major one.
    EXPECT_EQ(info.os_version(nullptr), major);
    EXPECT_GT(info.video_memory(), 0u);

    info.force_video_memory(256);
    // The forced size is given in megabytes and read back in bytes: 256 * 1048576 = 268435456.
    EXPECT_EQ(info.video_memory(), 268435456u);

    std::ostringstream report;
    info.write_report(report);
    const std::string text = report.str();
    EXPECT_THAT(text, ::testing::StartsWith("User name:               "));
    EXPECT_THAT(text, HasSubstr("\nVideo memory:            268435456 / 256 Mb\n"));
    EXPECT_THAT(text, HasSubstr("\nCPU features: "));
    // Each feature name is followed by a space, so this matches only when SSE2 is the last one
    // listed.
    EXPECT_THAT(text, HasSubstr("SSE2 \n"));
    EXPECT_THAT(text, HasSubstr("\nFPU exceptions disabled\n"));
    EXPECT_THAT(text, HasSubstr("\nFPU denormals flush to zero mode is set\n"));
#if defined(__i386__)
    EXPECT_THAT(text, HasSubstr("\nFPU precision set to 24 bit\n"));
#else
    EXPECT_THAT(text, ::testing::Not(HasSubstr("precision"))); // x64 has no precision control
#endif
    EXPECT_THAT(text, HasSubstr("\nProcess list:\n  1  "));
    EXPECT_THAT(text, HasSubstr(" threads: "));
    _controlfp(saved, _MCW_EM | _MCW_DN);
}

// The reported size is a signed 32-bit number, so cards of 2 GiB and more can arrive as negative
// values. 0xC0000000 becomes -1073741824 and, like 0, is replaced by 2147483648, while a positive
// size passes unchanged.
TEST(Sysinfo, AdapterMemoryThatCannotBeToldCountsAsTwoGigabytes)
{
    EXPECT_EQ(shell::video_memory_from_report(268435456), 268435456u);
    EXPECT_EQ(shell::video_memory_from_report(0), 2147483648u);
    EXPECT_EQ(shell::video_memory_from_report(static_cast<i32>(0xC0000000u)), 2147483648u); // 3 GiB
}

} // namespace
