/*
 * Compiles sample effects from their source text at run time, taking the first of two folders that
 * has the file. The damaged copies start from such an image and are then cut or have one word
 * overwritten, which ties their offsets to the present output of pack::compile_effect. The reader
 * attaches a view to the given bytes and touches the technique names once they are accepted.
 */
#include "tests/render/effects/effect_fixture.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "pack/effect.h"
#include "render/effects/effect_view.h"

namespace test {

namespace {
volatile u8 sink; // keeps the reads of the sweep
}

std::string compiled_sample_effect(const std::string& name)
{
    for (const char* folder : {ENGINE_SAMPLE_EFFECTS, ENGINE_SAMPLE_DATA_EFFECTS}) {
        std::ifstream in(std::string(folder) + "/" + name + ".effect", std::ios::binary);
        if (!in)
            continue;
        // The inner parentheses keep this from parsing as a function declaration.
        const std::string source((std::istreambuf_iterator<char>(in)), {});
        std::string out, error;
        if (!pack::compile_effect(source, &out, &error))
            throw std::runtime_error(name + ": " + error);
        return out;
    }
    throw std::runtime_error("no sample effect " + name);
}

const s_damaged_effect damaged_effects[7] = {
    {"font", 154, none_u32},     {"font", 604, none_u32},      {"sh_mesh", 516, none_u32},  {"sh_mesh", 1299, none_u32},
    {"sh_mesh", 1368, none_u32}, {"sh_lines", 2224, none_u32}, {"sh_fader", none_u32, 464},
};

std::string damaged_effect(const s_damaged_effect& d)
{
    std::string bytes = compiled_sample_effect(d.effect);
    if (d.cut != none_u32)
        bytes.resize(d.cut);
    // The offset plus 4 must lie inside the image, since memcpy does not grow the string.
    if (d.at != none_u32)
        std::memcpy(&bytes[d.at], &none_u32, 4);
    return bytes;
}

std::string effect_fixture()
{
    return compiled_sample_effect("sh_lines");
}

void read_all_effect(const void* data, u32 size)
{
    render::effect_view view;
    if (!view.attach({static_cast<const u8*>(data), size}))
        return;
    for (u32 i = 0; i < view.technique_count(); ++i)
        sink = sink ^ u8(std::strlen(view.technique_name(i)));
}

} // namespace test
