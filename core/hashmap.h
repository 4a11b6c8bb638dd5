#pragma once
// base::h_hashmap: dense key and value arrays plus an open-addressing slot table with linear
// probing. The slot count is a power of two, at least 4 and at least load factor x capacity, so
// probing masks instead of dividing. Keys keep insertion order until an erase moves the last one.
#include <emmintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/array.h"
#include "core/hash.h"

namespace base {

namespace detail {

// Byte-wise equality of two C strings, 16 bytes at a time while neither 16-byte read can cross a
// page: bytes read past a terminator then lie on the string's own page, so they cannot fault, and
// the masks below never use them.
inline bool same_text(const char* a, const char* b)
{
    constexpr std::uintptr_t page = 4096, width = 16;
    auto whole_block_fits = [](const char* p) {
        return (reinterpret_cast<std::uintptr_t>(p) & (page - 1)) <= page - width;
    };
    const __m128i zero = _mm_setzero_si128();
    for (;;) {
        if (whole_block_fits(a) && whole_block_fits(b)) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
            const u32 same = static_cast<u32>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
            const u32 ends = static_cast<u32>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, zero)));
            // The first byte that differs or ends a: the texts are equal when it ends both.
            if (const u32 stop = (~same & 0xFFFFu) | ends)
                return (same >> std::countr_zero(stop)) & 1;
            a += width;
            b += width;
        } else {
            if (*a != *b)
                return false;
            if (!*a)
                return true;
            ++a;
            ++b;
        }
    }
}

} // namespace detail

// Key policies: equality for the key kinds of the engine, and the hash that their maps use, where
// it is fixed by the key type.
struct str_key {
    static bool equal(const char* a, const char* b) { return detail::same_text(a ? a : "", b ? b : ""); }
    static constexpr u32 (*hash)(const char* const* key, u32 slot_count) = &str_hash;
};

template <class K, class V, class KeyPolicy = str_key> class h_hashmap {
public:
    using hash_fn = u32 (*)(const K* key, u32 slot_count);

    explicit h_hashmap(hash_fn hash, u32 load_factor = 2, u32 capacity = 0)
        : hash_(hash), load_factor_(load_factor ? load_factor : 1)
    {
        set_capacity(capacity);
    }

    // Reserve: the arrays grow to exactly n and the slot table to fit n. Every live entry stays
    // findable, and the capacity never drops below the entries held.
    void set_capacity(u32 n)
    {
        if (n < keys_.size())
            n = keys_.size();
        keys_.reserve_exact(n);
        values_.reserve_exact(n);
        capacity_ = n; // only once the arrays hold it: a failed allocation leaves the map as it was
        if (rebuild_slots(n))
            reinsert_all();
    }

    // Grows the slot table to the smallest power of two not below load factor x n (at least 4).
    // Returns true when the table was replaced by a cleared, larger one.
    bool rebuild_slots(u32 n)
    {
        const u64 want64 = static_cast<u64>(load_factor_) * n;
        const u32 want = want64 > 0x80000000u ? 0x80000000u : (want64 < 4 ? 4 : static_cast<u32>(want64));
        const u32 slot_count = std::bit_ceil(want);
        if (slot_count <= slots_.size())
            return false;
        slots_.resize(slot_count);
        std::memset(static_cast<void*>(slots_.data()), 0, slot_count * sizeof(s_hash_slot));
        return true;
    }

    // The value of key, or end() when absent.
    V* find(const K* key)
    {
        const u32 pos = slot_position(*key);
        return pos == none_u32 ? end() : &values_[slots_[pos].index];
    }
    const V* find(const K* key) const { return const_cast<h_hashmap*>(this)->find(key); }
    V* find(const K& key) { return find(&key); }

    // Appends key and value without looking for an existing key (callers find first). Growth
    // doubles the capacity (at least 1) and re-inserts every key into a cleared table.
    V* insert(const K* key, const V* value)
    {
        const K key_copy = *key;
        const V value_copy = value ? *value : default_value_;
        if (keys_.size() >= capacity_) {
            if (capacity_ > 0x7FFFFFFFu)
                throw std::bad_alloc();
            set_capacity(capacity_ ? 2 * capacity_ : 1);
            clear_slots();
            reinsert_all();
        }
        keys_.push_back(&key_copy);
        values_.push_back(&value_copy);
        return insert_slot(&key_copy, keys_.size() - 1);
    }
    V* insert(const K& key, const V& value) { return insert(&key, &value); }

    // Gives entry index a slot on key's probe path. When every slot is used nothing is stored and
    // end() is returned.
    V* insert_slot(const K* key, u32 index)
    {
        const u32 h = hash_of(key);
        const u32 mask = slots_.size() - 1;
        for (u32 i = 0; i < slots_.size(); ++i) {
            s_hash_slot& slot = slots_[(h + i) & mask];
            if (!(slot.tag & slot_used)) {
                slot.tag = h | slot_used;
                slot.index = index;
                return &values_[index];
            }
        }
        return end();
    }

    // The slot that holds key, or null.
    s_hash_slot* find_slot_of_key(const K* key)
    {
        const u32 pos = slot_position(*key);
        return pos == none_u32 ? nullptr : &slots_[pos];
    }

    // Removes entry index: its slot is freed and the run of slots after it re-inserted (linear
    // probing deletion); the last entry then moves into index.
    void erase_at(u32 index)
    {
        if (index >= keys_.size())
            return;
        const u32 pos = slot_position(keys_[index]);
        if (pos != none_u32)
            free_slot_and_close_gap(pos);
        const u32 last = keys_.size() - 1;
        if (index != last) {
            s_hash_slot* moved = find_slot_of_key(&keys_[last]);
            keys_[index] = keys_[last];
            values_[index] = values_[last];
            if (moved)
                moved->index = index;
        }
        keys_.pop_back();
        values_.pop_back();
    }

    V* end() { return values_.data() + values_.size(); }
    const V* end() const { return values_.data() + values_.size(); }
    u32 size() const { return keys_.size(); }
    u32 capacity() const { return capacity_; }
    u32 slot_count() const { return slots_.size(); }
    const h_array<K>& keys() const { return keys_; }
    h_array<V>& values() { return values_; }
    const h_array<V>& values() const { return values_; }
    const h_array<s_hash_slot>& slots() const { return slots_; }
    const V& default_value() const { return default_value_; }

private:
    // A map made with its policy's own hash calls it directly, so that it can be inlined; any
    // other hash is called through the pointer.
    u32 hash_of(const K* key) const
    {
        if constexpr (requires { KeyPolicy::hash; }) {
            if (hash_ == KeyPolicy::hash)
                return KeyPolicy::hash(key, slots_.size());
        }
        return hash_(key, slots_.size());
    }

    u32 slot_position(const K& key) const
    {
        const u32 h = hash_of(&key);
        return probe_slots(
            slots_.size(), h, [&](u32 pos) { return slots_[pos]; },
            [&](const s_hash_slot& slot) {
                return slot.index < keys_.size() && KeyPolicy::equal(keys_[slot.index], key);
            });
    }

    void free_slot_and_close_gap(u32 pos)
    {
        const u32 mask = slots_.size() - 1;
        slots_[pos] = s_hash_slot{};
        for (u32 j = (pos + 1) & mask; j != pos; j = (j + 1) & mask) {
            const s_hash_slot moved = slots_[j];
            if (!(moved.tag & slot_used))
                break;
            slots_[j] = s_hash_slot{};
            insert_slot(&keys_[moved.index], moved.index);
        }
    }

    void clear_slots() { std::memset(static_cast<void*>(slots_.data()), 0, slots_.size() * sizeof(s_hash_slot)); }

    void reinsert_all()
    {
        for (u32 i = 0; i < keys_.size(); ++i)
            insert_slot(&keys_[i], i);
    }

    h_array<V> values_;
    h_array<K> keys_;
    h_array<s_hash_slot> slots_;
    hash_fn hash_;
    u32 load_factor_;
    u32 capacity_ = 0;
    V default_value_{};
};

} // namespace base
