#pragma once
// The engine's one string hash and one slot probe. The in-memory maps and the on-disk indexes of
// archives, compiled configurations and text packs share both, so a reader of those files and an
// in-memory map hash a name identically.
#include <emmintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>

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

// Slot i of a stored table, which may lie at any alignment.
inline s_hash_slot load_slot(const void* table, u32 i)
{
    s_hash_slot slot;
    std::memcpy(&slot, static_cast<const u8*>(table) + u64{i} * sizeof slot, sizeof slot);
    return slot;
}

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

// The last r < 4 characters before the terminator, folded like a block: h' = whole*h + c[0]*p[n-3]
// + c[1]*p[n-2] + c[2]*p[n-1]. The coefficients of the characters that are not among the r are 0,
// so the three are read as one word ending at the terminator and r needs no branch.
struct end_coefficients {
    u32 whole;
    u32 c[3];
};

struct end_table {
    end_coefficients e[32][tabled_length / block_length][block_length];
};

constexpr end_table make_ends()
{
    end_table t{};
    for (u32 k = 1; k < 32; ++k) {
        for (u32 b = 0; b < tabled_length / block_length; ++b) {
            const u32* a = &multipliers.a[k][b * block_length];
            t.e[k][b][0] = {1, {0, 0, 0}};
            t.e[k][b][1] = {a[0], {0, 0, 1}};
            t.e[k][b][2] = {a[0] * a[1], {0, a[1], 1}};
            t.e[k][b][3] = {a[0] * a[1] * a[2], {a[1] * a[2], a[2], 1}};
        }
    }
    return t;
}

inline constexpr end_table ends = make_ends();

inline u32 char_value(const signed char* p, u32 i)
{
    return static_cast<u32>(static_cast<i32>(p[i]));
}

// The last three characters of a string of n >= 3 and its terminator as one little-endian word,
// and character i of that word.
inline u32 end_word(const signed char* p, u32 n)
{
    u32 word;
    std::memcpy(&word, p + n - 3, sizeof word);
    return word;
}

inline u32 char_of_word(u32 word, u32 i)
{
    return static_cast<u32>(static_cast<i32>(static_cast<i8>(word >> 8 * i)));
}

// One bit per NUL byte of an aligned block. Its reads past the string's own bytes are the point of
// string_length, so AddressSanitizer is told to let them be.
[[gnu::no_sanitize_address]] inline u32 nul_bits(const __m128i* block)
{
    return static_cast<u32>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(block), _mm_setzero_si128())));
}

// The length of s, 16 bytes at a time. Every load is an aligned 16 bytes: an aligned load never
// crosses a page, so the bytes that it reads before s or after the terminator lie on a page that
// holds part of the string, and cannot fault. They are masked off and never used.
inline u32 string_length(const char* s)
{
    const auto address = reinterpret_cast<std::uintptr_t>(s);
    const auto* block = reinterpret_cast<const __m128i*>(address & ~std::uintptr_t{15});
    const u32 first = nul_bits(block) >> (address & 15); // without the bytes before s
    if (first)
        return std::countr_zero(first);
    for (;;) {
        ++block;
        if (const u32 nul = nul_bits(block))
            return static_cast<u32>(reinterpret_cast<const char*>(block) - s) + std::countr_zero(nul);
    }
}

// The hash over n characters of p for a power-of-two slot count m = mask + 1. Kept out of line:
// inlined, the compiler cannot bound its reads by the caller's string, whose length it does not
// see, and warns of reads past short literals and buffers.
[[gnu::noinline]] inline u32 hash_power_of_two(const signed char* p, u32 n, u32 mask, u32 h)
{
    const u32 k = std::countr_zero(mask + 1);
    if (n < tabled_length && n >= block_length - 1) {
        // Whole blocks, then the rest in one folded step: a branch per block and none per character.
        const u32 whole_blocks = n / block_length;
        const block_coefficients* b = blocks.b[k];
        for (u32 i = 0; i < whole_blocks; ++i, ++b) {
            const signed char* c = p + i * block_length;
            const u32 block = b->tail[0] * char_value(c, 0) + b->tail[1] * char_value(c, 1) +
                              b->tail[2] * char_value(c, 2) + char_value(c, 3);
            h = b->whole * h + block; // the chain: one product and one sum per block
        }
        const end_coefficients& e = ends.e[k][whole_blocks][n % block_length];
        const u32 w = end_word(p, n);
        return (e.whole * h + e.c[0] * char_of_word(w, 0) + e.c[1] * char_of_word(w, 1) + e.c[2] * char_of_word(w, 2)) &
               mask;
    }
    // Short strings, and long ones past the table: one step a character.
    const u32* table = multipliers.a[k];
    u32 i = 0;
    for (; i < n && i < tabled_length; ++i)
        h = table[i] * h + char_value(p, i);
    u32 a = (table[tabled_length - 1] * hash_step) % mask;
    for (; i < n; ++i) {
        h = a * h + char_value(p, i);
        a = (a * hash_step) % mask;
    }
    return h & mask;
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
    if (std::has_single_bit(m))
        return detail::hash_power_of_two(p, detail::string_length(s), m - 1, h);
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
