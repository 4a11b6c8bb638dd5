// Seeds of the mip-chain image: the sample's textures as its installation paints them, the damaged-
// image sweep's image, and one chain of each pixel format the view knows.
#include "pack/image.h"
#include "render/textures/atf_view.h"
#include "sample/install/texture_text.h"
#include "tests/fuzz/seeds.h"
#include "tests/render/textures/image_fixture.h"

int main(int argc, char** argv)
{
    const fuzz::s_seed_args args = fuzz::seed_args(argc, argv);
    for (const char* name : {"dial", "drum", "target"}) {
        const std::vector<u8> text = fuzz::repository_file(args, std::string("sample/data/textures/") + name + ".tex");
        std::string image, error;
        if (!sample_pack::compile_texture(std::string(text.begin(), text.end()), &image, &error)) {
            std::fprintf(stderr, "seeds: %s: %s\n", name, error.c_str());
            return 1;
        }
        fuzz::write_seed(args, name, image);
    }
    fuzz::write_seed(args, "fixture", test::atf_image_fixture());
    using namespace adv_image;
    const struct {
        const char* name;
        u32 fourcc;
    } formats[] = {{"dxt1", fourcc_dxt1}, {"dxt5", fourcc_dxt5}, {"rgb4", fourcc_rgb4}, {"a8", fourcc_a8}};
    for (const auto& f : formats) {
        std::vector<pack::image_level> levels;
        for (u16 side = 8; side >= 1; side /= 2)
            levels.push_back({side, side, std::string(upload_bytes(f.fourcc, side, side) + 16, '\x5a')});
        fuzz::write_seed(args, f.name, pack::atf_image(f.fourcc, levels));
    }
    return 0;
}
