/*
 * Reads a mip-chain image in place and decides whether its bytes can be used. attach checks the
 * format, the level count and the extent of every level, and sets image_ only when all of them
 * pass. The accessors read the header and the level table again on each call without repeating
 * those checks, so the bytes must stay mapped and unchanged while the image is in use.
 */
#include "render/textures/atf_view.h"

#include <algorithm>
#include <cstring>

#include "core/bytes.h"

namespace adv_image {

namespace {

struct s_format_row {
    u32 fourcc;
    u32 bits;
    // One whole 4 x 4 block for DXT, so that a level smaller than a block still counts as one.
    u32 min_bytes;
    bool uploadable;
};

constexpr s_format_row format_rows[] = {
    {fourcc_dxt1, 4, 8, true},  {fourcc_dxt5, 8, 16, true}, {fourcc_rgb4, 16, 2, true},
    {fourcc_rgb8, 32, 4, true}, {fourcc_a8, 8, 1, true},    {fourcc_art8, 2, 4, false},
};

const s_format_row* find_format(u32 fourcc)
{
    for (const s_format_row& row : format_rows)
        if (row.fourcc == fourcc)
            return &row;
    return nullptr;
}

bool is_dxt(u32 fourcc)
{
    return fourcc == fourcc_dxt1 || fourcc == fourcc_dxt5;
}

} // namespace

u32 bits_per_pixel(u32 fourcc)
{
    const s_format_row* row = find_format(fourcc);
    return row ? row->bits : 0;
}

u32 min_level_bytes(u32 fourcc)
{
    const s_format_row* row = find_format(fourcc);
    return row ? row->min_bytes : 0;
}

bool uploadable(u32 fourcc)
{
    const s_format_row* row = find_format(fourcc);
    return row && row->uploadable;
}

u64 level_bytes(u32 fourcc, u32 width, u32 height)
{
    // In 64 bits: a damaged level table may carry sizes whose byte counts wrap 32 bits.
    const u64 bytes = (u64{bits_per_pixel(fourcc)} * width * height) >> 3;
    const u64 minimum = min_level_bytes(fourcc);
    return bytes > minimum ? bytes : minimum;
}

u64 row_pitch(u32 fourcc, u32 width)
{
    // 16 pixels over 8 bits a byte give the factor 2: a DXT5 row 10 pixels wide has 3 blocks, 3 *
    // 8 * 2 = 48 bytes.
    if (is_dxt(fourcc))
        return (u64{width} + 3) / 4 * bits_per_pixel(fourcc) * 2; // 16 pixels a block
    return (u64{bits_per_pixel(fourcc)} * width) >> 3;
}

u64 upload_bytes(u32 fourcc, u32 width, u32 height)
{
    const u64 rows = is_dxt(fourcc) ? (u64{height} + 3) / 4 : height;
    return row_pitch(fourcc, width) * rows;
}

void h_atf_image_::attach(const void* bytes, u64 size)
{
    image_ = nullptr;
    if (!bytes || size < data_area_offset)
        return;
    const u8* image = static_cast<const u8*>(bytes);
    const u32 fourcc = base::load_u32(image + fourcc_offset);
    const u32 count = base::load_u32(image + level_count_offset);
    if (!uploadable(fourcc) || count == 0 || count > max_levels)
        return;
    const u64 data_size = size - data_area_offset;
    for (u32 k = 0; k < count; ++k) {
        s_level_entry e;
        std::memcpy(&e, image + level_table_offset + 8 * k, sizeof e);
        if (e.width == 0 || e.height == 0)
            return;
        // Both counts are needed because partial blocks make an upload read more than the plain
        // pixel count: a 6 x 6 DXT1 level has 18 bytes by level_bytes, but 2 rows of 2 blocks, 32
        // bytes, by upload_bytes.
        const u64 bytes_read =
            std::max(level_bytes(fourcc, e.width, e.height), upload_bytes(fourcc, e.width, e.height));
        // Testing the offset first keeps the subtraction from wrapping below zero.
        if (e.offset > data_size || bytes_read > data_size - e.offset)
            return;
    }
    image_ = image;
}

u32 h_atf_image_::format() const
{
    return image_ ? base::load_u32(image_ + fourcc_offset) : 0;
}

u32 h_atf_image_::bits_per_pixel() const
{
    return adv_image::bits_per_pixel(format());
}

u32 h_atf_image_::level_count() const
{
    return image_ ? base::load_u32(image_ + level_count_offset) : 0;
}

bool h_atf_image_::entry(u32 level, s_level_entry* out) const
{
    const u32 count = level_count();
    // A refused image has count 0, so this also keeps the null image_ from being read.
    if (level >= count)
        return false;
    std::memcpy(out, image_ + level_table_offset + 8 * (count - 1 - level), sizeof *out);
    return true;
}

const u8* h_atf_image_::level_data(u32 level, u32* size) const
{
    s_level_entry e;
    if (!entry(level, &e))
        return nullptr;
    if (size)
        *size = static_cast<u32>(level_bytes(format(), e.width, e.height)); // attach saw it inside the image
    return image_ + data_area_offset + e.offset;
}

u32 h_atf_image_::level_width(u32 level) const
{
    s_level_entry e;
    return entry(level, &e) ? e.width : 0;
}

u32 h_atf_image_::level_height(u32 level) const
{
    s_level_entry e;
    return entry(level, &e) ? e.height : 0;
}

} // namespace adv_image
