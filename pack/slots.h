#pragma once
// Hashed indexes for the writers: open-addressing tables of s_hash_slot over string keys, each
// key probed linearly from its str_hash, as every reader of the formats looks them up.
#include <string>
#include <vector>

#include "core/hash.h"
#include "pack/bytes.h"

namespace pack {

// A table of size slots (a power of two above the key count) where keys[i] leads to indexes[i].
inline std::vector<base::s_hash_slot> slot_table(const std::vector<std::string>& keys, const std::vector<u32>& indexes,
                                                 u32 size)
{
    std::vector<base::s_hash_slot> slots(size, base::s_hash_slot{0, 0});
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const char* key = keys[i].c_str();
        const u32 h = base::str_hash(&key, size);
        u32 pos = h;
        while (slots[pos].tag & base::slot_used)
            pos = (pos + 1) & (size - 1);
        slots[pos] = {h | base::slot_used, indexes[i]};
    }
    return slots;
}

inline void put_slots(byte_writer* out, const std::vector<base::s_hash_slot>& slots)
{
    for (const base::s_hash_slot& slot : slots) {
        out->put_u32(slot.tag);
        out->put_u32(slot.index);
    }
}

} // namespace pack
