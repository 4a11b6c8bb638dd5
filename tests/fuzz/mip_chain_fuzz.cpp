// The mip-chain image as the texture manager reads it before an upload: the view over the bytes,
// the format and level count, and every level's data, width and height, read as far as the upload
// of that level would read them (the upload itself stays with Direct3D under Wine).
#include "render/textures/atf_view.h"
#include "tests/fuzz/input.h"

namespace {

volatile u8 sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size)
{
    const fuzz::input in(data, size);
    const adv_image::h_atf_image1_ptr image(in.data(), in.size());
    if (!image.is_valid())
        return 0;
    FUZZ_EXPECT(adv_image::uploadable(image.format()) && image.bits_per_pixel() > 0);
    const u32 count = image.level_count();
    FUZZ_EXPECT(count > 0 && count <= adv_image::max_levels);
    for (u32 level = 0; level <= count; ++level) {
        u32 bytes = 0;
        const u8* p = image.level_data(level, &bytes);
        if (level == count) {
            FUZZ_EXPECT(p == nullptr && image.level_width(level) == 0);
            break;
        }
        const u32 w = image.level_width(level), h = image.level_height(level);
        FUZZ_EXPECT(p && w && h);
        const u64 upload = adv_image::upload_bytes(image.format(), w, h);
        const u64 n = bytes > upload ? bytes : upload;
        sink = sink ^ p[0] ^ p[n - 1];
    }
    return 0;
}
