#pragma once
// The shell's system information. Building it puts the floating-point unit into the engine's mode
// (exceptions masked, 24-bit precision on x86, denormals flushed to zero, SSE2 maths), measures
// the machine and writes "sysinfo.log" into the out folder.
#include <iosfwd>
#include <string>

#include "api/shell/sysinfo.h"

class h_arcman;

namespace shell {

class system_info final : public h_sysinfo {
public:
    // arcman gives the report's place; without one no report is written.
    explicit system_info(h_arcman* arcman);
    system_info(const system_info&) = delete;
    system_info& operator=(const system_info&) = delete;
    virtual ~system_info() = default;

    u64 physical_memory() override { return physical_memory_; }
    u64 video_memory() override;
    u32 cpu_features() override { return features_; }
    u64 cpu_frequency() override { return cpu_clock_; }
    u32 cpu_count() override { return cpu_count_; }
    u32 os_version(u32* minor) override;
    const char* user_name() override { return user_name_.c_str(); }
    const char* computer_name() override { return computer_name_.c_str(); }
    u32 page_size() override { return page_size_; }
    u32 allocation_granularity() override { return granularity_; }
    void force_video_memory(u32 megabytes) override;

    // The text of "sysinfo.log".
    void write_report(std::ostream& out) const;

private:
    struct fpu_setup {
        bool sse2 = false;
        bool exceptions = false;
        bool precision = false;
        bool denormals = false;
    };

    static fpu_setup set_up_fpu();
    void measure_processor();

    u64 physical_memory_ = ~u64{0};
    i64 video_memory_ = -1;
    u32 cpu_count_ = 1;
    u64 cpu_clock_ = ~u64{0};
    u32 features_ = 0;
    std::string user_name_;
    std::string computer_name_;
    h_arcman* arcman_;
    u32 os_major_ = 0;
    u32 os_minor_ = 0;
    u32 page_size_ = 0;
    u32 granularity_ = 0;
    fpu_setup fpu_;
};

// The first video controller's adapter memory as WMI reports it (a signed 32-bit value), or 0 when
// it cannot be asked.
i32 query_adapter_ram();
// A reported adapter memory in bytes: 0 or negative (unknown, or 2 GiB and more) gives 2 GiB.
u64 video_memory_from_report(i32 adapter_ram);

} // namespace shell
