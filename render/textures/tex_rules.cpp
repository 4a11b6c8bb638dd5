/*
 * Holds the decisions behind a texture as functions without state: which rule a source gets and
 * how large it is made. A source name is split into key and name, and the key picks a rule through
 * find_rule. The level from minification_level then goes into fit_size with the rule's flags.
 */
#include "render/textures/tex_rules.h"

#include <cstring>

#include "render/textures/atf_image.h"

namespace render {

const s_tex_format_rule fallback_rule = {D3DFMT_A8R8G8B8, 0, "reg"};

D3DFORMAT format_of_fourcc(u32 fourcc)
{
    switch (fourcc) {
    case adv_image::fourcc_dxt1:
        return D3DFMT_DXT1;
    case adv_image::fourcc_dxt5:
        return D3DFMT_DXT5;
    case adv_image::fourcc_rgb4:
        return D3DFMT_A4R4G4B4;
    case adv_image::fourcc_a8:
        return D3DFMT_A8;
    default:
        return D3DFMT_A8R8G8B8;
    }
}

s_source_name split_source_name(const std::string& source)
{
    const std::size_t cut = source.find('_');
    if (cut == std::string::npos)
        return {"reg", source};
    return {source.substr(0, cut), source.substr(cut + 1)};
}

const s_tex_format_rule* find_rule(const base::h_array<s_tex_format_rule>& rules, const char* key)
{
    const s_tex_format_rule* reg = nullptr;
    for (const s_tex_format_rule& rule : rules) {
        if (key && std::strcmp(rule.key, key) == 0)
            return &rule;
        if (std::strcmp(rule.key, "reg") == 0)
            reg = &rule;
    }
    return reg ? reg : &fallback_rule;
}

u32 minification_level(u32 tex_size, u32 group, u32 group_mask)
{
    // The range check comes first because a shift by 32 or more is undefined, and callers pass
    // 0xFFFFFFFF for no group.
    const u32 g = group < 32 && (group_mask >> group & 1) ? 1 : 0;
    return tex_size > g ? tex_size : g;
}

void fit_size(const s_size_input& in, u32* width, u32* height)
{
    // The smaller source side decides for both: 64 x 16 is not halved by level, though extra still
    // halves it.
    const bool shrink = !(in.flags & rule_flags::never_minify) && (in.width < in.height ? in.width : in.height) > 16;
    auto fit = [&](u32 side, u32 max_side) {
        if (shrink)
            side = in.level < 32 ? side >> in.level : 0;
        side = in.extra < 32 ? side >> in.extra : 0;
        if (max_side && side > max_side)
            side = max_side;
        return side <= 4 ? 4u : side;
    };
    *width = fit(in.width, in.max_width);
    *height = fit(in.height, in.max_height);
}

} // namespace render
