#include "shell/system/sysinfo.h"

#include <windows.h>

#include <float.h>
#include <math.h>
#include <mmintrin.h>
#include <tlhelp32.h>
#include <wbemidl.h>
#include <wrl/client.h>
#include <x86intrin.h>

#include <fstream>
#include <iomanip>
#include <ostream>

#include "api/shell/arcman.h"
#include "core/dirs.h"
#include "core/text.h"

#if defined(__i386__)
// The run-time library's switch to SSE2 maths; its declaration is hidden in strict C++ modes.
extern "C" int __cdecl _set_SSE2_enable(int flag);
#endif

namespace shell {

namespace {

using Microsoft::WRL::ComPtr;

constexpr u64 two_gib = 0x80000000ull;

// COM for the duration of one query; uninitialised only when this call initialised it.
class com_scope {
public:
    com_scope() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~com_scope()
    {
        if (ok_)
            CoUninitialize();
    }
    com_scope(const com_scope&) = delete;
    com_scope& operator=(const com_scope&) = delete;

private:
    bool ok_;
};

std::string label(const char* text)
{
    std::string out = text;
    if (out.size() < 25)
        out.resize(25, ' ');
    return out;
}

} // namespace

i32 query_adapter_ram()
{
    com_scope com;
    CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                         EOAC_NONE, nullptr);
    ComPtr<IWbemLocator> locator;
    if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                reinterpret_cast<void**>(locator.GetAddressOf()))))
        return 0;
    ComPtr<IWbemServices> services;
    BSTR space = SysAllocString(L"root\\cimv2");
    const HRESULT connected = locator->ConnectServer(space, nullptr, nullptr, nullptr, WBEM_FLAG_CONNECT_USE_MAX_WAIT,
                                                     nullptr, nullptr, services.GetAddressOf());
    SysFreeString(space);
    if (FAILED(connected))
        return 0;
    CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                      RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    BSTR language = SysAllocString(L"WQL");
    BSTR query = SysAllocString(L"SELECT * FROM Win32_VideoController");
    ComPtr<IEnumWbemClassObject> rows;
    const HRESULT asked = services->ExecQuery(language, query, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                              nullptr, rows.GetAddressOf());
    SysFreeString(language);
    SysFreeString(query);
    if (FAILED(asked) || !rows)
        return 0;
    ComPtr<IWbemClassObject> row;
    ULONG returned = 0;
    if (FAILED(rows->Next(WBEM_INFINITE, 1, row.GetAddressOf(), &returned)) || returned == 0 || !row)
        return 0;
    VARIANT value;
    VariantInit(&value);
    i32 ram = 0;
    if (SUCCEEDED(row->Get(L"AdapterRAM", 0, &value, nullptr, nullptr))) {
        VARIANT as_int;
        VariantInit(&as_int);
        if (SUCCEEDED(VariantChangeType(&as_int, &value, 0, VT_I4)))
            ram = as_int.lVal;
        else if (SUCCEEDED(VariantChangeType(&as_int, &value, 0, VT_UI4)))
            ram = static_cast<i32>(as_int.ulVal);
        VariantClear(&as_int);
    }
    VariantClear(&value);
    return ram;
}

u64 video_memory_from_report(i32 adapter_ram)
{
    return adapter_ram > 0 ? static_cast<u64>(adapter_ram) : two_gib;
}

system_info::system_info(h_arcman* arcman) : arcman_(arcman)
{
    _mm_empty();
    fpu_ = set_up_fpu();

    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    if (GlobalMemoryStatusEx(&memory))
        physical_memory_ = memory.ullTotalPhys;

    video_memory();

    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    cpu_count_ = system.dwNumberOfProcessors ? system.dwNumberOfProcessors : 1;
    page_size_ = system.dwPageSize;
    granularity_ = system.dwAllocationGranularity;
    if (system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
        features_ |= sysinfo_features::x64;
    if (system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64)
        features_ |= sysinfo_features::ia64;
    if (IsProcessorFeaturePresent(PF_XMMI_INSTRUCTIONS_AVAILABLE))
        features_ |= sysinfo_features::sse;
    if (IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE))
        features_ |= sysinfo_features::sse2;
    if (IsProcessorFeaturePresent(PF_3DNOW_INSTRUCTIONS_AVAILABLE))
        features_ |= sysinfo_features::amd_3dnow;
    measure_processor();

    char buffer[1024];
    DWORD size = sizeof buffer;
    if (GetUserNameA(buffer, &size))
        user_name_ = buffer;
    size = sizeof buffer;
    if (GetComputerNameA(buffer, &size))
        computer_name_ = buffer;
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (GetVersionExA(&version)) {
#pragma GCC diagnostic pop
        os_major_ = version.dwMajorVersion;
        os_minor_ = version.dwMinorVersion;
    }

    if (arcman_) {
        std::string path;
        arcman_->out_path_str(&path, "sysinfo.log");
        std::ofstream report(path, std::ios::out | std::ios::trunc);
        if (report)
            write_report(report);
    }
}

system_info::fpu_setup system_info::set_up_fpu()
{
    fpu_setup done;
    unsigned int state = 0;
    done.exceptions = _controlfp_s(&state, _MCW_EM, _MCW_EM) == 0;
#if defined(__i386__)
    // x64 has no precision control, and its run-time library rejects the mask.
    done.precision = _controlfp_s(&state, _PC_24, _MCW_PC) == 0;
#endif
    done.denormals = _controlfp_s(&state, _DN_FLUSH, _MCW_DN) == 0;
#if defined(__i386__)
    done.sse2 = _set_SSE2_enable(1) != 0;
#else
    done.sse2 = true; // x64 does all its floating-point maths in SSE2
#endif
    return done;
}

void system_info::measure_processor()
{
    const DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), 1);
    LARGE_INTEGER frequency{}, start{}, now{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const u64 tsc_start = __rdtsc();
    if (frequency.QuadPart > 0) {
        do {
            QueryPerformanceCounter(&now);
        } while (static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart) <= 0.1);
        cpu_clock_ = (__rdtsc() - tsc_start) * 10;
    }
    SetThreadAffinityMask(GetCurrentThread(), previous ? previous : 1);
}

u64 system_info::video_memory()
{
    if (video_memory_ < 0)
        video_memory_ = static_cast<i64>(video_memory_from_report(query_adapter_ram()));
    return static_cast<u64>(video_memory_);
}

u32 system_info::os_version(u32* minor)
{
    if (minor)
        *minor = os_minor_;
    return os_major_;
}

void system_info::force_video_memory(u32 megabytes)
{
    video_memory_ = static_cast<i64>(u64{megabytes} * 1048576);
}

void system_info::write_report(std::ostream& out) const
{
    const u64 video = video_memory_ < 0 ? two_gib : static_cast<u64>(video_memory_);
    out << std::left;
    out << label("User name: ") << user_name_ << '\n';
    out << label("Computer name: ") << computer_name_ << '\n';
    out << label("OS version: ") << os_major_ << '.' << os_minor_ << '\n';
    out << label("Physical memory: ") << physical_memory_ << " / " << physical_memory_ / 1048576 << " Mb\n";
    out << label("Granularity: ") << granularity_ << " / " << granularity_ / 1024 << " Kb\n";
    out << label("Page size: ") << page_size_ << " / " << page_size_ / 1024 << " Kb\n";
    out << label("Video memory: ") << video << " / " << video / 1048576 << " Mb\n";
    out << label("CPU cores: ") << cpu_count_ << '\n';
    out << label("CPU frequency:") << '~' << cpu_clock_ << " / " << cpu_clock_ / 1000000 << " MHz\n";
    out << label("CPU features: ");
    static constexpr struct {
        u32 bit;
        const char* name;
    } feature_names[] = {{sysinfo_features::x64, "X64 "},
                         {sysinfo_features::ia64, "IA64 "},
                         {sysinfo_features::amd_3dnow, "3DNow! "},
                         {sysinfo_features::sse, "SSE "},
                         {sysinfo_features::sse2, "SSE2 "}};
    for (const auto& feature : feature_names)
        if (features_ & feature.bit)
            out << feature.name;
    out << '\n';
    if (fpu_.sse2)
        out << "SSE2 math enabled!\n";
    if (fpu_.exceptions)
        out << "FPU exceptions disabled\n";
    if (fpu_.precision)
        out << "FPU precision set to 24 bit\n";
    if (fpu_.denormals)
        out << "FPU denormals flush to zero mode is set\n";
    out << "\nCurrent path: " << base::current_directory() << '\n';
    out << "\nProcess list:\n";
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    u32 number = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        out << std::right << std::setw(3) << ++number << "  " << std::left << std::setw(30)
            << base::file_stem(entry.szExeFile) << " threads: " << std::right << std::setw(4) << entry.cntThreads
            << std::left << '\n';
    }
    CloseHandle(snapshot);
}

} // namespace shell
