// Seeds of the block reader: blocks packed by the shell's own compression from the sample's texts
// and from a few plain runs.
#include "shell/data/compress.h"
#include "tests/fuzz/seeds.h"

int main(int argc, char** argv)
{
    const fuzz::s_seed_args args = fuzz::seed_args(argc, argv);
    shell::compress_service packer;
    auto pack = [&](const std::string& name, const std::vector<u8>& bytes) {
        std::vector<u8> block;
        if (packer.compress(&block, bytes.data(), static_cast<u32>(bytes.size())))
            fuzz::write_seed(args, name, block);
    };
    pack("settings", fuzz::repository_file(args, "sample/data/settings.engcfg"));
    pack("font", fuzz::repository_file(args, "sample/data/font.txt"));
    pack("one_byte", {0x41});
    pack("zeros", std::vector<u8>(4096, 0));
    return 0;
}
