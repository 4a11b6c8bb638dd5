#pragma once
// Arrays of {key, value} pairs kept sorted by key: a halving search and an insert after every
// equal key. The object manager's key tables and the dialogs' tree maps use them. Keys are
// unsigned integers (a handle is stored as its uintptr_t, never cut to 32 bits).
#include <cstdint>
#include <type_traits>

#include "core/array.h"

namespace base {

template <class K, class V> struct s_sorted_pair {
    static_assert(std::is_unsigned_v<K>, "keys compare as unsigned numbers");
    K key;
    V value;
};

using s_u32_pair = s_sorted_pair<u32, u32>;
static_assert(sizeof(s_u32_pair) == 8);

// Position of a pair with key (whichever equal key the search meets first), or -1.
template <class K, class V> int find_sorted_pair(const h_array<s_sorted_pair<K, V>>* pairs, const K* key)
{
    i64 low = 0;
    i64 high = static_cast<i64>(pairs->size()) - 1;
    while (low <= high) {
        const i64 mid = (low + high) / 2;
        const K at = (*pairs)[static_cast<u32>(mid)].key;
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
template <class K, class V> u32 insert_sorted_pair(h_array<s_sorted_pair<K, V>>* pairs, const K* key, const V* value)
{
    u32 low = 0, high = pairs->size();
    while (low < high) { // the first pair whose key is above key
        const u32 mid = low + (high - low) / 2;
        if (!(*key < (*pairs)[mid].key))
            low = mid + 1;
        else
            high = mid;
    }
    const u32 pos = low;
    const u32 count = pairs->size();
    if (count == pairs->capacity())
        pairs->reserve_exact(count + 1);
    pairs->resize(count + 1);
    for (u32 i = count; i > pos; --i)
        (*pairs)[i] = (*pairs)[i - 1];
    (*pairs)[pos] = s_sorted_pair<K, V>{*key, *value};
    return pos;
}

} // namespace base
