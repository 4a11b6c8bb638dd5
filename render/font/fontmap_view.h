#pragma once
// The font map ("QKFN"), read in place. Layout (little-endian): magic at 0, u32 character-map
// count C at 8 and its offset at 12 (C u32 glyph indexes, one per byte code; C = 0 stores none
// and means the identity), u32 glyph count G at 16 and the glyph table's offset at 20 (G glyphs
// of 32 bytes), the NUL-terminated texture name from 32. A view refuses a map of fewer than 64
// bytes, with another magic, without glyphs, or whose tables or name reach past its bytes.
#include "core/array.h"
#include "core/types.h"

namespace font {

struct s_glyph {
    float width;                  // of the quad, pixels at scale 1
    float height;                 // of the quad
    float advance;                // pen movement
    float cell;                   // line height
    u16 left, top, right, bottom; // signed normalised texture coordinates: 32767 is 1.0
    u8 reserved[8];
};
static_assert(sizeof(s_glyph) == 32);

inline constexpr u32 fontmap_min_size = 64;

class fontmap_view {
public:
    // False (and empty) unless bytes hold a sound font map of size bytes.
    bool attach(const void* bytes, u64 size);
    bool is_valid() const { return bytes_ != nullptr; }

    const char* texture_name() const;
    u32 glyph_count() const { return glyph_count_; }
    // Copies out the tables; the map is the identity over the glyphs when none is stored.
    void copy_glyphs(base::h_array<s_glyph>* out) const;
    void copy_char_map(base::h_array<u32>* out) const;

private:
    const u8* bytes_ = nullptr;
    u32 map_count_ = 0;
    u32 map_offset_ = 0;
    u32 glyph_count_ = 0;
    u32 glyph_offset_ = 0;
};

} // namespace font
