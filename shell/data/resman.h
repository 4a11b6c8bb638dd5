#pragma once
// The shell's resource modules: "*.reslib" files found under the module folder of every search
// folder and under the code root's folder, loaded as data files once, searched in path order.
#include <string>
#include <vector>

#include "api/shell/resman.h"

class i_objman;

namespace shell {

class resource_modules final : public h_resman {
public:
    explicit resource_modules(i_objman* manager);
    ~resource_modules();
    resource_modules(const resource_modules&) = delete;
    resource_modules& operator=(const resource_modules&) = delete;

    void set_folder(const char* folder) override;
    HMODULE find_module(u32 id, const char* type, u32 reserved) override;
    HGLOBAL load_resource(u16 id, const char* type, u32 reserved) override;
    HACCEL load_accelerators(const char* name, u32 reserved) override;
    HANDLE load_image(const char* name, u32 type, int cx, int cy, u32 flags, u32 reserved) override;
    HMENU load_menu(const char* name, u32 reserved) override;

    // The loaded modules' paths, in search order.
    std::vector<std::string> module_paths() const;

private:
    struct module {
        std::string path;
        HMODULE handle;
    };

    void load_modules();
    void add_module(const char* path);
    // The first non-null result of load over the modules in search order.
    template <class Handle, class Load> Handle first_hit(Load&& load);
    static BOOL CALLBACK on_resource_name(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR self);

    i_objman* manager_;
    std::vector<module> modules_; // sorted by path, byte-wise
    std::string folder_;
    u32 wanted_id_ = 0; // state of find_module during enumeration
    bool found_ = false;
    bool scanned_ = false;
};

} // namespace shell
