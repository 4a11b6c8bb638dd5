// Seeds of the compiled effect: the sample's effects laid out by pack/, their shaders made by a
// small stand-in of the assembler (the version token, one sized instruction a line of assembly, the
// end token), since D3DX is not there natively.
#include <cstdio>
#include <sstream>

#include "pack/effect.h"
#include "tests/fuzz/seeds.h"

namespace {

bool assemble_stand_in(const std::string& assembly, std::string* code, std::string* error)
{
    std::istringstream lines(assembly);
    std::string line;
    std::vector<u32> tokens;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        if (tokens.empty()) {
            // vs_2_0, ps_3_0, ...: the kind in the high half, then the major and minor version.
            if (line.size() < 6 || (line[0] != 'v' && line[0] != 'p')) {
                *error = "no version line";
                return false;
            }
            const u32 kind = line[0] == 'v' ? 0xFFFE0000u : 0xFFFF0000u;
            tokens.push_back(kind | u32(line[3] - '0') << 8 | u32(line[5] - '0'));
            continue;
        }
        tokens.push_back(0x02000001); // mov, two parameter tokens
        tokens.push_back(0x800F0000);
        tokens.push_back(0x80E40000);
    }
    tokens.push_back(0x0000FFFF);
    code->assign(reinterpret_cast<const char*>(tokens.data()), tokens.size() * 4);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const fuzz::s_seed_args args = fuzz::seed_args(argc, argv);
    const char* sources[] = {"sample/effects/sh_fader.effect", "sample/effects/sh_image.effect",
                             "sample/effects/sh_lines.effect", "sample/effects/font.effect",
                             "sample/data/effects/sh_mesh.effect"};
    for (const char* path : sources) {
        const std::vector<u8> text = fuzz::repository_file(args, path);
        std::string out, error;
        if (!pack::compile_effect_with(std::string(text.begin(), text.end()), assemble_stand_in, &out, &error)) {
            std::fprintf(stderr, "%s: %s\n", path, error.c_str());
            return 1;
        }
        const std::string name(path);
        const std::string stem = name.substr(name.rfind('/') + 1, name.rfind('.') - name.rfind('/') - 1);
        fuzz::write_seed(args, stem + ".fxo", std::vector<u8>(out.begin(), out.end()));
    }
    return 0;
}
