#pragma once
// textpack_view: the checked view of one text pack, the one place that bounds its offsets and
// counts. attach refuses bytes that cannot hold the header, the group array and the group hash.
// After that every record it hands out lies inside the pack, with its name terminated within its
// field; a group, key or variant array that reaches outside, or a hash table whose size is not a
// power of two of at least 2, counts as missing. Records may lie at any alignment and are read in
// place.
#include "api/shell/textpack.h"

namespace shell {

// A key found in a pack, with its checked variant array.
struct s_text_hit {
    const s_text_variant* variants = nullptr;
    u32 count = 0;
};

class textpack_view {
public:
    bool attach(const void* data, u64 size);

    const u8* data() const { return data_; }
    u64 size() const { return size_; }
    u32 group_hash_size() const { return group_hash_size_; }

    // The group record named group, whose hash over this pack's group hash size is h (unused
    // without a group hash); null when there is none.
    const u8* find_group(const char* group, u32 h) const;
    // key in a group record from find_group; false when the group does not hold it.
    bool find_key(const u8* group, const char* key, s_text_hit* hit) const;
    // The text of a variant inside this pack, or null when its text does not end inside.
    const char* text(const s_text_variant* variant) const;
    // Whether the bytes [p, p + n) lie inside the pack.
    bool holds(const void* p, u64 n) const;

private:
    // The n bytes at offset, or null when they reach outside.
    const u8* span(u64 offset, u64 n) const;
    const u8* hash_table(u32 offset, u32 size) const;
    // A record of record_size bytes at offset whose leading 32-byte name is terminated and equals name.
    const u8* named_record(u32 offset, u32 record_size, const char* name) const;

    const u8* data_ = nullptr;
    u64 size_ = 0;
    u32 group_count_ = 0;
    u32 group_offset_ = 0;
    u32 group_hash_size_ = 0;
    const u8* group_hash_ = nullptr;
};

} // namespace shell
