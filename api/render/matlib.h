#pragma once
// i_matlib: the renderer's material library. A material is a named set of four colours, five
// values, an effect with its technique and up to eight texture stages; it is addressed by a u32 id
// and reference counted, and requests its effect and textures on its first acquisition. The
// materials of the table "tabs\materials.cfgpack" (one row each) stay for the whole run; the
// material "dummy" always exists once the table is loaded and answers every unknown name.
#include "api/render/effman.h"
#include "api/render/texman.h"
#include "core/fixed_string.h"
#include "core/object.h"
#include "core/strlist.h"

inline constexpr u32 material_stages = 8;

struct s_material_stage {
    fixed_string texture_name;
    s_tex_handle texture; // null until acquired
};

// A material of the library, and the description handed to add_material, assign_material and
// find_equal_material. The three text pointers are borrowed: a description's texts must outlive the
// material made from it.
struct s_material {
    float colours[4][4];
    s_material_stage stages[material_stages];
    const char* effect_name;
    ID3DXEffect** effect; // from i_effman::get_effect
    s_technique_ref technique;
    u32 effect_params[33]; // copied with the effect, neither set nor compared here
    const char* name;
    const char* texture_variant;
    u32 group; // texture group
    u32 stage_count;
    float values[5];
    u32 references;
    u8 acquired;   // effect and textures have been requested
    u8 incomplete; // something requested is missing
    u8 table;      // from the table: never freed by release_material

    // Colours (1,1,1,1), 0, 0, (1,1,1,1); values 0, 0, 1, 1, 1; no effect, no stages, group -1.
    static s_material make_default()
    {
        s_material m{};
        for (int c = 0; c < 4; ++c) {
            m.colours[0][c] = 1;
            m.colours[3][c] = 1;
        }
        m.effect_name = "";
        m.name = "";
        m.group = 0xFFFFFFFFu;
        m.values[2] = m.values[3] = m.values[4] = 1;
        m.incomplete = 1;
        return m;
    }
};

class i_matlib : public base::i_object {
public:
    using base::i_object::i_object;

    // path (kept as given) replaces the table's path when not null; release_all frees every
    // material first. Then loads the table again.
    virtual void reload_library(const char* path, bool release_all) = 0;
    // Null or empty means "dummy"; an unknown name gives "dummy". Stores group; acquires on request
    // when not yet acquired (that adds no reference to an acquired material).
    virtual u32 find_material(const char* name, bool acquire, u32 group) = 0;
    virtual u32 add_material(const s_material* desc, bool acquire, u32 group) = 0;
    virtual s_material* get_material(u32 id) = 0;
    // Binds stages from .. to - 1 (to 0: all) to samplers first_sampler on.
    virtual void bind_stage_textures(u32 id, u32 first_sampler, u32 from, u32 to) = 0;
    // At 0 references a material that is neither from the table nor "dummy" leaves the library.
    virtual void release_material(u32 id) = 0;
    // Takes desc's colours, values, effect and stages; the material must be acquired again.
    virtual void assign_material(u32 id, const s_material* desc) = 0;
    virtual void list_material_names(base::h_strlist* out) = 0;
    // The first material equal to desc, with one more reference; -1 when none.
    virtual u32 find_equal_material(const s_material* desc) = 0;
};
