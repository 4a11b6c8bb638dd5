#pragma once
// effect_manager: the renderer's i_effman. The catalogue maps effect names to a loose file or an
// archive entry; effects are compiled on first request into one shared pool and counted from then
// on. The catalogue is built once and never grows afterwards, so the addresses of its effect
// fields, which callers hold, stay put for the object's life.
#include <d3dx9effect.h>
#include <wrl/client.h>

#include "api/outside/env.h"
#include "api/render/effman.h"
#include "api/render/render.h"
#include "core/hashmap.h"
#include "core/message.h"
#include "core/strlist.h"

namespace fmap {
class h_resmap;
}

namespace render {

struct s_effect_entry {
    fmap::h_resmap* archive; // null for a loose file
    u32 entry;               // in archive; none_u32 for a loose file
    u32 path;                // the loose file's path in the path pool; none_u32 for an archive entry
    u32 name;                // in the path pool
    ID3DXEffect* effect;     // null until compiled
};

class effect_manager final : public i_effman {
public:
    explicit effect_manager(base::h_mes_objdesc* desc);
    ~effect_manager() override;

    ID3DXEffect** get_effect(const char* name, bool want_simple) override;
    void release_effect(ID3DXEffect** effect) override;

private:
    void on_generate(base::h_message* msg);
    void on_reninv(base::h_message* msg);
    void on_renres(base::h_message* msg);
    void build_catalogue();
    void add_source(const char* name, fmap::h_resmap* archive, u32 entry, const char* path);
    s_effect_entry* find_entry(const char* name);
    bool acquire_effect(s_effect_entry* entry);

    base::h_strlist paths_;
    i_render* render_ = nullptr;
    i_env* env_ = nullptr;
    base::h_hashmap<base::s_pooled_str, s_effect_entry, base::pooled_str_key> catalogue_;
    const char* eff_dir_ = "effects";
    const char* eff_match_ = "*.*";
    Microsoft::WRL::ComPtr<ID3DXEffectPool> pool_;
    bool half_prec_ = false;
    bool simple_shaders_ = false;
    bool built_ = false;
    bool lost_ = true;
};

} // namespace render
