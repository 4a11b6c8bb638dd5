/*
 * Checks a font map once and then hands out its parts without checking again. attach tests the
 * bytes and, when they pass, keeps a pointer to them with the counts and offsets; the other
 * methods read through these. The view owns nothing, so the bytes must stay mapped for as long as
 * it is used.
 */
#include "render/font/fontmap_view.h"

#include <cmath>
#include <cstring>

#include "core/bytes.h"

namespace font {

namespace {

// count items of item_size bytes at offset lie inside size bytes.
bool table_fits(u32 offset, u32 count, u32 item_size, u64 size)
{
    // Testing the offset first keeps the subtraction from wrapping, and the 64-bit product cannot
    // overflow. With size 128 and offset 64, two items of 32 bytes fit and three, 96 bytes, do
    // not.
    return offset <= size && u64(count) * item_size <= size - offset;
}

// A glyph whose sizes are not finite numbers would put NaN or infinity into the text's vertices.
bool glyphs_are_finite(const u8* glyphs, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        s_glyph g;
        std::memcpy(&g, glyphs + u64(i) * sizeof g, sizeof g);
        if (!std::isfinite(g.width) || !std::isfinite(g.height) || !std::isfinite(g.advance) || !std::isfinite(g.cell))
            return false;
    }
    return true;
}

} // namespace

bool fontmap_view::attach(const void* bytes, u64 size)
{
    *this = fontmap_view{};
    const u8* b = static_cast<const u8*>(bytes);
    if (!b || size < fontmap_min_size || std::memcmp(b, "QKFN", 4) != 0)
        return false;
    const u32 map_count = base::load_u32(b + 8), map_offset = base::load_u32(b + 12);
    const u32 glyph_count = base::load_u32(b + 16), glyph_offset = base::load_u32(b + 20);
    if (glyph_count == 0 || !table_fits(glyph_offset, glyph_count, sizeof(s_glyph), size))
        return false;
    if (map_count != 0 && !table_fits(map_offset, map_count, 4, size))
        return false;
    if (!std::memchr(b + 32, 0, size - 32))
        return false;
    if (!glyphs_are_finite(b + glyph_offset, glyph_count))
        return false;
    // The members are set after the last check, so a refused map leaves the view empty, as the
    // reset at the top made it.
    bytes_ = b;
    map_count_ = map_count;
    map_offset_ = map_offset;
    glyph_count_ = glyph_count;
    glyph_offset_ = glyph_offset;
    return true;
}

const char* fontmap_view::texture_name() const
{
    return bytes_ ? reinterpret_cast<const char*>(bytes_ + 32) : "";
}

void fontmap_view::copy_glyphs(base::h_array<s_glyph>* out) const
{
    out->resize(glyph_count_);
    if (glyph_count_)
        std::memcpy(out->data(), bytes_ + glyph_offset_, glyph_count_ * sizeof(s_glyph));
}

void fontmap_view::copy_char_map(base::h_array<u32>* out) const
{
    if (map_count_ == 0) {
        out->resize(glyph_count_);
        for (u32 i = 0; i < glyph_count_; ++i)
            (*out)[i] = i;
        return;
    }
    out->resize(map_count_);
    std::memcpy(out->data(), bytes_ + map_offset_, map_count_ * 4);
}

} // namespace font
