#pragma once
// Arrays of {key, value} pairs kept sorted by key: a halving search and an insert after every
// equal key. The object manager's key tables and the dialogs' tree maps use them.
#include "core/array.h"

namespace base {

struct s_u32_pair {
    u32 key;
    u32 value;
};
static_assert(sizeof(s_u32_pair) == 8);

// Position of a pair with key (whichever equal key the search meets first), or -1.
inline int find_sorted_pair(const h_array<s_u32_pair>* pairs, const u32* key)
{
    i64 low = 0;
    i64 high = static_cast<i64>(pairs->size()) - 1;
    while (low <= high) {
        const i64 mid = (low + high) / 2;
        const u32 at = (*pairs)[static_cast<u32>(mid)].key;
        if (at == *key)
            return static_cast<int>(mid);
        if (*key < at)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return -1;
}

// Inserts {key, value} after every pair whose key is not above key; returns its position.
// A full array grows to exactly one more element.
inline u32 insert_sorted_pair(h_array<s_u32_pair>* pairs, const u32* key, const u32* value)
{
    const int found = find_sorted_pair(pairs, key);
    u32 pos = 0;
    if (found >= 0) {
        pos = static_cast<u32>(found);
    } else {
        // where the search met: the first key above key
        u32 low = 0, high = pairs->size();
        while (low < high) {
            const u32 mid = low + (high - low) / 2;
            if ((*pairs)[mid].key < *key)
                low = mid + 1;
            else
                high = mid;
        }
        pos = low;
    }
    while (pos < pairs->size() && (*pairs)[pos].key <= *key)
        ++pos;
    const u32 count = pairs->size();
    if (count == pairs->capacity())
        pairs->reserve_exact(count + 1);
    pairs->resize(count + 1);
    for (u32 i = count; i > pos; --i)
        (*pairs)[i] = (*pairs)[i - 1];
    (*pairs)[pos] = s_u32_pair{*key, *value};
    return pos;
}

} // namespace base
