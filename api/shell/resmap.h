#pragma once
// The archive file: one read-only file that bundles many data files, each found by its name, type
// and locale. The index block (header, hash table, directory) is mapped once; entry data are mapped
// on demand, one view per use. Every module that maps entries compiles this one definition, so it
// lives here in full. The stored layout and the index's checked view are in api/shell/arc_index.h.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "api/shell/arc_index.h"
#include "core/fmap.h"
#include "core/hash.h"
#include "core/memory.h"
#include "core/sync.h"
#include "core/text.h"

namespace fmap {

// The base that marks an open archive to the modules that receive one; it has no operations.
class h_resmap_ {
protected:
    ~h_resmap_() = default;
};

// One open archive. Every index and view operation holds the archive's lock, which is re-entrant,
// so the modules that map entries of one archive from several threads share it safely.
class h_resmap : public core::s_sync, public h_fmap, public h_resmap_ {
public:
    h_resmap() = default;
    ~h_resmap() override { close_locked(); }

    // Opens and maps the archive's index. False on any failure (a missing, short, foreign or damaged
    // file), with the archive left closed. A second open replaces the first.
    bool open(const char* path)
    {
        core::s_lock lock(*this);
        close_locked();
        if (!h_fmap::open(base::file_stem(path).c_str(), path))
            return close_failed();
        const auto* header = static_cast<const s_arc_header*>(map_view(0, sizeof(s_arc_header)));
        if (!header)
            return close_failed();
        const bool magic_ok = std::memcmp(header->magic, arc_magic, sizeof arc_magic) == 0;
        const u64 index_size = header->index_size;
        unmap_view(header);
        if (!magic_ok || index_size < sizeof(s_arc_header))
            return close_failed();
        index_view_ = map_view(0, index_size);
        if (!index_view_ || !index_.attach(index_view_, index_size, file_size()))
            return close_failed();
        return true;
    }

    // Unmaps the index and closes the file.
    void close_locked()
    {
        core::s_lock lock(*this);
        if (index_view_)
            unmap_view(index_view_);
        index_view_ = nullptr;
        index_ = arc_index{};
        close();
    }

    // The directory and its entry count; null and 0 while closed.
    const s_arc_dir_entry* entries(u32* count)
    {
        core::s_lock lock(*this);
        *count = index_.count();
        return index_.count() ? index_.entries() : nullptr;
    }

    // Index of the entry with exactly these keys (null reads as empty), or none_u32.
    u32 find(const char* name, const char* type, const char* locale)
    {
        core::s_lock lock(*this);
        return index_.find(name, type, locale);
    }

    // The directory record of entry, or null when there is no such entry.
    const s_arc_dir_entry* entry(u32 entry)
    {
        core::s_lock lock(*this);
        return entry < index_.count() ? &index_.entries()[entry] : nullptr;
    }

    // A new read-only view of the entry's data, released with unmap_view. Null for none_u32, for
    // an entry of size 0 (it has no bytes to view) or when the archive is closed.
    const void* map_entry(u32 entry)
    {
        core::s_lock lock(*this);
        if (entry >= index_.count())
            return nullptr;
        const s_arc_dir_entry& e = index_.entries()[entry];
        return e.size ? map_view(e.offset, e.size) : nullptr;
    }

    // Releases a view under the archive's lock: the notes of the views are shared with map_entry.
    void unmap_view(const void* view)
    {
        core::s_lock lock(*this);
        h_fmap::unmap_view(view);
    }

private:
    bool close_failed()
    {
        close_locked();
        return false;
    }

    const void* index_view_ = nullptr;
    arc_index index_; // the checked reading of index_view_
};

} // namespace fmap

// An archive entry handed to other modules: the entry and its archive, and a view when mapped.
struct s_arc_entry_ref {
    const void* view = nullptr;
    u32 entry = none_u32;
    fmap::h_resmap* archive = nullptr;
};

// A whole file or archive entry in memory. A disk file is a 16-byte aligned buffer of size bytes;
// an archive entry names its archive and entry and is mapped by its reader when needed.
struct s_file_data {
    u64 size = 0;
    void* data = nullptr;
    u32 entry = none_u32;
    fmap::h_resmap* archive = nullptr;
};

// Gives the held bytes back: unmaps the entry's view or frees the buffer. The entry reference
// stays, so the record can be mapped again.
inline void release_file_data(s_file_data* file)
{
    if (file->data) {
        if (file->archive)
            file->archive->unmap_view(file->data);
        else
            base::aligned_free(file->data);
    }
    file->size = 0;
    file->data = nullptr;
}
