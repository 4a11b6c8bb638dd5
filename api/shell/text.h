#pragma once
// h_text: the localised texts, lent by i_objman::get_text. Texts live in text packs (files
// "*.textpack" under the "text" folder of every search folder, and archive entries of type "text"),
// each holding one group per locale name with keys of one or more text variants. Packs load on the
// first use, and the archives' entries follow every later mount; look-ups go from the newest pack
// to the oldest. A missing key, group or variant is
// never an error: texts read "???", counts 0, arrays null. A null or empty group means the current
// locale. Texts are Windows-1251.
//
// Pack layout (little-endian; offsets are byte offsets from the start of the pack, which holds at
// least 32 bytes): the header below, an array of s_text_group, and for the groups and for each
// group's keys an s_hash_slot table whose second word is the byte offset of the record. Names hash
// with str_hash over the table's size.
#include <windows.h>

#include <cstddef>

#include "core/types.h"

namespace fmap {
class h_resmap;
}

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

class h_text {
public:
    // "???"
    virtual const char* missing_text() = 0;
    virtual const char* get_text(const char* key, const char* group) = 0;
    virtual const char* get_text_variant(const char* key, u32 variant, const char* group) = 0;
    // The key's variants; count and pack (when not null) get their number and the pack id.
    // Not found: null, count 0, pack none_u32.
    virtual const s_text_variant* get_variants(const char* key, const char* group, u32* count, u32* pack) = 0;
    // The text of a variant handed out by get_variants for that pack.
    virtual const char* variant_text(const s_text_variant* variant, u32 pack) = 0;
    virtual u32 variant_count(const char* key, const char* group) = 0;
    // A message box with variant 1 of key as its text and variant 0 as its caption.
    virtual int message_box(const char* key, u32 style, HWND owner, const char* group) = 0;
    // Adds an archive entry or a file as the newest pack. Returns its id, or none_u32 when it cannot
    // be read or is below 32 bytes.
    virtual u32 add_pack_entry(fmap::h_resmap* archive, u32 entry) = 0;
    virtual u32 add_pack_file(const char* path) = 0;
    // Releases a pack; its id may be handed out again.
    virtual void remove_pack(u32 pack) = 0;

protected:
    ~h_text() = default;
};
