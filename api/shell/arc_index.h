#pragma once
// The archive file's stored layout and the checked view of its index block: plain C++ over the
// bytes, apart from the file mapping that h_resmap (api/shell/resmap.h) adds.
//
// Layout (little-endian, offsets from the start of the file):
//   0x00 "QKP3", u32 entry count, u32 hash size N (0 = linear search, else a power of two >= 2),
//   0x10 u64 index block size = 0x40 + N*8 + count*128, then N s_hash_slot and count
//   s_arc_dir_entry. A slot carries the entry's index; the key hash runs str_hash over the name,
//   the type and the locale in turn, carrying h and restarting the multiplier for each string.
#include <cstddef>
#include <cstring>
#include <vector>

#include "api/shell/arc_lookup.h"
#include "core/hash.h"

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

} // namespace fmap
