#pragma once
// adv_image: the renderer's mip-chain image format, read in place from mapped bytes: the stored
// layout and the checked view, plain C++ over the bytes. The upload into Direct3D surfaces and the
// view of a mapped loose file are in atf_image.h.
//
// Layout (little-endian): u32 FourCC of the pixel format at 4, u32 level count N at 128, N level
// entries of 8 bytes at 136 (smallest level first: entry k describes level N - 1 - k), the level
// data from byte 8192 on. Every other byte of the first 8192 is free. The format has no magic and
// no version: a view checks the whole level table against the bytes it was given and refuses the
// image (null data) when any level would reach past them.
#include <cstddef>

#include "core/types.h"

namespace adv_image {

inline constexpr u32 fourcc(const char (&s)[5])
{
    return u32(u8(s[0])) | u32(u8(s[1])) << 8 | u32(u8(s[2])) << 16 | u32(u8(s[3])) << 24;
}

inline constexpr u32 fourcc_dxt1 = fourcc("DXT1");
inline constexpr u32 fourcc_dxt5 = fourcc("DXT5");
inline constexpr u32 fourcc_rgb4 = fourcc("RGB4");
inline constexpr u32 fourcc_rgb8 = fourcc("RGB8");
inline constexpr u32 fourcc_a8 = 0x00003841; // 'A', '8', two zero bytes
inline constexpr u32 fourcc_art8 = fourcc("ART8");

inline constexpr u32 fourcc_offset = 4;
inline constexpr u32 level_count_offset = 128;
inline constexpr u32 level_table_offset = 136;
inline constexpr u32 data_area_offset = 8192;
inline constexpr u32 max_levels = (data_area_offset - level_table_offset) / 8; // 1007

struct s_level_entry {
    u16 width;
    u16 height;
    u32 offset; // from the start of the data area
};
static_assert(sizeof(s_level_entry) == 8);

// The two size columns of a pixel format; 0 for a FourCC the format does not know.
u32 bits_per_pixel(u32 fourcc);
u32 min_level_bytes(u32 fourcc);
// Whether a Direct3D format fits a level of this FourCC (not for ART8 or unknown FourCCs): an image
// of another format is refused.
bool uploadable(u32 fourcc);
// max((bits * w * h) >> 3, minimum) in 32-bit arithmetic.
u64 level_bytes(u32 fourcc, u32 width, u32 height);
// Bytes per source row: whole 4 x 4 blocks for DXT (one block row), whole pixels otherwise.
u64 row_pitch(u32 fourcc, u32 width);
// Bytes that an upload of the level reads: its row pitch times its rows of pixels or blocks.
u64 upload_bytes(u32 fourcc, u32 width, u32 height);

// An image over bytes that someone else owns. data() is null for a refused image.
class h_atf_image_ {
public:
    const u8* data() const { return image_; }
    bool is_valid() const { return image_ != nullptr; }
    u32 format() const;
    u32 bits_per_pixel() const;
    u32 level_count() const;
    // Level 0 is the full-size image. Null for a level at or past the count.
    const u8* level_data(u32 level, u32* size) const;
    u32 level_width(u32 level) const;
    u32 level_height(u32 level) const;

protected:
    h_atf_image_() = default;
    // Keeps bytes when they hold a sound image, else stays refused.
    void attach(const void* bytes, u64 size);

    const u8* image_ = nullptr;

private:
    bool entry(u32 level, s_level_entry* out) const;
};

// An image over a mapped archive entry or any other borrowed bytes.
class h_atf_image1_ptr : public h_atf_image_ {
public:
    h_atf_image1_ptr(const void* bytes, u64 size) { attach(bytes, size); }
    virtual ~h_atf_image1_ptr() = default;

protected:
    h_atf_image1_ptr() = default;
};

} // namespace adv_image
