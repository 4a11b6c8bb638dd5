#pragma once
// fmap::h_fmap: a file opened read-only as a memory mapping that hands out views of byte ranges.
// Views start on the allocation granularity, so a view of an arbitrary offset maps the aligned
// range around it and hands out a pointer to the requested byte; the real base is noted so that
// the view can be released by the pointer handed out. Takes no lock (h_resmap adds one).
#include <windows.h>

#include <map>
#include <string>

#include "core/types.h"

namespace fmap {

class h_fmap {
public:
    h_fmap();
    h_fmap(const h_fmap&) = delete;
    h_fmap& operator=(const h_fmap&) = delete;
    virtual ~h_fmap();

    // Opens path for reading and maps the whole file. An empty path opens nothing: false.
    bool open(const char* name, const char* path);
    // Releases the handles and the notes. Views still mapped stay readable until unmapped, but
    // must be released before close, since their notes are gone afterwards.
    void close();

    // Address of byte offset of the file, valid for size bytes (size 0: to the end of the file).
    // Null when nothing is open or the range does not lie inside the file.
    const void* map_view(u64 offset, u64 size);
    void unmap_view(const void* user);

    // Moves offset down to the granularity and grows a non-zero size by the same amount, then
    // rounds the size up to whole pages. Returns how far offset moved.
    u32 align_view(u64* offset, u64* size) const;
    // Counts a fresh view and, when the user pointer differs from its base, notes the base.
    const void* note_view(u32 delta, void* view);

    bool is_open() const { return mapping_ != nullptr; }
    u64 file_size() const { return file_size_; }
    u32 open_views() const { return open_views_; }
    u32 granularity() const { return granularity_; }
    u32 page_size() const { return page_size_; }
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }

private:
    struct view_note {
        void* base;
        u32 references;
    };

    HANDLE file_ = nullptr;
    HANDLE mapping_ = nullptr;
    std::string name_;
    std::string path_;
    u32 granularity_ = 0;
    u32 page_size_ = 0;
    u32 open_views_ = 0;
    std::map<const void*, view_note> notes_;
    u64 file_size_ = 0;
};

} // namespace fmap
