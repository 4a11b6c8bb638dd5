/*
 * Builds a small RGB8 mip chain in memory and walks every level of such an image through its view.
 */
#include "tests/render/textures/image_fixture.h"

#include "pack/image.h"
#include "render/textures/atf_view.h"

namespace test {

namespace {
// Volatile, so that the compiler must keep each read even though the result is never used.
volatile u8 sink;
}

std::string atf_image_fixture()
{
    return pack::atf_image(adv_image::fourcc_rgb8, pack::solid_rgb8_chain(4, 4, {0xFF102030, 0xFF405060}));
}

void read_all_atf_image(const void* data, u32 size)
{
    const adv_image::h_atf_image1_ptr image(data, size);
    for (u32 level = 0; level < image.level_count(); ++level) {
        u32 bytes = 0;
        const u8* p = image.level_data(level, &bytes);
        const u64 upload = adv_image::upload_bytes(image.format(), image.level_width(level), image.level_height(level));
        // The larger size wins, so neither count hides bytes the other covers.
        const u64 n = bytes > upload ? bytes : upload;
        for (u64 i = 0; i < n; ++i)
            sink = sink ^ p[i];
    }
}

} // namespace test
