#pragma once
// The loaded modules: DLLs with the extension ".codelib" that export GetFactory2. Each is loaded
// once, by file name, and asked for objects in load order. Modules are freed only after every
// object is gone.
#include <windows.h>

#include <string>
#include <vector>

#include "core/factory.h"
#include "core/strlist.h"

namespace shell {

// One loaded module. Moved, never copied: the move hands over the duty to free the library.
struct s_module_entry {
    std::string name;         // file name without folder and extension; identifies the module
    HMODULE handle = nullptr; // null when the library did not load or had no factory
    base::h_factory* factory = nullptr;
    bool owned = false;

    s_module_entry() = default;
    s_module_entry(const s_module_entry&) = delete;
    s_module_entry& operator=(const s_module_entry&) = delete;
    s_module_entry(s_module_entry&& other) noexcept;
    s_module_entry& operator=(s_module_entry&& other) noexcept;
    ~s_module_entry();

    void free();
};

class module_list {
public:
    // Loads each readable path whose module name is not loaded yet, in order. Libraries without
    // GetFactory2 are freed at once but keep their entry, so a later file of that name is skipped.
    void load_dlls(const base::h_strlist& paths);
    // Frees every module, in load order.
    void clear() { entries_.clear(); }

    // The factories of the modules that have one, in load order.
    std::vector<base::h_factory*> factories() const;
    // Every interface the modules can create: by module in load order, byte-wise within one.
    void list_interfaces(std::vector<const char*>* out) const;

    const std::vector<s_module_entry>& entries() const { return entries_; }

private:
    bool has(const std::string& name) const;

    std::vector<s_module_entry> entries_;
};

// The module files of a program: for every folder that exists and is writable, each name of
// codelib_names joined to it ("%s%s"), or without names every "*.codelib" below it (lower-cased).
void collect_module_files(const std::vector<std::string>& folders, const std::vector<std::string>* codelib_names,
                          base::h_strlist* out);

} // namespace shell
