#pragma once
// h_sysinfo: facts about the machine, measured once when the object manager is built (before any
// module is loaded), lent by i_objman::get_sysinfo. The renderer asks for the physical and video
// memory for its texture budget and may override the video memory from a setting.
#include "core/types.h"

namespace sysinfo_features {
inline constexpr u32 x64 = 0x01;
inline constexpr u32 ia64 = 0x02;
inline constexpr u32 sse = 0x04;
inline constexpr u32 sse2 = 0x08;
inline constexpr u32 amd_3dnow = 0x10;
} // namespace sysinfo_features

class h_sysinfo {
public:
    // Total physical memory in bytes.
    virtual u64 physical_memory() = 0;
    // Video memory in bytes: the first video controller's adapter memory, 2 GiB when it cannot be
    // told (2 GiB and more read as unknown), or the forced value.
    virtual u64 video_memory() = 0;
    // sysinfo_features bits.
    virtual u32 cpu_features() = 0;
    // Processor clock in Hz.
    virtual u64 cpu_frequency() = 0;
    virtual u32 cpu_count() = 0;
    // The Windows major version; *minor gets the minor version when minor is not null.
    virtual u32 os_version(u32* minor) = 0;
    virtual const char* user_name() = 0;
    virtual const char* computer_name() = 0;
    virtual u32 page_size() = 0;
    virtual u32 allocation_granularity() = 0;
    // Video memory = megabytes * 1048576 from now on, without measuring.
    virtual void force_video_memory(u32 megabytes) = 0;

protected:
    ~h_sysinfo() = default;
};
