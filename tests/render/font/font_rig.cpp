/*
 * Builds a render rig with a simple_font object and what it draws with: compiled effects, a font
 * texture and font maps written as loose files. The files and settings are put in place first,
 * then the managers, the begin effect and the font are created, and last "generate" is sent. The
 * font pointer is kept for the tests.
 */
#include "tests/render/font/font_rig.h"

#include <fstream>

#include "pack/effect.h"
#include "pack/fontmap.h"
#include "pack/image.h"
#include "render/effects/effect_manager.h"
#include "render/overlays/overlay_objects.h"
#include "render/textures/texture_manager.h"

namespace test {

std::string sample_effect_source(const std::string& name)
{
    std::ifstream in(std::string(ENGINE_SAMPLE_EFFECTS) + "/" + name + ".effect", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

namespace {

std::string compiled(const std::string& source)
{
    std::string out, error;
    pack::compile_effect(source, &out, &error);
    return out;
}

} // namespace

std::string compiled_sample_effect(const std::string& name)
{
    return compiled(sample_effect_source(name));
}

font_rig::font_rig(bool with_fonts, const std::string& font_effect)
{
    // The callback captures the constructor's arguments by reference, so it has to run before this
    // constructor returns.
    rig = std::make_unique<render_rig>([&](render_rig& r) {
        for (const char* name : {"font", "sh_image", "sh_fader", "sh_lines"})
            r.dir.write(std::string("shared\\effects\\") + name + ".fxo", compiled_sample_effect(name));
        // Takes effect source, not a compiled image. It goes to the path the loop has just
        // written, so it must come after the loop to replace the sample font effect.
        if (!font_effect.empty())
            r.dir.write("shared\\effects\\font.fxo", compiled(font_effect));
        r.dir.write("shared\\textures\\fonttex.atf",
                    pack::atf_image(0x38424752, pack::solid_rgb8_chain(64, 64, {0xFFFFFFFF})));
        if (with_fonts)
            r.dir.write("shared\\fonts\\subs.qkfn", pack::font_map("fonttex", pack::grid_font(8, 16, 8, 4), {}));
        if (with_fonts)
            r.dir.write("shared\\fonts\\big.qkfn", pack::font_map("fonttex", pack::grid_font(16, 32, 16, 8), {}));
        // Written even without with_fonts, and its name matches the "*.qkfn" set below, so the
        // font object has a malformed map in its folder in both cases.
        r.dir.write("shared\\fonts\\broken.qkfn", "QKFN and nothing of a table");
        // These settings must precede the descriptors below, whose reader hands them to the
        // objects' constructors.
        r.creation.set("i_texman:texman", "use_std_loader", pack::cell_bool(false));
        r.creation.set("i_simplefont:simplefont", "maps", pack::cell_str("*.qkfn"));
        r.creation.set("i_simplefont:simplefont", "path", pack::cell_str("fonts"));
        r.creation.set("i_begineff:begineff", "clr_color", pack::cell_u32(clear_colour));
        base::h_mes_objdesc effman("effman", &r.manager, r.creation.reader());
        r.add(new render::effect_manager(&effman));
        base::h_mes_objdesc texman("texman", &r.manager, r.creation.reader());
        r.add(new render::texture_manager(&texman));
        base::h_mes_objdesc begin("begineff", &r.manager, r.creation.reader());
        r.add(new overlays::begin_effect(&begin));
        base::h_mes_objdesc simplefont("simplefont", &r.manager, r.creation.reader());
        font = new font::simple_font(&simplefont);
        r.add(font);
    });
    rig->send("generate");
}

} // namespace test
