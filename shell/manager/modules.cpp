#include "shell/manager/modules.h"

#include <cstdio>
#include <utility>

#include "core/dirs.h"
#include "core/text.h"
#include "shell/data/file_bytes.h"
#include "shell/system/activation.h"

namespace shell {

namespace {

using get_factory_fn = base::h_factory* (*)();

} // namespace

s_module_entry::s_module_entry(s_module_entry&& other) noexcept
    : name(std::move(other.name)), handle(other.handle), factory(other.factory), owned(other.owned)
{
    other.owned = false;
}

s_module_entry& s_module_entry::operator=(s_module_entry&& other) noexcept
{
    if (this != &other) {
        free();
        name = std::move(other.name);
        handle = other.handle;
        factory = other.factory;
        owned = other.owned;
        other.owned = false;
    }
    return *this;
}

s_module_entry::~s_module_entry()
{
    free();
}

void s_module_entry::free()
{
    if (owned && handle)
        FreeLibrary(handle);
    if (owned) {
        handle = nullptr;
        factory = nullptr;
        owned = false;
    }
}

bool module_list::has(const std::string& name) const
{
    for (const s_module_entry& entry : entries_)
        if (entry.name == name)
            return true;
    return false;
}

void module_list::load_dlls(const base::h_strlist& paths)
{
    entries_.reserve(entries_.size() + paths.count());
    for (u32 i = 0; i < paths.count(); ++i) {
        const char* path = paths.get(i);
        if (!file_opens(path))
            continue;
        s_module_entry entry;
        base::split_path(path, nullptr, nullptr, &entry.name, nullptr);
        if (has(entry.name))
            continue;
        // The shell module's activation context (Common Controls 6) is active while the DLL is
        // loaded, so that the module binds to the same common controls as the shell.
        {
            const activation_scope controls;
            entry.handle = LoadLibraryA(path);
        }
        entry.owned = entry.handle != nullptr;
        if (entry.handle) {
            auto get_factory =
                reinterpret_cast<get_factory_fn>(reinterpret_cast<void*>(GetProcAddress(entry.handle, "GetFactory2")));
            if (get_factory)
                entry.factory = get_factory();
            else
                entry.free();
        }
        entries_.push_back(std::move(entry));
    }
}

std::vector<base::h_factory*> module_list::factories() const
{
    std::vector<base::h_factory*> out;
    out.reserve(entries_.size());
    for (const s_module_entry& entry : entries_)
        if (entry.factory)
            out.push_back(entry.factory);
    return out;
}

void module_list::list_interfaces(std::vector<const char*>* out) const
{
    std::size_t total = 0;
    for (const s_module_entry& entry : entries_)
        if (entry.factory)
            total += entry.factory->enum_interfaces(0, nullptr);
    out->reserve(out->size() + total);
    for (const s_module_entry& entry : entries_) {
        if (!entry.factory)
            continue;
        const u32 count = entry.factory->enum_interfaces(0, nullptr);
        for (u32 i = 0; i < count; ++i) {
            const char* name = nullptr;
            if (entry.factory->enum_interfaces(i, &name))
                out->push_back(name);
        }
    }
}

void collect_module_files(const std::vector<std::string>& folders, const std::vector<std::string>* codelib_names,
                          base::h_strlist* out)
{
    for (const std::string& folder : folders) {
        if (!base::test_path_rw(folder.c_str()))
            continue;
        if (!codelib_names) {
            base::find_files(folder.c_str(), "*.codelib", out);
            continue;
        }
        for (const std::string& name : *codelib_names)
            out->add_joined(folder.c_str(), name.c_str(), 0);
    }
}

} // namespace shell
