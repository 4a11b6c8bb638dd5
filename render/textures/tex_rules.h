#pragma once
// The texture manager's rules as plain functions: naming a source, choosing its format rule and
// pool, and the size a texture is made at.
#include <d3d9.h>

#include <string>

#include "core/array.h"
#include "core/types.h"

namespace render {

namespace rule_flags {
inline constexpr u32 never_minify = 1; // tex_size, groups and the size rule leave it alone
inline constexpr u32 single_level = 2;
inline constexpr u32 managed = 4;
inline constexpr u32 upload_all = 16; // every level at creation, no streaming
inline constexpr u32 autogen_mips = 32;
} // namespace rule_flags

// One row of the texture-format table.
struct s_tex_format_rule {
    D3DFORMAT format;
    u32 flags;       // rule_flags
    const char* key; // "reg" names the default rule
};

// A8R8G8B8, no flags: the rule of every texture when the table gives none.
extern const s_tex_format_rule fallback_rule;

// The format of a table row's FourCC; A8R8G8B8 for anything the table does not name.
D3DFORMAT format_of_fourcc(u32 fourcc);

// "dxt5_hull_01" gives key "dxt5" and name "hull_01"; without "_" the key is "reg".
struct s_source_name {
    std::string key;
    std::string name;
};
s_source_name split_source_name(const std::string& source);

// The first rule of key, else the last "reg" rule, else fallback_rule.
const s_tex_format_rule* find_rule(const base::h_array<s_tex_format_rule>& rules, const char* key);

// The halvings of a texture of group: the larger of tex_size and 1 for a group of the mask.
u32 minification_level(u32 tex_size, u32 group, u32 group_mask);

struct s_size_input {
    u32 width, height; // of the source
    u32 level;         // minification_level
    u32 flags;         // of the rule
    u32 extra;         // extra halvings of archive-entry textures
    u32 max_width, max_height;
};
// The size a texture is created at (each side at least 4).
void fit_size(const s_size_input& in, u32* width, u32* height);

} // namespace render
