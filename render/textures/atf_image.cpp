#include "render/textures/atf_image.h"

#include <d3dx9.h>

#include <algorithm>
#include <cstring>

#include "core/fmap.h"

namespace adv_image {

namespace {

struct s_format_row {
    u32 fourcc;
    u32 bits;
    u32 min_bytes;
    D3DFORMAT upload;
};

constexpr s_format_row format_rows[] = {
    {fourcc_dxt1, 4, 8, D3DFMT_DXT1},      {fourcc_dxt5, 8, 16, D3DFMT_DXT5}, {fourcc_rgb4, 16, 2, D3DFMT_A4R4G4B4},
    {fourcc_rgb8, 32, 4, D3DFMT_A8R8G8B8}, {fourcc_a8, 8, 1, D3DFMT_A8},      {fourcc_art8, 2, 4, D3DFMT_UNKNOWN},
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

u32 read_u32(const u8* at)
{
    u32 v;
    std::memcpy(&v, at, 4);
    return v;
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

D3DFORMAT upload_format(u32 fourcc)
{
    const s_format_row* row = find_format(fourcc);
    return row ? row->upload : D3DFMT_UNKNOWN;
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
    const u32 fourcc = read_u32(image + fourcc_offset);
    const u32 count = read_u32(image + level_count_offset);
    if (upload_format(fourcc) == D3DFMT_UNKNOWN || count == 0 || count > max_levels)
        return;
    const u64 data_size = size - data_area_offset;
    for (u32 k = 0; k < count; ++k) {
        s_level_entry e;
        std::memcpy(&e, image + level_table_offset + 8 * k, sizeof e);
        if (e.width == 0 || e.height == 0)
            return;
        const u64 bytes_read =
            std::max(level_bytes(fourcc, e.width, e.height), upload_bytes(fourcc, e.width, e.height));
        if (e.offset > data_size || bytes_read > data_size - e.offset)
            return;
    }
    image_ = image;
}

u32 h_atf_image_::format() const
{
    return image_ ? read_u32(image_ + fourcc_offset) : 0;
}

u32 h_atf_image_::bits_per_pixel() const
{
    return adv_image::bits_per_pixel(format());
}

u32 h_atf_image_::level_count() const
{
    return image_ ? read_u32(image_ + level_count_offset) : 0;
}

bool h_atf_image_::entry(u32 level, s_level_entry* out) const
{
    const u32 count = level_count();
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

h_atf_image1_ipfm::h_atf_image1_ipfm(fmap::h_fmap* file) : file_(file)
{
    if (!file_ || !file_->is_open())
        return;
    view_ = file_->map_view(0, 0);
    if (view_)
        attach(view_, file_->file_size());
}

h_atf_image1_ipfm::~h_atf_image1_ipfm()
{
    if (view_)
        file_->unmap_view(view_);
}

u32 filter_for(const h_atf_image_& image, u32 level, IDirect3DSurface9* surface)
{
    D3DSURFACE_DESC desc{};
    if (FAILED(surface->GetDesc(&desc)))
        return filter::best;
    const bool same = desc.Width == image.level_width(level) && desc.Height == image.level_height(level);
    return same ? filter::none : filter::best;
}

bool load_level_into_surface(const h_atf_image_& image, u32 level, IDirect3DSurface9* surface, u32 filter)
{
    const u8* data = image.level_data(level, nullptr);
    if (!data || !surface)
        return false;
    const u32 fourcc = image.format();
    const u32 w = image.level_width(level);
    const u32 h = image.level_height(level);
    const RECT source = {0, 0, LONG(w), LONG(h)};
    return D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, data, upload_format(fourcc),
                                     static_cast<UINT>(row_pitch(fourcc, w)), nullptr, &source, filter, 0) == D3D_OK;
}

} // namespace adv_image
