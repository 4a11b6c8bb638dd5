#pragma once
// The material library behind i_matlib: materials of the table and of callers in one id pool.
// A material owns the effect and texture references that its acquisition requested until
// release_resources gives them back; a description handed in never lends its references.
#include <vector>

#include "api/render/matlib.h"
#include "core/index_pool.h"
#include "core/message.h"

namespace render {

// Equal for find_equal_material: colours by (r, g, b) within 0.0001, values 1 to 4 within 0.0001,
// the same stages, texture variant and effect name. Name, group, value 0, alpha and the counts are
// not compared.
bool materials_equal(const s_material& m, const s_material& d);

// 0xAARRGGBB as (R, G, B, A) floats.
void colour_from_argb(u32 argb, float out[4]);

class material_library final : public i_matlib {
public:
    explicit material_library(base::h_mes_objdesc* desc);
    ~material_library() override;

    void reload_library(const char* path, bool release_all) override;
    u32 find_material(const char* name, bool acquire, u32 group) override;
    u32 add_material(const s_material* desc, bool acquire, u32 group) override;
    s_material* get_material(u32 id) override;
    void bind_stage_textures(u32 id, u32 first_sampler, u32 from, u32 to) override;
    void release_material(u32 id) override;
    void assign_material(u32 id, const s_material* desc) override;
    void list_material_names(base::h_strlist* out) override;
    u32 find_equal_material(const s_material* desc) override;

    u32 material_count() const { return materials_.live_count(); }

private:
    void on_generate(base::h_message*) { load_library(); }
    void load_library();
    void load_table();
    u32 find_by_name(const char* name) const;
    u32 add_record(const s_material& m);
    void remove_record(u32 id);
    void acquire(s_material* m);
    void release_resources(s_material* m);
    void release_all();

    base::h_index_pool<s_material> materials_;
    std::vector<u8> live_; // by id: 1 while the pool holds the material
    const char* mat_lib_ = "tabs\\materials.cfgpack";
    i_effman* effman_ = nullptr;
    i_texman* texman_ = nullptr;
    u32 reserve_ = 4;
    u8 loaded_ = 0;
};

} // namespace render
