/*
 * Answers each lookup by asking the loaded modules in turn until one gives a non-null result. The
 * first lookup triggers a single disk scan that fills the sorted module list, and later ones reuse
 * it, so set_folder must come before that scan to affect it. find_module passes its target and
 * result through members shared with the enumeration callback, so such calls on one object must
 * not overlap.
 */
#include "shell/data/resman.h"

#include <algorithm>

#include "api/shell/arcman.h"
#include "core/dirs.h"
#include "core/objman.h"
#include "shell/system/activation.h"

namespace shell {

namespace {

constexpr const char* module_mask = "*.reslib";

// Languages tried for every module, after the user's own.
constexpr LANGID fallback_languages[] = {0x19, 0x419, 0, 0x409};

} // namespace

resource_modules::resource_modules(i_objman* manager) : manager_(manager) {}

resource_modules::~resource_modules()
{
    // Handles from load_resource point into these mappings and are invalid from here on.
    for (const module& m : modules_)
        FreeLibrary(m.handle);
}

void resource_modules::set_folder(const char* folder)
{
    folder_ = folder ? folder : "";
}

std::vector<std::string> resource_modules::module_paths() const
{
    std::vector<std::string> paths;
    for (const module& m : modules_)
        paths.push_back(m.path);
    return paths;
}

void resource_modules::load_modules()
{
    if (scanned_)
        return;
    // Set before scanning, so a scan that finds nothing is not repeated either.
    scanned_ = true;
    base::h_strlist found;
    h_arcman* arcman = manager_ ? manager_->get_arcman() : nullptr;
    const u32 n = arcman ? arcman->folder_count() : 0;
    for (u32 i = 0; i < n; ++i) {
        std::string dir;
        arcman->folder_path_str(&dir, folder_.c_str(), i);
        base::find_files(dir.c_str(), module_mask, &found);
    }
    // Searched even without an archive manager; coming last does not lower its rank, since
    // add_module orders by path.
    base::find_files(folder_.c_str(), module_mask, &found);
    for (u32 i = 0; i < found.count(); ++i)
        add_module(found.get(i));
}

void resource_modules::add_module(const char* path)
{
    // One search gives both the duplicate test and the insertion point: with a and c loaded, b
    // goes in at index 1 and a second a is skipped.
    auto at = std::lower_bound(modules_.begin(), modules_.end(), path,
                               [](const module& m, const char* p) { return m.path.compare(p) < 0; });
    if (at != modules_.end() && at->path == path)
        return;
    HMODULE handle;
    {
        activation_scope scope;
        handle = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    if (handle)
        modules_.insert(at, module{path, handle});
}

template <class Handle, class Load> Handle resource_modules::first_hit(Load&& load)
{
    load_modules();
    for (const module& m : modules_) {
        if (Handle h = load(m.handle))
            return h;
    }
    return nullptr;
}

BOOL CALLBACK resource_modules::on_resource_name(HMODULE, LPCSTR, LPSTR name, LONG_PTR self)
{
    auto* me = reinterpret_cast<resource_modules*>(self);
    // A string name is a pointer, so it is ruled out before the comparison; an id above 65535
    // therefore never matches.
    if (IS_INTRESOURCE(name) && reinterpret_cast<ULONG_PTR>(name) == me->wanted_id_) {
        me->found_ = true;
        return FALSE; // stop enumerating
    }
    return TRUE;
}

HMODULE resource_modules::find_module(u32 id, const char* type, u32)
{
    return first_hit<HMODULE>([&](HMODULE m) -> HMODULE {
        wanted_id_ = id;
        found_ = false;
        // The return value cannot signal a hit, because stopping early also makes it FALSE; found_
        // does.
        EnumResourceNamesA(m, type, on_resource_name, reinterpret_cast<LONG_PTR>(this));
        return found_ ? m : nullptr;
    });
}

HGLOBAL resource_modules::load_resource(u16 id, const char* type, u32)
{
    return first_hit<HGLOBAL>([&](HMODULE m) -> HGLOBAL {
        HRSRC found = FindResourceExA(m, type, MAKEINTRESOURCEA(id), GetUserDefaultLangID());
        // Module order outranks language: a fallback match in the first module beats a
        // user-language match in the second.
        for (LANGID language : fallback_languages) {
            if (found)
                break;
            found = FindResourceExA(m, type, MAKEINTRESOURCEA(id), language);
        }
        return found ? LoadResource(m, found) : nullptr;
    });
}

HACCEL resource_modules::load_accelerators(const char* name, u32)
{
    return first_hit<HACCEL>([&](HMODULE m) { return LoadAcceleratorsA(m, name); });
}

HANDLE resource_modules::load_image(const char* name, u32 type, int cx, int cy, u32 flags, u32)
{
    return first_hit<HANDLE>([&](HMODULE m) { return LoadImageA(m, name, type, cx, cy, flags); });
}

// The caller must destroy the returned menu unless it is assigned to a window.
HMENU resource_modules::load_menu(const char* name, u32)
{
    return first_hit<HMENU>([&](HMODULE m) { return LoadMenuA(m, name); });
}

} // namespace shell
