#pragma once
// Hashed indexes for the writers: open-addressing tables of s_hash_slot over string keys, each
// key probed linearly from its str_hash, as every reader of the formats looks them up.
#include <string>
#include <vector>

#include "core/hash.h"
#include "pack/bytes.h"

namespace pack {

// A table of size slots (a power of two above the key count) where the key of hash hashes[i]
// leads to indexes[i], each placed at the first free slot from its hash on.
inline std::vector<base::s_hash_slot> slot_table_of_hashes(const std::vector<u32>& hashes,
                                                           const std::vector<u32>& indexes, u32 size)
{
    std::vector<base::s_hash_slot> slots(size, base::s_hash_slot{0, 0});
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        u32 pos = hashes[i];
        while (slots[pos].tag & base::slot_used)
            pos = (pos + 1) & (size - 1);
        slots[pos] = {hashes[i] | base::slot_used, indexes[i]};
    }
    return slots;
}

// The same over string keys hashed with str_hash.
inline std::vector<base::s_hash_slot> slot_table(const std::vector<std::string>& keys, const std::vector<u32>& indexes,
                                                 u32 size)
{
    std::vector<u32> hashes;
    hashes.reserve(keys.size());
    for (const std::string& k : keys) {
        const char* key = k.c_str();
        hashes.push_back(base::str_hash(&key, size));
    }
    return slot_table_of_hashes(hashes, indexes, size);
}

inline void put_slots(byte_writer* out, const std::vector<base::s_hash_slot>& slots)
{
    for (const base::s_hash_slot& slot : slots) {
        out->put_u32(slot.tag);
        out->put_u32(slot.index);
    }
}

} // namespace pack
