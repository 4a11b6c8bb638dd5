#pragma once
// The mesh manager behind i_gobjects: a thin front over the catalogue (catalogue.cpp), the node
// matrices (node_tree.h), the segment queries (queries.cpp) and the saved state (state.cpp).
#include "api/outside/task.h"
#include "api/render/gobjects.h"
#include "api/render/matlib.h"
#include <cstring>

#include "core/fixed_string.h"
#include "core/memory.h"
#include "core/index_pool.h"
#include "core/message.h"
#include "core/strlist.h"
#include "render/meshes/mesh_view.h"
#include "render/meshes/node_tree.h"
#include "render/meshes/ray_tests.h"

namespace render {

// A catalogue record. The image is a 16-byte aligned buffer, or a view mapped from image_archive.
struct s_gobj_source {
    mesh_view view; // the image, checked; empty while not loaded
    u32 name;       // string index
    u32 path;       // string index of the loose file; none_u32 for an archive entry
    u32 refs;       // instances using the source
    fmap::h_resmap* archive;
    u32 entry;
    u8 loaded;
    // Where the present image was mapped from; null for a buffer. A loose file may replace an
    // archive source while its mapped image is still in use.
    fmap::h_resmap* image_archive;
};

// An array in aligned storage that its owner frees explicitly (pool items are copied as bytes).
template <class T> struct s_owned_array {
    T* data;
    u32 count;
    u32 capacity;
};

struct s_gobj_instance {
    s_owned_array<u8> nodes; // node_count records of s_gobj_node
    u32 node_count;
    u32 source;
    s_owned_array<u32> materials; // material id per geometry record, none_u32 for none
    u8 ready;
};

class mesh_manager final : public i_gobjects {
public:
    explicit mesh_manager(base::h_mes_objdesc* desc);
    ~mesh_manager() override;

    const s_state_field* get_state_layout(u32* count) override;

    u32 create_instance_from_entry(fmap::h_resmap* archive, u32 entry, bool unique) override;
    u32 create_instance(const char* name, bool is_path, const char* variant, bool no_throw) override;
    bool has_source(const char* name) override;
    void release_instance(u32 instance, bool drop_unused_source) override;
    void write_source_file(u32 instance, const char* path) override;

    const void* get_geometry_block(u32 instance, u32 geometry) override;
    u32 get_geometry_tag(u32 instance, u32 geometry) override;
    u32 get_geometry_flags(u32 instance, u32 geometry) override;
    u32 get_geometry_count(u32 instance) override;
    bool is_mesh_geometry(u32 instance, u32 geometry) override;
    bool test_geometry_flag4(u32 instance, u32 geometry) override;
    bool is_gxt3_or_gsk4(u32 instance) override;
    u32 get_vertex_size(u32 instance, u32 geometry) override;
    u32 get_index_size(u32 instance, u32 geometry) override;
    const s_gobj_geometry* get_geometry(u32 instance, u32 geometry) override;
    u32 get_primitive_count(u32 instance, u32 geometry) override;
    const void* get_vertex_data(u32 instance, u32 geometry) override;
    const void* get_index_data(u32 instance, u32 geometry) override;
    void release_vertex_data(u32 instance, u32 geometry) override;
    void release_index_data(u32 instance, u32 geometry) override;

    void set_user_matrix_handle(u32 instance, u32 node, matrix_handle handle) override;
    void set_user_translation(u32 instance, u32 node, const float v[4]) override;
    void set_user_matrix(u32 instance, u32 node, const float m[16]) override;
    const float* get_user_matrix(u32 instance, u32 node) override;
    void set_base_matrix_handle(u32 instance, u32 node, matrix_handle handle) override;
    void set_base_translation(u32 instance, u32 node, const float v[4]) override;
    void set_base_matrix(u32 instance, u32 node, const float m[16]) override;
    const float* get_base_matrix(u32 instance, u32 node) override;
    const float* get_world_matrix(u32 instance, u32 node) override;
    void get_part_world_matrix(u32 instance, u32 node, float out[16], u32 part) override;
    void get_part_bounds(u32 instance, u32 node, s_gobj_bounds* out, u32 part) override;
    const float* get_part_box(u32 instance, u32 node, u32 part) override;
    bool is_node_empty(u32 instance, u32 node) override;
    u32 get_part_count(u32 instance, u32 node) override;
    u32 get_node_count(u32 instance) override;

    const s_gobj_extra* get_geometry_extra(u32 instance, u32 geometry) override;
    const void* get_geometry_extra_data(u32 instance, u32 geometry) override;
    const s_gobj_material_desc* get_material_desc(u32 instance, u32 index) override;
    void create_auto_materials(u32 instance, const char* texture_variant, const char* effect, u32 group) override;
    void release_materials(u32 instance) override;
    u32 get_material_id(u32 instance, u32 geometry) override;

    u32 get_parent(u32 instance, u32 node) override;
    u32 get_child_count(u32 instance, u32 node) override;
    u32 get_first_child(u32 instance, u32 node) override;
    s_gobj_part* get_part(u32 instance, u32 node, u32 part) override;
    u32 get_part_primitive_count(u32 instance, u32 node, u32 part) override;
    u32 find_node(u32 instance, const char* name) override;
    const float* get_part_matrix(u32 instance, u32 node, u32 part) override;
    float* get_geometry_sphere(u32 instance, float out[4], u32 geometry) override;
    const float* get_geometry_box(u32 instance, u32 geometry) override;

    bool intersect_filtered(u32 instance, const float from[4], const float to[4], s_gobj_hit* hit, u32 flags,
                            const float* matrix, void* context, gobj_hit_filter filter, u32 filter_argument) override;
    bool intersect_all(u32 instance, const float from[4], const float to[4], base::h_array<s_gobj_hit>* out, u32 flags,
                       const float* matrix, u32 node) override;
    bool intersect_nearest(u32 instance, u32 node, const float from[4], const float to[4], s_gobj_hit* hit, u32 flags,
                           const float* matrix) override;

    void set_node_flags(u32 instance, u32 node, u32 bits) override;
    void clear_node_flags(u32 instance, u32 node, u32 bits) override;
    u32 get_node_flags(u32 instance, u32 node) override;
    s_gobj_node* get_node(u32 instance, u32 node) override;
    bool find_point_geometry(u32 instance, u32* out) override;
    bool is_source_loaded(u32 instance) override;
    u32 max_block_count(u32 instance) override;
    u32 max_block_value_a(u32 instance) override;
    u32 max_block_value_b(u32 instance) override;
    const s_gobj_named_block* get_named_block(u32 instance, u32 index) override;
    u32 find_named_block(u32 instance, const char* name) override;
    u32 get_entry_value(u32 instance, u32 index) override;
    const void* get_entry_data(u32 instance, u32 index) override;
    const float* resolve_matrix_handle(matrix_handle handle) override;
    const float* get_file_matrix(u32 instance, matrix_handle handle) override;
    const u8* get_source_data(u32 instance, u32 offset) override;
    u32 get_source_index(u32 instance) override;
    void invalidate_world_matrices(u32 instance) override;
    void update_world_matrices(u32 instance) override;
    void dump_matrices(const char* path, u32 instance) override;
    const char* get_node_name(u32 instance, u32 node) override;
    bool has_geometry_extras(u32 instance) override;

    // The catalogue, for tests and tools.
    u32 source_count() const { return sources_.live_count(); }
    u32 find_source(const char* name, const char* variant);
    u32 add_file_source(const char* path);
    u32 matrix_entries() const { return matrices_.pool().live_count(); }
    const base::h_array<u32>& live_instances() const { return instances_.live_ids(); }

private:
    struct s_node_test; // one node's candidate of a segment query

    void on_generate(base::h_message* msg);
    void on_save(base::h_mes_save* msg);
    void on_load(base::h_mes_load* msg);
    void on_loaded(base::h_message* msg);

    void load_source(u32 source);
    void unload_source(s_gobj_source* source);
    u32 add_source(u32 name, u32 path, fmap::h_resmap* archive, u32 entry);
    u32 find_source_by_name(const char* name) const;
    u32 new_instance(u32 source);
    void build_instance(u32 instance);
    void free_instance_arrays(s_gobj_instance* instance);
    // Releases every material id that the instance holds, whether or not its source is loaded
    // (the geometry records that release_materials reads need the image).
    void give_back_materials(const s_gobj_instance& instance);

    // The record of an instance id that a caller names; for an id past the pool, a record without
    // a source or nodes, so that every operation gives the answer for an instance without an
    // image (a released id's record is already such). Changes to a record go through
    // instance_of, changes to a caller's node through node_of.
    const s_gobj_instance& inst(u32 instance) const;
    // The record to change, or null for an id past the pool.
    s_gobj_instance* instance_of(u32 instance)
    {
        return instance < instances_.item_count() ? &instances_[instance] : nullptr;
    }
    s_gobj_node* nodes_of(u32 instance) const { return reinterpret_cast<s_gobj_node*>(inst(instance).nodes.data); }
    // For indexes that the manager's own walks bound by the node count.
    s_gobj_node& node_at(u32 instance, u32 node) { return nodes_of(instance)[node]; }
    // The node a caller names, or null when the index lies past the instance's nodes, or the id
    // past the instances: a damaged saved game can hand over any index, and a load can leave a
    // caller's instance without nodes. Every operation on a caller's node index asks here first
    // and gives its neutral answer for null: nothing done, the identity, zero, none.
    s_gobj_node* node_of(u32 instance, u32 node);
    const mesh_view& view_of(u32 instance);
    const s_gobj_geometry* geometry_of(u32 instance, u32 geometry) { return view_of(instance).geometry(geometry); }
    void set_matrix_of(u32 instance, u32 node, node_matrix which, const float* m, bool translation_only);

    bool test_node(u32 instance, u32 node, const float from[4], const float to[4], u32 flags, const float* matrix,
                   bool parallel, s_node_test* out);
    bool set_up_triangles(u32 instance, u32 node, const base::mat4& bounds, const float from[4], const float to[4],
                          s_gobj_query* q);
    void intersect_parallel(s_gobj_query* q);
    static void run_slice(base::i_object* owner, void* record);

    base::h_strlist strings_;
    i_matlib* matlib_ = nullptr;
    i_task* task_ = nullptr;
    const char* go_dir_ = "go";
    const char* go_match_ = "*.go2";
    matrix_cache matrices_;
    u32 unique_counter_ = 0;
    u32 reserve_ = 1;
    fixed_string name_variant_;
    base::h_index_pool<s_gobj_source> sources_;
    base::h_index_pool<s_gobj_instance> instances_;
    std::vector<node_order> node_orders_; // by instance id: the kept walks of update_world_matrices
    base::h_array<s_triangle_hit> hit_scratch_;
    s_gobj_query worker_hits_[32];
    // Set by "load", cleared by the "loaded" that follows it.
    u8 load_pending_ = 0;
};

} // namespace render

namespace render {

// Grows to exactly n elements (contents kept, new ones zero) and sets the count.
template <class T> void owned_resize(s_owned_array<T>* a, u32 n)
{
    if (n > a->capacity) {
        std::size_t bytes = 0;
        if (!base::checked_bytes(n, sizeof(T), &bytes))
            throw std::bad_alloc();
        T* fresh = static_cast<T*>(base::aligned_alloc_or_throw(bytes));
        if (a->count)
            std::memcpy(fresh, a->data, std::size_t{a->count} * sizeof(T));
        base::aligned_free(a->data);
        a->data = fresh;
        a->capacity = n;
    }
    if (n > a->count)
        std::memset(a->data + a->count, 0, std::size_t{n - a->count} * sizeof(T));
    a->count = n;
}

template <class T> void owned_free(s_owned_array<T>* a)
{
    base::aligned_free(a->data);
    *a = {};
}

} // namespace render
