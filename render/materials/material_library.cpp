/*
 * Keeps materials by id, fills them from a config table and acquires their effects and textures on
 * demand. Loading makes sure of a "dummy" record, which lookups fall back on when a name is
 * unknown. Records carry a reference count: acquire raises it, release_material lowers it and
 * frees a record at zero unless it came from the table or is the dummy. live_ runs parallel to the
 * ids and tells held ids from stale ones. Effects and textures go back to their managers through
 * release_resources, which has to run before a record is blanked.
 */
#include "render/materials/material_library.h"

#include <cmath>
#include <cstring>
#include <string>

#include "api/shell/ac_reader.h"
#include "api/shell/arcman.h"
#include "core/errors.h"
#include "core/objman.h"

namespace render {

namespace {

constexpr const char* dummy_name = "dummy";
// Tolerance for colour distances and for single values in materials_equal.
constexpr float equal_within = 0.0001f;

const char* or_empty(const char* s)
{
    return s ? s : "";
}

// Null and the empty string count as the same text.
bool same_text(const char* a, const char* b)
{
    return std::strcmp(or_empty(a), or_empty(b)) == 0;
}

// Compares texture names, not the textures held, so an acquired and an unacquired material can
// match. Stages past stage_count are ignored.
bool same_stages(const s_material& a, const s_material& b)
{
    if (a.stage_count != b.stage_count)
        return false;
    for (u32 k = 0; k < a.stage_count && k < material_stages; ++k) {
        if (!(a.stages[k].texture_name == b.stages[k].texture_name))
            return false;
    }
    return true;
}

// A description's resources belong to whoever acquired them: a copy starts without any.
void drop_borrowed_resources(s_material* m)
{
    // Cleared without a release: these pointers and handles are still owned by the source, and
    // releasing them here would take its references away.
    m->effect = nullptr;
    m->technique = s_technique_ref{};
    for (s_material_stage& stage : m->stages)
        stage.texture = s_tex_handle{};
    m->acquired = 0;
    m->incomplete = 1;
}

} // namespace

// Reorders to red, green, blue, alpha: 0xFF804000 gives about 0.502, 0.251, 0 and 1.
void colour_from_argb(u32 argb, float out[4])
{
    // 1/255 as the float with bit pattern 0x3B808081.
    constexpr float scale = 0.003921569f;
    out[0] = static_cast<float>((argb >> 16) & 0xFF) * scale;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) * scale;
    out[2] = static_cast<float>(argb & 0xFF) * scale;
    out[3] = static_cast<float>(argb >> 24) * scale;
}

// Compares looks, not identities: name, group and references take no part, nor do colour alpha and
// values[0].
bool materials_equal(const s_material& m, const s_material& d)
{
    for (int c = 0; c < 4; ++c) {
        const float dr = m.colours[c][0] - d.colours[c][0], dg = m.colours[c][1] - d.colours[c][1],
                    db = m.colours[c][2] - d.colours[c][2];
        // The distance covers the three channels together: red and green each off by 0.00008 give
        // about 0.000113, which is too far.
        if (std::sqrt(dr * dr + dg * dg + db * db) > equal_within)
            return false;
    }
    for (int v = 1; v < 5; ++v) {
        if (std::fabs(m.values[v] - d.values[v]) > equal_within)
            return false;
    }
    return same_stages(m, d) && same_text(m.texture_variant, d.texture_variant) &&
           same_text(m.effect_name, d.effect_name);
}

material_library::material_library(base::h_mes_objdesc* desc) : i_matlib(desc->manager, "i_matlib", desc->object_name)
{
    u32 node = none_u32;
    if (desc->config && desc->config->find_node(identity(), 0, &node, nullptr)) {
        static const s_param_desc settings[] = {{"$", "mat_lib"}, {"u", "reserve"}};
        void* const dests[] = {&mat_lib_, &reserve_};
        desc->config->read_params(node, 2, settings, dests);
    }
    static constexpr base::s_link links[] = {
        {"i_effman", "effman", base::link_to<&material_library::effman_>, base::link_flags::required},
        {"i_texman", "texman", base::link_to<&material_library::texman_>, base::link_flags::required},
    };
    set_link_table(links, 2);
    static constexpr base::s_msg_entry messages[] = {{"generate", &base::on<&material_library::on_generate>}};
    set_message_table(messages, 1);
}

// The effect and texture managers may be gone already: their references are not returned.
material_library::~material_library() = default;

// Returns the first match in the order of live_ids; names need not be unique, as adding a record
// does not test for duplicates.
u32 material_library::find_by_name(const char* name) const
{
    for (u32 id : materials_.live_ids()) {
        if (same_text(materials_[id].name, name))
            return id;
    }
    return none_u32;
}

void material_library::load_library()
{
    if (loaded_)
        return;
    // Set before the loading, so further calls do nothing until reload_library clears it, even if
    // the table was not found.
    loaded_ = 1;
    // Made before the table is read, so the fallback exists even without a config. The test keeps
    // a reload that releases nothing from adding a second one.
    if (find_by_name(dummy_name) == none_u32) {
        s_material dummy = s_material::make_default();
        dummy.name = dummy_name;
        dummy.effect_name = dummy_name;
        add_record(dummy);
    }
    load_table();
}

// Adds one record for each row. A missing manager, reader or node leaves the library as it was.
void material_library::load_table()
{
    h_arcman* arcman = manager_ ? manager_->get_arcman() : nullptr;
    h_ac_reader* reader = arcman ? arcman->find_config_reader(mat_lib_, true, false) : nullptr;
    u32 node = none_u32;
    if (!reader || reader->empty() || !reader->find_node(identity(), 0, &node, nullptr))
        return;
    const u32 rows = reader->row_count(node);
    materials_.items().reserve_exact(reserve_ + materials_.live_count() + rows);
    for (u32 r = 0; r < rows; ++r) {
        s_material m = s_material::make_default();
        u32 argb[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        std::string names[material_stages];
        const char* name = m.name;
        const char* effect = m.effect_name;
        float* v = m.values;
        // The pointers follow the format in order: two texts, four colours, five floats, eight
        // texture names. Format and arguments have to change together.
        reader->read_row(node, r, "$2u4f5s8", &name, &effect, &argb[0], &argb[1], &argb[2], &argb[3], &v[0], &v[1],
                         &v[2], &v[3], &v[4], &names[0], &names[1], &names[2], &names[3], &names[4], &names[5],
                         &names[6], &names[7]);
        m.name = name;
        m.effect_name = effect;
        for (int c = 0; c < 4; ++c)
            colour_from_argb(argb[c], m.colours[c]);
        m.stage_count = 0;
        for (u32 k = 0; k < material_stages; ++k) {
            m.stages[k].texture_name = names[k].c_str();
            // Ends as the last named stage plus one: names in stages 0 and 2 give 3, and the gap
            // at stage 1 later makes acquire mark the material incomplete.
            if (!names[k].empty())
                m.stage_count = k + 1;
        }
        // Table records stay when their references reach zero, so they can be found by name again.
        m.table = 1;
        add_record(m);
    }
}

// A null path reads the present table again. With release_everything the old ids become invalid;
// without it the old records stay and the rows are added beside them.
void material_library::reload_library(const char* path, bool release_everything)
{
    if (path)
        mat_lib_ = path;
    if (release_everything)
        release_all();
    loaded_ = 0;
    load_library();
}

// A null, empty or unknown name gives the dummy; none_u32 is left for a library without one, as
// before loading.
u32 material_library::find_material(const char* name, bool acquire_now, u32 group)
{
    u32 id = (name && *name) ? find_by_name(name) : none_u32;
    if (id == none_u32)
        id = find_by_name(dummy_name);
    if (id == none_u32)
        return none_u32;
    s_material& m = materials_[id];
    // Written before acquire, which passes the group on to the texture manager. The record is
    // shared, so the latest lookup decides its group.
    m.group = group;
    if (acquire_now && !m.acquired)
        acquire(&m);
    return id;
}

u32 material_library::add_material(const s_material* desc, bool acquire_now, u32 group)
{
    // Copied before the record is added, so desc may itself point into the library. The new record
    // starts with no references and, not being from the table, is freed on its last release.
    s_material copy = *desc;
    drop_borrowed_resources(&copy);
    copy.references = 0;
    copy.table = 0;
    copy.group = group;
    const u32 id = add_record(copy);
    if (acquire_now)
        acquire(&materials_[id]);
    return id;
}

u32 material_library::add_record(const s_material& m)
{
    const u32 id = materials_.add(m);
    // Keeps live_ long enough to index by id; new entries start as not held.
    if (id >= live_.size())
        live_.resize(id + 1, 0);
    live_[id] = 1;
    return id;
}

// Drops the record without releasing anything, so release_resources has to come first.
void material_library::remove_record(u32 id)
{
    materials_.remove(id);
    materials_[id] = s_material{};
    live_[id] = 0;
}

// Null for an id that the library does not hold: never handed out, or freed since.
s_material* material_library::get_material(u32 id)
{
    return id < live_.size() && live_[id] ? &materials_[id] : nullptr;
}

void material_library::acquire(s_material* m)
{
    // Counted before the early return, so an already acquired material still gains a reference for
    // its new user.
    ++m->references;
    if (m->acquired)
        return;
    m->incomplete = 0;
    try {
        // The effect may still be held after assign_material kept the look; fetching it again
        // would take a second reference.
        if (!m->effect && m->effect_name && *m->effect_name) {
            m->effect = effman_->get_effect(m->effect_name, false);
            if (m->effect && *m->effect) {
                const char* const names[] = {"any"};
                s_technique_ref* const out[] = {&m->technique};
                select_techniques(m->effect, names, out, 1);
            }
        }
        for (u32 k = 0; k < m->stage_count && k < material_stages; ++k) {
            s_material_stage& stage = m->stages[k];
            if (!stage.texture.is_null()) {
                // Still held from before an assignment of the same look; its texture may be absent
                // (lost with the device) while the handle keeps the reference.
                if (!stage.texture.get())
                    m->incomplete = 1;
                continue;
            }
            if (stage.texture_name.size() == 0) {
                stage.texture = s_tex_handle{};
                m->incomplete = 1;
                continue;
            }
            texman_->acquire_texture(&stage.texture, stage.texture_name.c_str(), m->texture_variant, m->group);
            if (!stage.texture.get())
                m->incomplete = 1;
        }
        // A missing effect is noted but not fatal. The material still counts as acquired below, so
        // later calls do not retry until its resources are released or it is assigned anew.
        if (!m->effect || !*m->effect)
            m->incomplete = 1;
    } catch (const errors::h_except&) {
        m->incomplete = 1; // a name the managers do not have: the material draws with what it has
    }
    m->acquired = 1;
}

// Leaves the reference count alone; callers decide whether the record itself goes.
void material_library::release_resources(s_material* m)
{
    if (m->effect)
        effman_->release_effect(m->effect);
    m->effect = nullptr; // released once: never kept or released again
    m->technique = s_technique_ref{};
    for (s_material_stage& stage : m->stages) {
        if (!stage.texture.is_null()) // held also while its texture is absent (lost with the device)
            texman_->release_texture(&stage.texture);
        stage.texture = s_tex_handle{};
    }
    m->incomplete = 1;
    m->acquired = 0;
}

void material_library::release_material(u32 id)
{
    s_material* m = get_material(id);
    if (!m)
        return; // not one of ours: a saved game may hand back ids from another run
    // The test keeps a count of zero from wrapping around. With two references the first call just
    // leaves one, and resources are kept.
    if (m->references)
        --m->references;
    if (m->references || m->table || same_text(m->name, dummy_name))
        return;
    release_resources(m);
    remove_record(id);
}

// Releases records whatever their reference count, the dummy included. The id lists are replaced
// after the loop, since it walks the live ids.
void material_library::release_all()
{
    for (u32 id : materials_.live_ids()) {
        release_resources(&materials_[id]);
        materials_[id] = s_material{};
    }
    // The records stay allocated: ids are not reused.
    materials_.restore_ids(base::h_array<u32>{}, base::h_array<u32>{});
    live_.assign(live_.size(), 0);
}

// id must be held. References, name and group stay; the caller has to acquire the material again
// afterwards.
void material_library::assign_material(u32 id, const s_material* desc)
{
    s_material& m = materials_[id];
    if (desc == &m)
        return;
    // With the same effect and stage textures the held resources are kept, so changing colours or
    // values does not cost a reload.
    const bool same_look = same_stages(m, *desc) && same_text(m.effect_name, desc->effect_name);
    if (!same_look) {
        release_resources(&m);
        m.effect_name = desc->effect_name;
        std::memcpy(m.effect_params, desc->effect_params, sizeof m.effect_params);
        m.stage_count = desc->stage_count;
        for (u32 k = 0; k < desc->stage_count && k < material_stages; ++k)
            m.stages[k].texture_name = desc->stages[k].texture_name;
    }
    std::memcpy(m.colours, desc->colours, sizeof m.colours);
    std::memcpy(m.values, desc->values, sizeof m.values);
    m.acquired = 0;
    m.incomplete = 1;
}

// A to of 0 means up to the last stage, and a larger one is cut to the stage count. With 4 stages,
// first_sampler 2, from 1 and to 0, stages 1 to 3 go to samplers 2 to 4.
void material_library::bind_stage_textures(u32 id, u32 first_sampler, u32 from, u32 to)
{
    const s_material& m = materials_[id];
    const u32 count = m.stage_count < material_stages ? m.stage_count : material_stages;
    const u32 end = to == 0 ? count : (to < count ? to : count);
    for (u32 k = from; k < end; ++k)
        texman_->bind_texture(&m.stages[k].texture, first_sampler + k - from);
}

void material_library::list_material_names(base::h_strlist* out)
{
    for (u32 id : materials_.live_ids())
        out->add(or_empty(materials_[id].name));
}

// A match gains a reference, to be given back with release_material, but its resources are not
// acquired here.
u32 material_library::find_equal_material(const s_material* desc)
{
    for (u32 id : materials_.live_ids()) {
        if (materials_equal(materials_[id], *desc)) {
            ++materials_[id].references;
            return id;
        }
    }
    return none_u32;
}

} // namespace render
