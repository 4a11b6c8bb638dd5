#pragma once
// The text pack's stored layout, apart from the text service of api/shell/text.h.
//
// Pack layout (little-endian; offsets are byte offsets from the start of the pack, which holds at
// least 32 bytes): the header below, an array of s_text_group, and for the groups and for each
// group's keys an s_hash_slot table whose second word is the byte offset of the record. Names hash
// with str_hash over the table's size.
#include <cstddef>

#include "core/types.h"

struct s_text_pack_header {
    u32 reserved0;
    u32 group_count;
    u32 group_offset;    // of the s_text_group array
    u32 group_hash_size; // 0: search the group array in order
    u32 group_hash_offset;
    u8 reserved1[12];
};
static_assert(sizeof(s_text_pack_header) == 32);

struct s_text_group {
    char name[32]; // a locale name
    u32 key_count;
    u32 key_offset; // of the key records; look-ups go through the key hash
    u32 key_hash_size;
    u32 key_hash_offset;
};
static_assert(sizeof(s_text_group) == 48 && offsetof(s_text_group, key_count) == 0x20);

struct s_text_key {
    char key[32];
    u32 variant_count;
    u32 variant_offset; // of the s_text_variant array
};
static_assert(sizeof(s_text_key) == 40);

// Variant 0 is the text; variant 1, where present, a second text (a message box's body, whose
// caption is variant 0; a subtitle's voice sample name).
struct s_text_variant {
    u32 reserved0;
    u32 text_offset; // of a NUL-terminated string
    u8 reserved1[8];
};
static_assert(sizeof(s_text_variant) == 16 && offsetof(s_text_variant, text_offset) == 4);

inline constexpr u32 text_pack_min_size = 32;
