#pragma once
// An archive's look-up index in memory, made once when the index block is attached. The stored
// slot hash spreads the keys of one type and locale over few values, so a probe of the stored
// table walks long runs of equal tags; this index hashes the whole key triple with a 64-bit hash
// and finds a key in about one slot, however large the archive. A slot holds the key's name and
// its type and locale as one of a few pairs held once, so a look-up reads one cache line and not
// the directory, whose records lie spread over many more pages (the directory is read only for a
// name longer than a slot holds, or a pair beyond the 254 held).
//
// It gives for every key the very entry that a probe of the stored table gives: where several
// entries carry one key, the first in probe order (with no stored table, the first in directory
// order); a key that the probe cannot reach (its slot chain broken by a free slot, or its tag not
// its hash) is not in the index either.
//
// Memory: one and a half 32-byte slots a directory entry, 48 bytes an entry (100,000 entries take
// 4.6 MiB), and at most 21 KiB of pairs; a 4-byte rank a slot lives only while the index is made. An archive of more
// than 2^29 entries gets no index, and its look-ups probe the stored table.
//
// Platform-free: it reads the stored slots and directory records that it is given and nothing else.
#include <bit>
#include <cstring>
#include <vector>

#include "core/bytes.h"
#include "core/hash.h"
#include "core/types.h"

namespace fmap {

namespace lookup_detail {

inline constexpr u64 hash_multiplier = 0x9E3779B97F4A7C15ull;

inline u64 load_u64(const char* p)
{
    u64 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The n < 8 bytes at p as one word, reading none past them: two overlapping 4-byte words from 4
// bytes on, else the first, middle and last byte. Equal bytes give equal words; the length, mixed
// in beside them, tells the shapes apart.
inline u64 load_short(const char* p, u32 n)
{
    if (n >= 4)
        return base::load_u32(p) | u64{base::load_u32(p + n - 4)} << 32;
    if (n == 0)
        return 0;
    return u64{static_cast<u8>(p[0])} | u64{static_cast<u8>(p[n / 2])} << 8 | u64{static_cast<u8>(p[n - 1])} << 16;
}

inline u64 mix(u64 h, u64 word)
{
    return (std::rotl(h, 23) ^ word) * hash_multiplier;
}

// Folds the n characters at p into h, 8 bytes at a time; the last word ends at the last character
// and may overlap the one before it.
inline u64 fold(u64 h, const char* p, u32 n)
{
    h = mix(h, n);
    if (n < 8)
        return mix(h, load_short(p, n));
    for (u32 i = 0; i + 8 < n; i += 8)
        h = mix(h, load_u64(p + i));
    return mix(h, load_u64(p + n - 8));
}

// The last step of the 64-bit finaliser of MurmurHash3: every bit of h reaches every bit.
inline u64 finish(u64 h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB93FE1A85EC9ull;
    return h ^ (h >> 33);
}

// Whether the n characters at a equal those at b.
inline bool same_chars(const char* a, const char* b, u32 n)
{
    if (n < 8)
        return load_short(a, n) == load_short(b, n);
    for (u32 i = 0; i + 8 < n; i += 8) {
        if (load_u64(a + i) != load_u64(b + i))
            return false;
    }
    return load_u64(a + n - 8) == load_u64(b + n - 8);
}

} // namespace lookup_detail

// One key triple as the look-up sees it: the three strings (null reads as empty) and their lengths.
struct s_lookup_key {
    enum part : u32 { name, type, locale };

    const char* text[3];
    u32 length[3];

    // Kept out of line: inlined, the compiler sees a short literal behind a key and warns of the
    // word reads that the lengths, which it does not see, keep inside it.
    [[gnu::noinline]] s_lookup_key(const char* name_, const char* type_, const char* locale_)
        : text{name_, type_, locale_}
    {
        for (u32 i = 0; i < 3; ++i) {
            text[i] = text[i] ? text[i] : "";
            length[i] = base::detail::string_length(text[i]);
        }
    }

    // The type and the locale folded, from which both the pair's hash and the key's go on.
    u64 pair_fold() const
    {
        return lookup_detail::fold(lookup_detail::fold(0, text[type], length[type]), text[locale], length[locale]);
    }
    static u64 pair_hash(u64 pair_fold) { return lookup_detail::finish(pair_fold); }
    u64 key_hash(u64 pair_fold) const
    {
        return lookup_detail::finish(lookup_detail::fold(pair_fold, text[name], length[name]));
    }

    // Whether a directory record's keys are these. The record's keys lie in fields of key_chars
    // bytes, each with its terminator, so one longer than key_chars - 1 characters is none of them.
    template <class Entry> bool is_of(const Entry& e) const
    {
        const char* fields[3] = {e.name, e.type, e.locale};
        for (u32 i = 0; i < 3; ++i) {
            const u32 n = length[i];
            if (n >= sizeof e.name || fields[i][n] != 0 || !lookup_detail::same_chars(fields[i], text[i], n))
                return false;
        }
        return true;
    }
};

class arc_lookup {
public:
    // Makes the index over count directory records dir and the stored table slots of hash_size
    // positions (none for 0). stored_hash(entry) is the stored slot hash of a record's keys. attach
    // has checked that every used slot names a record and that every key is terminated.
    template <class Entry, class StoredHash>
    void build(const base::s_hash_slot* slots, u32 hash_size, const Entry* dir, u32 count, StoredHash&& stored_hash)
    {
        static_assert(sizeof dir->name == sizeof dir->type && sizeof dir->name == sizeof dir->locale);
        *this = arc_lookup{};
        ready_ = count <= most_entries;
        if (count == 0 || !ready_)
            return;
        lines_.assign((count + count / 2) / 2 + 1, s_line{});
        std::vector<u32> ranks(slot_count());
        auto offer = [&](u32 entry, u32 rank) {
            const Entry& e = dir[entry];
            const s_lookup_key key(e.name, e.type, e.locale);
            const u64 pair_fold = key.pair_fold();
            const u8 pair = add_pair(key, s_lookup_key::pair_hash(pair_fold));
            const u64 h = key.key_hash(pair_fold);
            for (u32 pos = first_position(h);; pos = next_position(pos)) {
                s_slot& slot = slot_at(pos);
                if (slot.entry == none_u32) {
                    slot = {static_cast<u32>(h >> 32), entry, pair, 0, {}};
                    const u32 n = key.length[s_lookup_key::name];
                    slot.name_length = n < sizeof slot.name ? static_cast<u8>(n) : long_name;
                    if (slot.name_length != long_name)
                        std::memcpy(slot.name, e.name, n);
                    ranks[pos] = rank;
                    return;
                }
                if (slot.check == static_cast<u32>(h >> 32) && key.is_of(dir[slot.entry])) {
                    if (rank < ranks[pos]) {
                        slot.entry = entry;
                        ranks[pos] = rank;
                    }
                    return;
                }
            }
        };
        if (hash_size == 0) {
            // Searched in directory order: the first record of a key is its answer.
            for (u32 i = 0; i < count; ++i)
                offer(i, i);
            return;
        }
        // A probe for hash h walks the positions h, h + 1, ... and stops at a free one, so a used
        // slot at pos answers its record's keys when its tag is their stored hash h and no free
        // position lies between h and pos. Among the slots that answer one key, the probe meets
        // the nearest first: the rank is the distance from h. The walk starts after a free
        // position, so that the run of used positions before each slot is counted whole; a table
        // without a free position is walked round entirely by every probe.
        const u32 stored_mask = hash_size - 1;
        u32 start = 0;
        while (start < hash_size && (slots[start].tag & base::slot_used))
            ++start;
        const bool has_free = start < hash_size;
        u32 run = has_free ? 0 : hash_size; // used positions up to and including this one
        for (u32 k = 1; k <= hash_size; ++k) {
            const u32 pos = (start + k) & stored_mask;
            const base::s_hash_slot slot = slots[pos];
            if (!(slot.tag & base::slot_used)) {
                run = 0;
                continue;
            }
            run += has_free ? 1 : 0;
            const u32 h = slot.tag & ~base::slot_used;
            const u32 distance = (pos - h) & stored_mask;
            if (h < hash_size && distance < run && stored_hash(dir[slot.index]) == h)
                offer(slot.index, distance);
        }
    }

    // Whether the index answers every key; else the stored table must be probed.
    bool ready() const { return ready_; }

    // The entry of the key, or none_u32; dir is the directory that the index was made over.
    template <class Entry> u32 find(const char* name, const char* type, const char* locale, const Entry* dir) const
    {
        if (lines_.empty())
            return none_u32;
        const s_lookup_key key(name, type, locale);
        const u64 pair_fold = key.pair_fold();
        const u8 pair = find_pair(key, s_lookup_key::pair_hash(pair_fold));
        if (pair == no_pair)
            return none_u32;
        const u64 h = key.key_hash(pair_fold);
        const u32 check = static_cast<u32>(h >> 32);
        const u32 n = key.length[s_lookup_key::name];
        for (u32 pos = first_position(h);; pos = next_position(pos)) {
            const s_slot& slot = slot_at(pos);
            if (slot.entry == none_u32)
                return none_u32;
            if (slot.check != check || slot.pair != pair)
                continue;
            // The slot's own copy answers, unless the name or the pair lies only in the directory.
            const bool in_directory = slot.name_length == long_name || pair == other_pair;
            if (in_directory
                    ? key.is_of(dir[slot.entry])
                    : slot.name_length == n && lookup_detail::same_chars(slot.name, key.text[s_lookup_key::name], n))
                return slot.entry;
        }
    }

    // The bytes that the index holds.
    std::size_t memory_bytes() const
    {
        return lines_.capacity() * sizeof(s_line) + pairs_.capacity() * sizeof(s_pair) + sizeof pair_slots_;
    }

private:
    static constexpr u32 most_entries = 1u << 29;
    static constexpr u8 long_name = 0xFF;  // a name_length: the name is longer than a slot holds
    static constexpr u8 other_pair = 0xFE; // a pair beyond those held: its keys lie in the directory
    static constexpr u8 no_pair = 0xFF;    // a pair that no record has
    static constexpr u32 most_pairs = other_pair;
    static constexpr u32 pair_positions = 512; // at most half full

    // One key with its name, and its type and locale as a pair held once: a look-up compares the
    // slot's own bytes and reads the directory only for long names and rare pairs.
    struct alignas(32) s_slot { // within one cache line
        u32 check = 0;          // the key hash's upper half; its lower half chose the first position
        u32 entry = none_u32;   // none_u32: free
        u8 pair = 0;            // the key's type and locale in pairs_, or other_pair
        u8 name_length = 0;     // or long_name
        char name[22] = {};     // the name's characters, without terminator
    };
    static_assert(sizeof(s_slot) == 32);
    // Two slots a cache line; a walk starts at a line's first slot, so most look-ups read one line.
    struct alignas(64) s_line {
        s_slot slot[2];
    };

    // A type and locale of the archive's keys, which are few: the types of data by the locales.
    struct s_pair {
        u64 hash;
        u8 type_length, locale_length;
        char type[32], locale[32];
    };

    // A walk starts at the first slot of a line chosen by a product of the hash's lower half and
    // the number of lines, so the table can be any number of lines, about one and a half slots an
    // entry.
    u32 first_position(u64 h) const { return 2 * static_cast<u32>((u64{static_cast<u32>(h)} * lines_.size()) >> 32); }
    u32 next_position(u32 pos) const { return pos + 1 == slot_count() ? 0 : pos + 1; }
    u32 slot_count() const { return static_cast<u32>(2 * lines_.size()); }
    s_slot& slot_at(u32 pos) { return lines_[pos >> 1].slot[pos & 1]; }
    const s_slot& slot_at(u32 pos) const { return lines_[pos >> 1].slot[pos & 1]; }

    bool is_pair(const s_pair& p, const s_lookup_key& key) const
    {
        const u32 nt = key.length[s_lookup_key::type], nl = key.length[s_lookup_key::locale];
        return p.type_length == nt && p.locale_length == nl &&
               lookup_detail::same_chars(p.type, key.text[s_lookup_key::type], nt) &&
               lookup_detail::same_chars(p.locale, key.text[s_lookup_key::locale], nl);
    }

    // The key's pair, other_pair for one beyond those held, or no_pair for one that no record has.
    u8 find_pair(const s_lookup_key& key, u64 hash) const
    {
        for (u32 pos = static_cast<u32>(hash) % pair_positions;; pos = (pos + 1) % pair_positions) {
            const u8 at = pair_slots_[pos];
            if (at == 0)
                return pairs_overflow_ ? other_pair : no_pair;
            const s_pair& p = pairs_[at - 1];
            if (p.hash == hash && is_pair(p, key))
                return static_cast<u8>(at - 1);
        }
    }

    // A record's pair, held from its first record on while there is room. Its type and locale
    // are terminated within their 32-byte fields.
    u8 add_pair(const s_lookup_key& key, u64 hash)
    {
        const u8 found = find_pair(key, hash);
        if (found != no_pair && found != other_pair)
            return found;
        if (pairs_.size() == most_pairs) {
            pairs_overflow_ = true;
            return other_pair;
        }
        s_pair p{hash,
                 static_cast<u8>(key.length[s_lookup_key::type]),
                 static_cast<u8>(key.length[s_lookup_key::locale]),
                 {},
                 {}};
        std::memcpy(p.type, key.text[s_lookup_key::type], p.type_length);
        std::memcpy(p.locale, key.text[s_lookup_key::locale], p.locale_length);
        pairs_.push_back(p);
        u32 pos = static_cast<u32>(hash) % pair_positions;
        while (pair_slots_[pos] != 0)
            pos = (pos + 1) % pair_positions;
        pair_slots_[pos] = static_cast<u8>(pairs_.size());
        return static_cast<u8>(pairs_.size() - 1);
    }

    std::vector<s_line> lines_; // at most two thirds full, so every walk meets a free slot
    std::vector<s_pair> pairs_;
    u8 pair_slots_[pair_positions] = {}; // a pair's index + 1, 0 free
    bool pairs_overflow_ = false;        // pairs beyond most_pairs are other_pair
    bool ready_ = false;
};

} // namespace fmap
