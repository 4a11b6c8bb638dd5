/*
 * Counts heap calls by swapping function addresses in import tables for forwards that look at the
 * call stack. The order is install, start, stop and then places: install records and replaces the
 * slots, start clears the results and raises the counting flag, and stop lowers it and restores
 * the slots. In between, a forward calls note, which searches the stack for a counted module and
 * updates the total and the table of places, before passing the call on. The results stay readable
 * after stop until the next start.
 */
#include "sample/module/alloc_counter.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace sample {

namespace {

constexpr u32 most_modules = 4;
constexpr u32 most_places = 32;
constexpr u32 frames_looked_at = 12;
constexpr u32 most_patches = 4 * (most_modules + 1); // every hook in the modules and the C++ run-time

struct s_range {
    uintptr_t begin = 0, end = 0;
};

s_range counted_modules[most_modules];
// Runs parallel to counted_modules. Modules that are not loaded are skipped, so the positions can
// differ: if the second of three is absent, the third sits at 1 here with index 2.
u32 counted_module_index[most_modules]; // in the list given to install
u32 counted_module_count = 0;
alloc_counter::s_place places_seen[most_places];
std::atomic<u32> place_count{0};
std::atomic<bool> counting{false};
std::atomic<u32> allocations{0};
bool installed = false;

// An import slot that install replaced, and what it held.
struct s_patch {
    uintptr_t* slot;
    uintptr_t original;
};
s_patch patches[most_patches];
u32 patch_count = 0;

using malloc_fn = void* (*)(size_t);
using calloc_fn = void* (*)(size_t, size_t);
using realloc_fn = void* (*)(void*, size_t);
using aligned_fn = void* (*)(size_t, size_t);
// The forwards call through these variables, which install does not change; going through a
// replaced slot could lead back into the forward.
malloc_fn real_malloc = &std::malloc;
calloc_fn real_calloc = &std::calloc;
realloc_fn real_realloc = &std::realloc;
aligned_fn real_aligned = &_aligned_malloc;

// Counts the place once more, or notes it when there is room. Only the host thread draws frames,
// so the table is not shared between threads.
void count_place(u32 module, u32 offset)
{
    const u32 n = place_count.load();
    for (u32 i = 0; i < n; ++i)
        if (places_seen[i].module == module && places_seen[i].offset == offset) {
            ++places_seen[i].count;
            return;
        }
    // When the table is full a new place is dropped, though known ones go on counting, so the
    // counts of the places can add up to less than the total.
    if (n < most_places) {
        places_seen[n] = {module, offset, 1};
        place_count = n + 1;
    }
}

void note()
{
    if (!counting.load(std::memory_order_relaxed))
        return;
    void* frames[frames_looked_at];
    // The 2 skips note and the forward that called it, so the walk begins with the forward's
    // caller.
    const USHORT n = RtlCaptureStackBackTrace(2, frames_looked_at, frames, nullptr);
    for (USHORT i = 0; i < n; ++i) {
        const auto at = reinterpret_cast<uintptr_t>(frames[i]);
        // The innermost frame inside a counted module wins and ends the search, so a call counts
        // at most once. For an operator new the first frame lies in the C++ run-time, and the
        // engine's own frame comes after it.
        for (u32 m = 0; m < counted_module_count; ++m)
            if (at >= counted_modules[m].begin && at < counted_modules[m].end) {
                allocations.fetch_add(1, std::memory_order_relaxed);
                count_place(counted_module_index[m], static_cast<u32>(at - counted_modules[m].begin));
                return;
            }
    }
}

void* counting_malloc(size_t n)
{
    // Noted before the real call, so a request that fails is counted too.
    note();
    return real_malloc(n);
}
void* counting_calloc(size_t n, size_t size)
{
    note();
    return real_calloc(n, size);
}
void* counting_realloc(void* p, size_t n)
{
    note();
    return real_realloc(p, n);
}
void* counting_aligned(size_t n, size_t alignment)
{
    note();
    return real_aligned(n, alignment);
}

struct s_hook {
    const char* name;
    void* replacement;
};
const s_hook hooks[] = {
    {"malloc", reinterpret_cast<void*>(&counting_malloc)},
    {"calloc", reinterpret_cast<void*>(&counting_calloc)},
    {"realloc", reinterpret_cast<void*>(&counting_realloc)},
    {"_aligned_malloc", reinterpret_cast<void*>(&counting_aligned)},
};

void write_slot(uintptr_t* slot, uintptr_t value)
{
    DWORD old = 0;
    // Import slots may lie in read-only pages, so the page is opened for the write and then given
    // back its former protection.
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, old, &old);
}

// Replaces module's imports of the hooked functions from msvcrt.dll, noting what each slot held.
void patch_imports(HMODULE module)
{
    auto* base = reinterpret_cast<u8*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // No import directory means nothing to replace.
    if (!dir.VirtualAddress)
        return;
    for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name; ++imp) {
        // The loader has overwritten the FirstThunk entries with addresses, so the names can be
        // read only through OriginalFirstThunk.
        if (_stricmp(reinterpret_cast<const char*>(base + imp->Name), "msvcrt.dll") != 0 || !imp->OriginalFirstThunk)
            continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
        // Both arrays have the same order: the name at position i belongs to the slot at position
        // i.
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const char* name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
            for (const s_hook& hook : hooks) {
                // With no room left to record a slot it stays as it is, because stop could not
                // restore it.
                if (std::strcmp(name, hook.name) != 0 || patch_count == most_patches)
                    continue;
                auto* slot = reinterpret_cast<uintptr_t*>(&slots->u1.Function);
                patches[patch_count++] = {slot, *slot};
                write_slot(slot, reinterpret_cast<uintptr_t>(hook.replacement));
            }
        }
    }
}

s_range range_of(HMODULE module)
{
    const auto* base = reinterpret_cast<const u8*>(module);
    const auto* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    // The end is exclusive, as the comparison in note expects.
    return {reinterpret_cast<uintptr_t>(base), reinterpret_cast<uintptr_t>(base) + nt->OptionalHeader.SizeOfImage};
}

} // namespace

bool alloc_counter::install(const char* const* modules, u32 count)
{
    // A second call before stop patches nothing and repeats the first answer.
    if (installed)
        return counted_module_count > 0;
    counted_module_count = 0;
    // GetModuleHandleA finds only modules already loaded. This test comes before any patching, so
    // a failure here leaves no slot changed.
    HMODULE runtime = GetModuleHandleA("libstdc++-6.dll");
    if (!runtime)
        return false;
    for (u32 i = 0; i < count && counted_module_count < most_modules; ++i) {
        HMODULE m = GetModuleHandleA(modules[i]);
        if (!m)
            continue;
        counted_module_index[counted_module_count] = i;
        counted_modules[counted_module_count++] = range_of(m);
        patch_imports(m);
    }
    patch_imports(runtime);
    // Set even when no listed module was found: the run-time's slots are replaced by now, and stop
    // has to put them back.
    installed = true;
    return counted_module_count > 0;
}

void alloc_counter::start()
{
    allocations = 0;
    place_count = 0;
    // Raised last, so that counting begins on cleared results.
    counting = true;
}

u32 alloc_counter::stop()
{
    counting = false;
    // Goes from last to first, so that a slot recorded twice, as when a module is listed twice,
    // ends with its earliest value.
    for (u32 i = patch_count; i-- > 0;)
        write_slot(patches[i].slot, patches[i].original);
    patch_count = 0;
    installed = false;
    return allocations;
}

u32 alloc_counter::places(s_place* out, u32 max)
{
    const u32 n = std::min(max, place_count.load());
    std::copy(places_seen, places_seen + n, out);
    return n;
}

} // namespace sample
