/*
 * Maps a file read-only and hands out pointers into views of it. A request is checked against the
 * file size, widened to an aligned range, mapped, and its pointer shifted back to the requested
 * byte. The notes lead from that pointer to the view's real base, which unmapping needs.
 */
#include "core/fmap.h"

namespace fmap {

h_fmap::h_fmap()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    granularity_ = info.dwAllocationGranularity;
    page_size_ = info.dwPageSize;
}

h_fmap::~h_fmap()
{
    close();
}

bool h_fmap::open(const char* name, const char* path)
{
    close();
    if (name && *name)
        name_ = name;
    if (path && *path)
        path_ = path;
    if (!path || !*path)
        return false;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_READONLY | FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // Stored only once valid, so file_ is either null or an open handle, which is what close tests
    // for.
    file_ = file;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file_, &size)) {
        close();
        return false;
    }
    file_size_ = static_cast<u64>(size.QuadPart);
    mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
    return mapping_ != nullptr;
}

void h_fmap::close()
{
    if (mapping_)
        CloseHandle(mapping_);
    if (file_)
        CloseHandle(file_);
    mapping_ = nullptr;
    file_ = nullptr;
    file_size_ = 0;
    notes_.clear();
}

// With granularity 65536 and pages of 4096, offset 70000 and size 100 become 65536 and 8192, and
// 4464 is returned. Size 0 stays 0, which MapViewOfFile reads as up to the end.
u32 h_fmap::align_view(u64* offset, u64* size) const
{
    const u32 delta = granularity_ ? static_cast<u32>(*offset % granularity_) : 0;
    *offset -= delta;
    if (*size) {
        *size += delta;
        if (page_size_)
            *size = (*size + page_size_ - 1) / page_size_ * page_size_;
    }
    return delta;
}

const void* h_fmap::map_view(u64 offset, u64 size)
{
    if (!mapping_)
        return nullptr;
    // The request must lie inside the file; a mapping that reaches past its end fails.
    if (offset >= file_size_ || size > file_size_ - offset)
        return nullptr;
    u64 base_offset = offset;
    u64 base_size = size;
    const u32 delta = align_view(&base_offset, &base_size);
    // Rounding up to whole pages can pass the end of the file, where mapping would fail. In a file
    // of 70100 bytes, 8192 bytes from 65536 are cut to 4564.
    if (base_size > file_size_ - base_offset)
        base_size = file_size_ - base_offset;
    if (base_size > static_cast<u64>(static_cast<SIZE_T>(-1)))
        return nullptr;
    void* view = MapViewOfFile(mapping_, FILE_MAP_READ, static_cast<DWORD>(base_offset >> 32),
                               static_cast<DWORD>(base_offset), static_cast<SIZE_T>(base_size));
    return note_view(delta, view);
}

const void* h_fmap::note_view(u32 delta, void* view)
{
    if (!view)
        return nullptr;
    ++open_views_;
    // An unshifted pointer is its own base and gets no note; unmap_view then releases the pointer
    // as given.
    if (delta == 0)
        return view;
    const void* user = static_cast<const char*>(view) + delta;
    auto [it, added] = notes_.try_emplace(user, view_note{view, 1});
    if (!added)
        ++it->second.references;
    return user;
}

void h_fmap::unmap_view(const void* user)
{
    if (!mapping_ || !user)
        return;
    const void* base = user;
    auto it = notes_.find(user);
    if (it != notes_.end()) {
        base = it->second.base;
        if (it->second.references > 0 && --it->second.references == 0)
            notes_.erase(it);
    }
    if (UnmapViewOfFile(base) && open_views_ > 0)
        --open_views_;
}

} // namespace fmap
