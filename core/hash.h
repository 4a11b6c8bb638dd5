#pragma once
// The engine's one string hash and one slot probe. The in-memory maps and the on-disk indexes of
// archives, compiled configurations and text packs share both, so a reader of those files and an
// in-memory map hash a name identically.
#include <bit>

#include "core/types.h"

namespace base {

// One slot of an open-addressing table; also the on-disk slot format (8 bytes, little-endian).
// All zero is free.
struct s_hash_slot {
    u32 tag;   // bit 31 used; bits 0-30 the key's hash (below the slot count)
    u32 index; // the entry's index (in text packs, a byte offset)
};
static_assert(sizeof(s_hash_slot) == 8);

inline constexpr u32 slot_used = 0x80000000u;

namespace detail {

inline constexpr u32 hash_seed = 32415;
inline constexpr u32 hash_step = 27183;
inline constexpr u32 tabled_length = 64;

// The multiplier sequence depends only on the slot count, so for power-of-two counts it is tabled
// once instead of computing a remainder per character.
struct multiplier_table {
    u32 a[32][tabled_length];
};

constexpr multiplier_table make_multipliers()
{
    multiplier_table t{};
    for (u32 k = 1; k < 32; ++k) {
        const u32 modulus = (1u << k) - 1;
        u32 a = hash_seed;
        for (u32 i = 0; i < tabled_length; ++i) {
            t.a[k][i] = a;
            a = (a * hash_step) % modulus;
        }
    }
    return t;
}

inline constexpr multiplier_table multipliers = make_multipliers();

// Four steps h = (a_i*h + c_i) folded into one: h' = whole*h + tail[0]*c_0 + tail[1]*c_1 +
// tail[2]*c_2 + c_3, where whole = a_0*a_1*a_2*a_3 and tail[j] the product of the multipliers after
// c_j. The four products no longer wait on each other, and the chain through h is one step in
// four. Wrapping at 32 bits and then masking equals masking every step, as the mask is 2^k - 1.
struct block_coefficients {
    u32 whole;
    u32 tail[3];
};

inline constexpr u32 block_length = 4;

struct block_table {
    block_coefficients b[32][tabled_length / block_length];
};

constexpr block_table make_blocks()
{
    block_table t{};
    for (u32 k = 1; k < 32; ++k) {
        for (u32 i = 0; i < tabled_length / block_length; ++i) {
            const u32* a = &multipliers.a[k][i * block_length];
            t.b[k][i] = {a[0] * a[1] * a[2] * a[3], {a[1] * a[2] * a[3], a[2] * a[3], a[3]}};
        }
    }
    return t;
}

inline constexpr block_table blocks = make_blocks();

inline u32 char_value(const signed char* p, u32 i)
{
    return static_cast<u32>(static_cast<i32>(p[i]));
}

} // namespace detail

// Continues hash h over the characters of s (null reads as empty) for a table of m slots:
// for each signed byte c: h = (a*h + c) mod m, then a = (a*27183) mod (m - 1), a starting at 32415.
// Products and sums wrap at 32 bits. A slot count below 2 hashes everything to 0.
inline u32 str_hash_continue(const char* s, u32 m, u32 h)
{
    if (m < 2)
        return 0;
    if (!s)
        return h;
    const auto* p = reinterpret_cast<const signed char*>(s);
    if (std::has_single_bit(m)) {
        const u32 mask = m - 1;
        const u32 k = std::countr_zero(m);
        const u32* table = detail::multipliers.a[k];
        u32 i = 0;
        // Whole blocks while no character of theirs ends the string; single steps take the rest.
        // No character past the terminator is read.
        for (; i < detail::tabled_length; i += detail::block_length) {
            const u32 c0 = detail::char_value(p, i);
            if (!c0)
                break;
            const u32 c1 = detail::char_value(p, i + 1);
            if (!c1)
                break;
            const u32 c2 = detail::char_value(p, i + 2);
            if (!c2)
                break;
            const u32 c3 = detail::char_value(p, i + 3);
            if (!c3)
                break;
            const detail::block_coefficients& b = detail::blocks.b[k][i / detail::block_length];
            h = (b.whole * h + b.tail[0] * c0 + b.tail[1] * c1 + b.tail[2] * c2 + c3) & mask;
        }
        for (; i < detail::tabled_length && p[i]; ++i)
            h = (table[i] * h + detail::char_value(p, i)) & mask;
        if (!p[i])
            return h;
        u32 a = (table[detail::tabled_length - 1] * detail::hash_step) % mask;
        for (; p[i]; ++i) {
            h = (a * h + static_cast<u32>(static_cast<i32>(p[i]))) & mask;
            a = (a * detail::hash_step) % mask;
        }
        return h;
    }
    u32 a = detail::hash_seed;
    for (; *p; ++p) {
        h = (a * h + static_cast<u32>(static_cast<i32>(*p))) % m;
        a = (a * detail::hash_step) % (m - 1);
    }
    return h;
}

// The string hash of every index: key points to the string, m is the slot count.
inline u32 str_hash(const char* const* key, u32 m)
{
    return str_hash_continue(*key, m, 0);
}

// Walks the probe sequence of hash h over a power-of-two table of slot_count slots, at most one
// full cycle, stopping at the first free slot. slot_at(i) yields slot i; match(slot) is asked for
// each used slot whose tag carries h. Returns the position of the matching slot, or none_u32.
template <class SlotAt, class Match> u32 probe_slots(u32 slot_count, u32 h, SlotAt&& slot_at, Match&& match)
{
    if (slot_count == 0)
        return none_u32;
    const u32 mask = slot_count - 1;
    for (u32 i = 0; i < slot_count; ++i) {
        const u32 pos = (h + i) & mask;
        const s_hash_slot slot = slot_at(pos);
        if (!(slot.tag & slot_used))
            return none_u32;
        if ((slot.tag & ~slot_used) == h && match(slot))
            return pos;
    }
    return none_u32;
}

} // namespace base
