#include "render/meshes/mesh_manager.h"

#include <cmath>
#include <fstream>
#include <iomanip>

#include "api/shell/ac_reader.h"
#include "core/state.h"

namespace render {

namespace {

constexpr float zero_box[8] = {};

} // namespace

mesh_manager::mesh_manager(base::h_mes_objdesc* desc) : i_gobjects(desc->manager, "i_gobjects", desc->object_name)
{
    strings_.reserve(256, 16);
    u32 matrix_cache_size = 0;
    u32 node = none_u32;
    if (desc->config && desc->config->find_node(identity(), 0, &node, nullptr)) {
        static const s_param_desc settings[] = {
            {"$", "go_dir"}, {"$", "go_match"}, {"u", "matrix_cache"}, {"u", "reserve"}};
        void* const dests[] = {&go_dir_, &go_match_, &matrix_cache_size, &reserve_};
        desc->config->read_params(node, 4, settings, dests);
    }
    matrices_.reserve(matrix_cache_size);
    static constexpr base::s_link links[] = {
        {"i_matlib", "matlib", base::link_to<&mesh_manager::matlib_>, 0},
        {"i_task", "task", base::link_to<&mesh_manager::task_>, 0},
    };
    set_link_table(links, 2);
    static constexpr base::s_msg_entry messages[] = {
        {"generate", &base::on<&mesh_manager::on_generate>},
        {"save", &base::on<&mesh_manager::on_save>},
        {"load", &base::on<&mesh_manager::on_load>},
        {"loaded", &base::on<&mesh_manager::on_loaded>},
    };
    set_message_table(messages, 4);
}

mesh_manager::~mesh_manager()
{
    for (u32 id : sources_.live_ids())
        unload_source(&sources_[id]);
    for (u32 id : instances_.live_ids())
        free_instance_arrays(&instances_[id]);
}

const s_state_field* mesh_manager::get_state_layout(u32* count)
{
    auto offset_of = [this](const void* member) {
        return static_cast<u32>(static_cast<const char*>(member) - reinterpret_cast<const char*>(this));
    };
    // The same offsets in every object of the class.
    static const s_state_field fields[] = {
        {sizeof unique_counter_, offset_of(&unique_counter_)},
        {sizeof reserve_, offset_of(&reserve_)},
        {sizeof name_variant_, offset_of(&name_variant_)},
    };
    if (count)
        *count = 3;
    return fields;
}

// Geometry records.

const void* mesh_manager::get_geometry_block(u32 instance, u32 geometry)
{
    const s_gobj_geometry* g = geometry_of(instance, geometry);
    return g ? g->block : nullptr;
}

u32 mesh_manager::get_geometry_tag(u32 instance, u32 geometry)
{
    const s_gobj_geometry* g = geometry_of(instance, geometry);
    return g ? g->tag : 0;
}

u32 mesh_manager::get_geometry_flags(u32 instance, u32 geometry)
{
    const s_gobj_geometry* g = geometry_of(instance, geometry);
    return g ? g->flags : 0;
}

u32 mesh_manager::get_geometry_count(u32 instance)
{
    return view_of(instance).geometry_count();
}

bool mesh_manager::is_mesh_geometry(u32 instance, u32 geometry)
{
    const s_gobj_geometry* g = geometry_of(instance, geometry);
    return g && g->tag != tag_pntl;
}

bool mesh_manager::test_geometry_flag4(u32 instance, u32 geometry)
{
    return (get_geometry_flags(instance, geometry) & geometry_flags::flag4) != 0;
}

bool mesh_manager::is_gxt3_or_gsk4(u32 instance)
{
    const mesh_view& view = view_of(instance);
    for (u32 k = 0; k < view.geometry_count(); ++k) {
        const u32 tag = view.geometry_record(k).tag;
        if (tag != tag_pntl)
            return tag == gobj_tag("GSK4") || tag == gobj_tag("GXT3");
    }
    return false;
}

u32 mesh_manager::get_vertex_size(u32 instance, u32 geometry)
{
    const s_gobj_geometry* g = geometry_of(instance, geometry);
    return g ? vertex_size_of_tag(g->tag) : 0;
}

u32 mesh_manager::get_index_size(u32 instance, u32 geometry)
{
    return (get_geometry_flags(instance, geometry) & geometry_flags::index_32) ? 4 : 2;
}

const s_gobj_geometry* mesh_manager::get_geometry(u32 instance, u32 geometry)
{
    return geometry_of(instance, geometry);
}

u32 mesh_manager::get_primitive_count(u32 instance, u32 geometry)
{
    const s_gobj_geometry* g = geometry_of(instance, geometry);
    if (!g)
        return 0;
    return g->index_count / ((g->flags & geometry_flags::lines) ? 2 : 3);
}

const void* mesh_manager::get_vertex_data(u32 instance, u32 geometry)
{
    const s_gobj_geometry* g = geometry_of(instance, geometry);
    return g ? view_of(instance).image() + g->vertex_data : nullptr;
}

const void* mesh_manager::get_index_data(u32 instance, u32 geometry)
{
    const s_gobj_geometry* g = geometry_of(instance, geometry);
    return g ? view_of(instance).image() + g->index_data : nullptr;
}

void mesh_manager::release_vertex_data(u32, u32) {}
void mesh_manager::release_index_data(u32, u32) {}

const s_gobj_extra* mesh_manager::get_geometry_extra(u32 instance, u32 geometry)
{
    const s_gobj_geometry* g = geometry_of(instance, geometry);
    return g ? view_of(instance).extra(*g) : nullptr;
}

const void* mesh_manager::get_geometry_extra_data(u32 instance, u32 geometry)
{
    const s_gobj_geometry* g = geometry_of(instance, geometry);
    return g ? view_of(instance).extra_data(*g) : nullptr;
}

const s_gobj_material_desc* mesh_manager::get_material_desc(u32 instance, u32 index)
{
    const mesh_view& view = view_of(instance);
    return view.empty() ? nullptr : view.material_desc(index);
}

float* mesh_manager::get_geometry_sphere(u32 instance, float out[4], u32 geometry)
{
    const s_gobj_geometry* g = geometry_of(instance, geometry);
    if (!g) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return out;
    }
    const float* e = g->box_extents;
    for (int i = 0; i < 3; ++i)
        out[i] = g->box_centre[i];
    out[3] = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    return out;
}

const float* mesh_manager::get_geometry_box(u32 instance, u32 geometry)
{
    const s_gobj_geometry* g = geometry_of(instance, geometry);
    return g ? g->box_centre : zero_box;
}

bool mesh_manager::find_point_geometry(u32 instance, u32* out)
{
    const mesh_view& view = view_of(instance);
    for (u32 k = 0; k < view.geometry_count(); ++k) {
        if (view.geometry_record(k).tag == tag_pntl) {
            if (out)
                *out = k;
            return true;
        }
    }
    return false;
}

bool mesh_manager::has_geometry_extras(u32 instance)
{
    return view_of(instance).header().extra_count != 0;
}

u32 mesh_manager::max_block_count(u32 instance)
{
    return view_of(instance).max_block_count();
}

u32 mesh_manager::max_block_value_a(u32 instance)
{
    return view_of(instance).max_block_value_a();
}

u32 mesh_manager::max_block_value_b(u32 instance)
{
    return view_of(instance).max_block_value_b();
}

const s_gobj_named_block* mesh_manager::get_named_block(u32 instance, u32 index)
{
    const mesh_view& view = view_of(instance);
    return view.empty() ? nullptr : view.named_block(index);
}

u32 mesh_manager::find_named_block(u32 instance, const char* name)
{
    return view_of(instance).find_named_block(name);
}

u32 mesh_manager::get_entry_value(u32 instance, u32 index)
{
    const mesh_view& view = view_of(instance);
    return view.empty() || index >= view.header().entry_count ? 0 : view.entry(index)->value;
}

const void* mesh_manager::get_entry_data(u32 instance, u32 index)
{
    const mesh_view& view = view_of(instance);
    return view.empty() || index >= view.header().entry_count ? nullptr : view.image() + view.entry(index)->data;
}

const u8* mesh_manager::get_source_data(u32 instance, u32 offset)
{
    const mesh_view& view = view_of(instance);
    return view.empty() ? nullptr : view.image() + offset;
}

// Materials.

void mesh_manager::create_auto_materials(u32 instance, const char* texture_variant, const char* effect, u32 group)
{
    if (!matlib_ || instance == none_u32)
        return;
    const mesh_view& view = view_of(instance);
    s_gobj_instance* record = instance_of(instance);
    if (!record)
        return;
    const u32 count = view.geometry_count();
    owned_resize(&record->materials, count);
    for (u32 k = 0; k < count; ++k)
        record->materials.data[k] = none_u32;
    for (u32 k = 0; k < count; ++k) {
        const s_gobj_geometry& g = view.geometry_record(k);
        if (g.tag == tag_pntl)
            continue;
        const s_gobj_material_desc& d = *view.material_desc(g.material);
        s_material m = s_material::make_default();
        m.stages[0].texture_name = d.texture0;
        m.stages[1].texture_name = d.texture1;
        m.stage_count = (d.texture0[0] != 0) + (d.texture1[0] != 0);
        for (int c = 0; c < 4; ++c) {
            m.colours[0][c] = d.colour[c];
            m.colours[1][c] = d.second_colour_percent * 0.01f;
        }
        m.values[0] = d.value0;
        m.values[2] = d.value2_percent * 0.01f;
        m.effect_name = effect;
        m.texture_variant = texture_variant;
        m.name = "GO2_AUTO";
        u32 id = matlib_->find_equal_material(&m);
        if (id == none_u32)
            id = matlib_->add_material(&m, true, group);
        record->materials.data[k] = id;
    }
}

void mesh_manager::release_materials(u32 instance)
{
    if (!matlib_ || instance == none_u32)
        return;
    const mesh_view& view = view_of(instance);
    const s_gobj_instance& record = inst(instance);
    for (u32 k = 0; k < record.materials.count && k < view.geometry_count(); ++k) {
        if (view.geometry_record(k).tag != tag_pntl && record.materials.data[k] != none_u32)
            matlib_->release_material(record.materials.data[k]);
    }
}

void mesh_manager::give_back_materials(const s_gobj_instance& instance)
{
    for (u32 k = 0; k < instance.materials.count; ++k) {
        if (instance.materials.data[k] != none_u32)
            matlib_->release_material(instance.materials.data[k]);
    }
}

u32 mesh_manager::get_material_id(u32 instance, u32 geometry)
{
    const s_gobj_instance& record = inst(instance);
    return geometry < record.materials.count ? record.materials.data[geometry] : none_u32;
}

// Nodes.

s_gobj_node* mesh_manager::node_of(u32 instance, u32 node)
{
    if (node >= inst(instance).node_count)
        return nullptr;
    return nodes_of(instance) + node;
}

void mesh_manager::set_matrix_of(u32 instance, u32 node, node_matrix which, const float* m, bool translation_only)
{
    if (!node_of(instance, node))
        return;
    base::mat4 value;
    if (translation_only) {
        value = identity_matrix;
        value.m[3][0] = m[0];
        value.m[3][1] = m[1];
        value.m[3][2] = m[2];
    } else {
        value = load_matrix(m); // m may point into the cache, which the set may move
    }
    set_matrix(nodes_of(instance), node, which, value, translation_only, &matrices_);
}

void mesh_manager::set_user_matrix_handle(u32 instance, u32 node, matrix_handle handle)
{
    if (node_of(instance, node))
        set_handle(nodes_of(instance), node, node_matrix::user, handle, &matrices_);
}

void mesh_manager::set_user_translation(u32 instance, u32 node, const float v[4])
{
    set_matrix_of(instance, node, node_matrix::user, v, true);
}

void mesh_manager::set_user_matrix(u32 instance, u32 node, const float m[16])
{
    set_matrix_of(instance, node, node_matrix::user, m, false);
}

const float* mesh_manager::get_user_matrix(u32 instance, u32 node)
{
    const s_gobj_node* n = node_of(instance, node);
    return n ? matrices_.resolve(n->user)->m[0] : identity_matrix.m[0];
}

void mesh_manager::set_base_matrix_handle(u32 instance, u32 node, matrix_handle handle)
{
    if (node_of(instance, node))
        set_handle(nodes_of(instance), node, node_matrix::base, handle, &matrices_);
}

void mesh_manager::set_base_translation(u32 instance, u32 node, const float v[4])
{
    set_matrix_of(instance, node, node_matrix::base, v, true);
}

void mesh_manager::set_base_matrix(u32 instance, u32 node, const float m[16])
{
    set_matrix_of(instance, node, node_matrix::base, m, false);
}

const float* mesh_manager::get_base_matrix(u32 instance, u32 node)
{
    const s_gobj_node* n = node_of(instance, node);
    return n ? matrices_.resolve(n->base)->m[0] : identity_matrix.m[0];
}

const float* mesh_manager::get_world_matrix(u32 instance, u32 node)
{
    if (!node_of(instance, node))
        return identity_matrix.m[0];
    return compute_world_matrix(nodes_of(instance), node, &matrices_)->m[0];
}

void mesh_manager::get_part_world_matrix(u32 instance, u32 node, float out[16], u32 part)
{
    base::mat4 m = identity_matrix;
    if (node_of(instance, node))
        part_world_matrix(nodes_of(instance), node, part, &matrices_, &m);
    std::memcpy(out, m.m, sizeof m.m);
}

void mesh_manager::get_part_bounds(u32 instance, u32 node, s_gobj_bounds* out, u32 part)
{
    get_part_world_matrix(instance, node, out->matrix, part);
    std::memcpy(out->box, get_part_box(instance, node, part), sizeof out->box);
}

const float* mesh_manager::get_part_box(u32 instance, u32 node, u32 part)
{
    const s_gobj_node* n = node_of(instance, node);
    return n && part < n->part_count ? n->parts[part].box_centre : zero_box;
}

const float* mesh_manager::get_part_matrix(u32 instance, u32 node, u32 part)
{
    const s_gobj_node* n = node_of(instance, node);
    if (!n || part >= n->part_count)
        return identity_matrix.m[0];
    return matrices_.resolve(n->parts[part].matrix)->m[0];
}

bool mesh_manager::is_node_empty(u32 instance, u32 node)
{
    return get_part_count(instance, node) == 0;
}

u32 mesh_manager::get_part_count(u32 instance, u32 node)
{
    const s_gobj_node* n = node_of(instance, node);
    return n ? n->part_count : 0;
}

u32 mesh_manager::get_node_count(u32 instance)
{
    return inst(instance).node_count;
}

u32 mesh_manager::get_parent(u32 instance, u32 node)
{
    const s_gobj_node* n = node_of(instance, node);
    return n ? n->parent : none_u32;
}

u32 mesh_manager::get_child_count(u32 instance, u32 node)
{
    const s_gobj_node* n = node_of(instance, node);
    return n ? n->child_count : 0;
}

u32 mesh_manager::get_first_child(u32 instance, u32 node)
{
    const s_gobj_node* n = node_of(instance, node);
    return n ? n->first_child : none_u32;
}

s_gobj_part* mesh_manager::get_part(u32 instance, u32 node, u32 part)
{
    s_gobj_node* n = node_of(instance, node);
    return n ? &n->parts[part] : nullptr;
}

u32 mesh_manager::get_part_primitive_count(u32 instance, u32 node, u32 part)
{
    const s_gobj_node* n = node_of(instance, node);
    if (!n)
        return 0;
    const u32 indices = n->parts[part].index_count;
    return indices / ((get_geometry_flags(instance, part) & geometry_flags::lines) ? 2 : 3);
}

u32 mesh_manager::find_node(u32 instance, const char* name)
{
    return view_of(instance).find_node(nodes_of(instance), inst(instance).node_count, name);
}

void mesh_manager::set_node_flags(u32 instance, u32 node, u32 bits)
{
    if (s_gobj_node* n = node_of(instance, node))
        n->flags |= bits;
}

void mesh_manager::clear_node_flags(u32 instance, u32 node, u32 bits)
{
    if (s_gobj_node* n = node_of(instance, node))
        n->flags &= ~bits;
}

u32 mesh_manager::get_node_flags(u32 instance, u32 node)
{
    const s_gobj_node* n = node_of(instance, node);
    return n ? n->flags : 0;
}

s_gobj_node* mesh_manager::get_node(u32 instance, u32 node)
{
    return node_of(instance, node);
}

const float* mesh_manager::resolve_matrix_handle(matrix_handle handle)
{
    return matrices_.resolve(handle)->m[0];
}

const float* mesh_manager::get_file_matrix(u32 instance, matrix_handle handle)
{
    if (!owns_entry(handle))
        return matrices_.resolve(handle)->m[0];
    const float* stored = view_of(instance).matrix(handle & matrix_handles::index_mask);
    return stored ? stored : identity_matrix.m[0];
}

void mesh_manager::invalidate_world_matrices(u32 instance)
{
    invalidate_all(nodes_of(instance), inst(instance).node_count);
}

void mesh_manager::update_world_matrices(u32 instance)
{
    if (inst(instance).node_count == 0)
        return;
    if (instance >= node_orders_.size())
        node_orders_.resize(instance + 1);
    node_orders_[instance].update(nodes_of(instance), inst(instance).node_count, &matrices_);
}

const char* mesh_manager::get_node_name(u32 instance, u32 node)
{
    if (const s_gobj_node* n = node_of(instance, node))
        return n->name;
    const u32 source = inst(instance).source;
    if (source < sources_.item_count() && sources_[source].name != none_u32)
        return strings_.get(sources_[source].name);
    return "";
}

void mesh_manager::dump_matrices(const char* path, u32 instance)
{
    invalidate_world_matrices(instance);
    std::ofstream out(path, std::ios::trunc);
    if (!out)
        return;
    out << std::fixed << std::setprecision(3);
    out << get_node_name(instance, inst(instance).node_count) << '\n';
    for (u32 node = 0; node < inst(instance).node_count; ++node) {
        out << node_at(instance, node).name << '\n' << std::right;
        const float* m = get_world_matrix(instance, node);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c)
                out << (c ? ", " : "") << std::setw(10) << m[4 * r + c];
            out << '\n';
        }
        out << std::left << '\n';
    }
}

} // namespace render
