#pragma once
// The archive file: one read-only file that bundles many data files, each found by its name, type
// and locale. The index block (header, hash table, directory) is mapped once; entry data are mapped
// on demand, one view per use. Every module that maps entries compiles this one definition, so it
// lives here in full.
//
// Layout (little-endian, offsets from the start of the file):
//   0x00 "QKP3", u32 entry count, u32 hash size N (0 = linear search, else a power of two >= 2),
//   0x10 u64 index block size = 0x40 + N*8 + count*128, then N s_hash_slot and count
//   s_arc_dir_entry. A slot carries the entry's index; the key hash runs str_hash over the name,
//   the type and the locale in turn, carrying h and restarting the multiplier for each string.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "api/shell/arc_lookup.h"
#include "core/fmap.h"
#include "core/hash.h"
#include "core/memory.h"
#include "core/sync.h"
#include "core/text.h"

namespace fmap {

inline constexpr char arc_magic[4] = {'Q', 'K', 'P', '3'};
inline constexpr u32 arc_key_chars = 32;

struct s_arc_header {
    char magic[4];
    u32 entry_count;
    u32 hash_size;
    u32 reserved0;
    u64 index_size;
    u8 reserved1[40];
};
static_assert(sizeof(s_arc_header) == 0x40);
static_assert(offsetof(s_arc_header, hash_size) == 0x08 && offsetof(s_arc_header, index_size) == 0x10);

struct s_arc_dir_entry {
    u8 reserved0[8];
    u64 offset; // of the entry's data in the file
    u64 size;   // of the entry's data
    u8 reserved1[8];
    char name[arc_key_chars];   // the bare file name, without folder and extension
    char type[arc_key_chars];   // "config", "text", "texture", ...
    char locale[arc_key_chars]; // "loc_rus", "loc_eng", ..., or "loc_def"
};
static_assert(sizeof(s_arc_dir_entry) == 128);
static_assert(offsetof(s_arc_dir_entry, offset) == 0x08 && offsetof(s_arc_dir_entry, size) == 0x10);
static_assert(offsetof(s_arc_dir_entry, name) == 0x20 && offsetof(s_arc_dir_entry, type) == 0x40 &&
              offsetof(s_arc_dir_entry, locale) == 0x60);

// The slot hash of a key triple for a table of hash_size slots. Null strings read as empty.
inline u32 arc_key_hash(const char* name, const char* type, const char* locale, u32 hash_size)
{
    u32 h = base::str_hash_continue(name, hash_size, 0);
    h = base::str_hash_continue(type, hash_size, h);
    return base::str_hash_continue(locale, hash_size, h);
}

// A checked view of an archive's index block. attach refuses a block that does not describe a
// sound archive of file_size bytes: a short block, a wrong magic, a hash size that is not 0 or a
// power of two of at least 2, a slot that names no entry, a key without its terminator, or entry
// data that lie outside the file. Once attached, everything it hands out lies inside the block.
class arc_index {
public:
    bool attach(const void* block, u64 available, u64 file_size)
    {
        *this = arc_index{};
        if (!block || available < sizeof(s_arc_header))
            return false;
        const auto* header = static_cast<const s_arc_header*>(block);
        if (std::memcmp(header->magic, arc_magic, sizeof arc_magic) != 0)
            return false;
        const u32 count = header->entry_count;
        const u32 hash_size = header->hash_size;
        if (hash_size == 1 || (hash_size & (hash_size - 1)) != 0)
            return false;
        const u64 needed =
            sizeof(s_arc_header) + u64{hash_size} * sizeof(base::s_hash_slot) + u64{count} * sizeof(s_arc_dir_entry);
        if (header->index_size < needed || needed > available)
            return false;
        const auto* bytes = static_cast<const u8*>(block);
        const auto* slots = reinterpret_cast<const base::s_hash_slot*>(bytes + sizeof(s_arc_header));
        const auto* dir = reinterpret_cast<const s_arc_dir_entry*>(slots + hash_size);
        for (u32 i = 0; i < hash_size; ++i) {
            if ((slots[i].tag & base::slot_used) && slots[i].index >= count)
                return false;
        }
        for (u32 i = 0; i < count; ++i) {
            if (!entry_sound(dir[i], file_size))
                return false;
        }
        slots_ = slots;
        dir_ = dir;
        count_ = count;
        hash_size_ = hash_size;
        mark_slots();
        lookup_.build(slots, hash_size, dir, count,
                      [&](const s_arc_dir_entry& e) { return arc_key_hash(e.name, e.type, e.locale, hash_size); });
        return true;
    }

    u32 count() const { return count_; }
    u32 hash_size() const { return hash_size_; }
    const s_arc_dir_entry* entries() const { return dir_; }
    // The bytes of the in-memory look-up index beside the mapped block.
    std::size_t lookup_bytes() const { return lookup_.memory_bytes(); }

    // The index of the entry with exactly these keys, or none_u32. Null strings read as empty.
    u32 find(const char* name, const char* type, const char* locale) const
    {
        return lookup_.ready() ? lookup_.find(name, type, locale, dir_) : probe(name, type, locale);
    }

    // The same answer read from the stored table itself, slot by slot (or the directory in order).
    u32 probe(const char* name, const char* type, const char* locale) const
    {
        name = name ? name : "";
        type = type ? type : "";
        locale = locale ? locale : "";
        auto matches = [&](const s_arc_dir_entry& e) {
            return std::strcmp(e.name, name) == 0 && std::strcmp(e.type, type) == 0 &&
                   std::strcmp(e.locale, locale) == 0;
        };
        if (hash_size_ == 0) {
            for (u32 i = 0; i < count_; ++i) {
                if (matches(dir_[i]))
                    return i;
            }
            return none_u32;
        }
        const u32 h = arc_key_hash(name, type, locale, hash_size_);
        const u32 mark = name_mark(name);
        u32 at = 0; // the slot that probe_slots last read, which is the one it then asks match about
        const u32 pos = base::probe_slots(
            hash_size_, h,
            [&](u32 i) {
                at = i;
                return slots_[i];
            },
            [&](const base::s_hash_slot& slot) { return slot_marks_[at] == mark && matches(dir_[slot.index]); });
        return pos == none_u32 ? none_u32 : slots_[pos].index;
    }

private:
    static bool terminated(const char (&key)[arc_key_chars]) { return std::memchr(key, 0, arc_key_chars) != nullptr; }

    static bool entry_sound(const s_arc_dir_entry& e, u64 file_size)
    {
        return terminated(e.name) && terminated(e.type) && terminated(e.locale) && e.offset <= file_size &&
               e.size <= file_size - e.offset;
    }

    // A second hash of a name, from another multiplier sequence than the slot hash's. Equal names
    // have equal marks, so a slot whose mark differs is passed over without reading its entry.
    static u32 name_mark(const char* name) { return base::str_hash_continue(name, 1u << 31, 0); }

    // The key hash folds the name under the type's and the locale's multipliers, so the keys of
    // one type and locale share few slot hashes and a probe meets long runs of equal tags. The
    // marks, side by side in probe order, spare the directory reads (and cache misses) of those
    // runs: 4 bytes a slot, made once at attach.
    void mark_slots()
    {
        slot_marks_.assign(hash_size_, 0);
        for (u32 i = 0; i < hash_size_; ++i) {
            if (slots_[i].tag & base::slot_used)
                slot_marks_[i] = name_mark(dir_[slots_[i].index].name);
        }
    }

    const base::s_hash_slot* slots_ = nullptr;
    const s_arc_dir_entry* dir_ = nullptr;
    u32 count_ = 0;
    u32 hash_size_ = 0;
    std::vector<u32> slot_marks_; // name_mark of each used slot's entry
    arc_lookup lookup_;           // the answers of probe, by a hash of the whole key
};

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
