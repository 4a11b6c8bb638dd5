#pragma once
// i_gobjects: the renderer's mesh manager. It keeps a catalogue of mesh sources (loose "*.go2" files
// and archive entries of type "mesh"), loads a source on first use and keeps its image whole, and
// hands out instances: private copies of a source's node array whose matrices live in one shared
// matrix cache. Callers address everything by u32 ids (instances, nodes, parts, geometry records);
// geometry, material descriptors and named blocks are read in place from the source image.
//
// Mesh image (little-endian, every offset from the start of the image): an 80-byte header of 20 u32
// words giving offset and count of each table (see s_gobj_header), then the tables anywhere.
//
// Pointers into the source image stay valid while the source stays loaded (until its last instance
// is released); pointers into a node array until the instance is released or restored by "load";
// matrix pointers until the next operation that adds a cache entry (identity and zero are static).
#include <cstddef>

#include "core/array.h"
#include "core/errors.h"
#include "core/object.h"

namespace fmap {
class h_resmap;
}

// A reference to a mesh-manager matrix.
//   none_u32 (-1): the identity        matrix_zero (-2): all zeros (hides a node and its subtree)
//   else bits 0-23 index the shared matrix cache (in a file: the file's matrix table);
//   bit 31 translation only (only row 3 of the entry counts); bit 30 on a world handle: dirty, in a
//   file's base or part handle: use the identity instead of the table entry.
using matrix_handle = u32;

namespace matrix_handles {
inline constexpr matrix_handle identity = 0xFFFFFFFFu;
inline constexpr matrix_handle zero = 0xFFFFFFFEu;
inline constexpr u32 index_mask = 0x00FFFFFFu;
inline constexpr u32 translation_only = 0x80000000u;
inline constexpr u32 dirty = 0x40000000u;         // world handles
inline constexpr u32 file_identity = 0x40000000u; // base and part handles as stored in a file
} // namespace matrix_handles

// Four ASCII characters in reading order.
constexpr u32 gobj_tag(const char (&s)[5])
{
    return u32(u8(s[0])) | u32(u8(s[1])) << 8 | u32(u8(s[2])) << 16 | u32(u8(s[3])) << 24;
}

inline constexpr u32 gobj_node_chars = 32;

struct s_gobj_header {
    u32 unused0;
    u32 unused1;
    u32 nodes, node_count;           // s_gobj_node
    u32 materials, material_count;   // s_gobj_material_desc
    u32 matrices, matrix_count;      // 16 f32 each
    u32 blocks, block_count;         // s_gobj_named_block
    u32 geometry, geometry_count;    // s_gobj_geometry
    u32 extras, extra_count;         // s_gobj_extra
    u32 entries, entry_count;        // s_gobj_entry
    u32 node_hash, node_hash_size;   // s_hash_slot; size 0 = none
    u32 block_hash, block_hash_size; // s_hash_slot; size 0 = none
};
static_assert(sizeof(s_gobj_header) == 80);

struct s_gobj_part {
    u32 unused0;
    u32 index_count;
    u32 unused8;
    u32 first_index; // in indices, not bytes
    u32 unused16;
    matrix_handle matrix; // relative to the node
    u8 unused24[8];
    float box_centre[4];
    float box_extents[4]; // half extents
};
static_assert(sizeof(s_gobj_part) == 64 && offsetof(s_gobj_part, matrix) == 20 &&
              offsetof(s_gobj_part, box_centre) == 32);

namespace node_flags {
inline constexpr u32 no_rays = 2; // left out of intersect_filtered and intersect_all
} // namespace node_flags

struct s_gobj_node {
    char name[gobj_node_chars];
    matrix_handle base; // relative to the parent
    u32 part_count;     // 0 to 4
    u32 parent;         // none_u32 for a root
    u32 first_child;    // children are consecutive records
    u32 child_count;
    matrix_handle user;  // none_u32 in every fresh instance
    matrix_handle world; // the instance's own entry, bit 30 dirty
    u32 flags;           // node_flags
    s_gobj_part parts[4];
};
static_assert(sizeof(s_gobj_node) == 320 && offsetof(s_gobj_node, base) == 32 && offsetof(s_gobj_node, flags) == 60 &&
              offsetof(s_gobj_node, parts) == 64);

namespace geometry_flags {
inline constexpr u32 index_32 = 1; // else 16-bit indices
inline constexpr u32 lines = 2;    // primitives of 2 indices, else 3
inline constexpr u32 flag4 = 4;    // reported, not interpreted
} // namespace geometry_flags

struct s_gobj_geometry {
    u32 tag;
    u32 flags; // geometry_flags
    u32 material;
    u32 index_data;
    u32 vertex_data;
    u32 index_count;
    u32 vertex_count;
    u32 extra;
    float box_centre[4];
    float box_extents[4];
    u8 block[128]; // handed to callers whole
};
static_assert(sizeof(s_gobj_geometry) == 192 && offsetof(s_gobj_geometry, box_centre) == 32 &&
              offsetof(s_gobj_geometry, block) == 64);

struct s_gobj_material_desc {
    char texture0[32];
    char texture1[32];
    float colour[4];
    float second_colour_percent; // x 0.01 in all four components of colour 1
    float value0;
    float value2_percent; // x 0.01
    u32 unused;
};
static_assert(sizeof(s_gobj_material_desc) == 96 && offsetof(s_gobj_material_desc, second_colour_percent) == 80);

struct s_gobj_named_block {
    char name[32];
    u32 unused32;
    u16 count;
    u16 unused38;
    u32 value_a;
    u32 value_b;
    u8 data[4096];
};
static_assert(sizeof(s_gobj_named_block) == 4144 && offsetof(s_gobj_named_block, count) == 36 &&
              offsetof(s_gobj_named_block, data) == 48);

struct s_gobj_extra {
    u32 data;     // offset of the data
    u32 has_data; // 0: no data
    u8 rest[24];
};
static_assert(sizeof(s_gobj_extra) == 32);

struct s_gobj_entry {
    u32 data; // offset of the data
    u32 value;
};
static_assert(sizeof(s_gobj_entry) == 8);

// A part's box (centre, half extents) and its world matrix.
struct alignas(16) s_gobj_bounds {
    float box[8];
    float matrix[16];
};

// One segment hit. intersect_all's elements are 80 bytes: the last 8 are left unwritten.
struct alignas(16) s_gobj_hit {
    float point[4];
    float distance[4];    // the distance from the segment start in [0]
    float attribute_1[4]; // (0, 1, 0, 0) for a box hit
    float attribute_2[4]; // zero for a box hit
    u32 node;             // none_u32: no hit
    u32 instance;
    u32 unused[2];
};
static_assert(sizeof(s_gobj_hit) == 80 && offsetof(s_gobj_hit, node) == 64);

namespace ray_flags {
inline constexpr u32 box_only = 1;    // boxes are hit, triangles not tested
inline constexpr u32 empty_nodes = 2; // nodes without parts count as a 0.1 box at their origin
} // namespace ray_flags

// Called for every triangle candidate of intersect_filtered with its attribute_2; a result above 0
// accepts it.
using gobj_hit_filter = float (*)(void* context, const float* attribute, u32 filter_argument);

class i_gobjects : public base::i_object {
public:
    // Thrown with "txt_err_mesh" and the requested name.
    class h_except_mesh : public errors::h_except {
    public:
        explicit h_except_mesh(std::string detail) : errors::h_except("txt_err_mesh", std::move(detail)) {}
    };

    using base::i_object::i_object;

    // Catalogue and instances. An instance id stays valid until release_instance.
    virtual u32 create_instance_from_entry(fmap::h_resmap* archive, u32 entry, bool unique) = 0;
    // -1 when the source is missing or unreadable and is_path or no_throw; else throws h_except_mesh.
    virtual u32 create_instance(const char* name, bool is_path, const char* variant, bool no_throw) = 0;
    virtual bool has_source(const char* name) = 0;
    virtual void release_instance(u32 instance, bool drop_unused_source) = 0;
    virtual void write_source_file(u32 instance, const char* path) = 0;

    // Geometry records. An index at or past the count means the first record that is not "PNTl"
    // (the last record when all are).
    virtual const void* get_geometry_block(u32 instance, u32 geometry) = 0;
    virtual u32 get_geometry_tag(u32 instance, u32 geometry) = 0;
    virtual u32 get_geometry_flags(u32 instance, u32 geometry) = 0;
    virtual u32 get_geometry_count(u32 instance) = 0;
    virtual bool is_mesh_geometry(u32 instance, u32 geometry) = 0;
    virtual bool test_geometry_flag4(u32 instance, u32 geometry) = 0;
    virtual bool is_gxt3_or_gsk4(u32 instance) = 0;
    virtual u32 get_vertex_size(u32 instance, u32 geometry) = 0;
    virtual u32 get_index_size(u32 instance, u32 geometry) = 0;
    virtual const s_gobj_geometry* get_geometry(u32 instance, u32 geometry) = 0;
    virtual u32 get_primitive_count(u32 instance, u32 geometry) = 0;
    virtual const void* get_vertex_data(u32 instance, u32 geometry) = 0;
    virtual const void* get_index_data(u32 instance, u32 geometry) = 0;
    virtual void release_vertex_data(u32 instance, u32 geometry) = 0;
    virtual void release_index_data(u32 instance, u32 geometry) = 0;

    // Node matrices. A set marks the node and its subtree dirty; a matrix argument may point into
    // the cache.
    virtual void set_user_matrix_handle(u32 instance, u32 node, matrix_handle handle) = 0;
    virtual void set_user_translation(u32 instance, u32 node, const float v[4]) = 0;
    virtual void set_user_matrix(u32 instance, u32 node, const float m[16]) = 0;
    virtual const float* get_user_matrix(u32 instance, u32 node) = 0;
    virtual void set_base_matrix_handle(u32 instance, u32 node, matrix_handle handle) = 0;
    virtual void set_base_translation(u32 instance, u32 node, const float v[4]) = 0;
    virtual void set_base_matrix(u32 instance, u32 node, const float m[16]) = 0;
    virtual const float* get_base_matrix(u32 instance, u32 node) = 0;
    // child = user x base x parent world; root = base x user.
    virtual const float* get_world_matrix(u32 instance, u32 node) = 0;
    virtual void get_part_world_matrix(u32 instance, u32 node, float out[16], u32 part) = 0;
    virtual void get_part_bounds(u32 instance, u32 node, s_gobj_bounds* out, u32 part) = 0;
    virtual const float* get_part_box(u32 instance, u32 node, u32 part) = 0;
    virtual bool is_node_empty(u32 instance, u32 node) = 0;
    virtual u32 get_part_count(u32 instance, u32 node) = 0;
    virtual u32 get_node_count(u32 instance) = 0;

    virtual const s_gobj_extra* get_geometry_extra(u32 instance, u32 geometry) = 0;
    virtual const void* get_geometry_extra_data(u32 instance, u32 geometry) = 0;
    virtual const s_gobj_material_desc* get_material_desc(u32 instance, u32 index) = 0;
    // One i_matlib material per geometry record from the file's descriptors.
    virtual void create_auto_materials(u32 instance, const char* texture_variant, const char* effect, u32 group) = 0;
    virtual void release_materials(u32 instance) = 0;
    virtual u32 get_material_id(u32 instance, u32 geometry) = 0;

    virtual u32 get_parent(u32 instance, u32 node) = 0;
    virtual u32 get_child_count(u32 instance, u32 node) = 0;
    virtual u32 get_first_child(u32 instance, u32 node) = 0;
    virtual s_gobj_part* get_part(u32 instance, u32 node, u32 part) = 0;
    virtual u32 get_part_primitive_count(u32 instance, u32 node, u32 part) = 0;
    virtual u32 find_node(u32 instance, const char* name) = 0;
    virtual const float* get_part_matrix(u32 instance, u32 node, u32 part) = 0;
    // Centre and radius of the record's box; returns out.
    virtual float* get_geometry_sphere(u32 instance, float out[4], u32 geometry) = 0;
    virtual const float* get_geometry_box(u32 instance, u32 geometry) = 0;

    // Segment queries; from and to are world points. matrix, when given, is applied after every
    // box's world matrix. hit->node must be none_u32 on entry.
    virtual bool intersect_filtered(u32 instance, const float from[4], const float to[4], s_gobj_hit* hit, u32 flags,
                                    const float* matrix, void* context, gobj_hit_filter filter,
                                    u32 filter_argument) = 0;
    // Appends every hit to out (not cleared), then sorts all of out by distance.
    virtual bool intersect_all(u32 instance, const float from[4], const float to[4], base::h_array<s_gobj_hit>* out,
                               u32 flags, const float* matrix, u32 node) = 0;
    virtual bool intersect_nearest(u32 instance, u32 node, const float from[4], const float to[4], s_gobj_hit* hit,
                                   u32 flags, const float* matrix) = 0;

    virtual void set_node_flags(u32 instance, u32 node, u32 bits) = 0;
    virtual void clear_node_flags(u32 instance, u32 node, u32 bits) = 0;
    virtual u32 get_node_flags(u32 instance, u32 node) = 0;
    virtual s_gobj_node* get_node(u32 instance, u32 node) = 0;
    virtual bool find_point_geometry(u32 instance, u32* out) = 0;
    virtual bool is_source_loaded(u32 instance) = 0;
    virtual u32 max_block_count(u32 instance) = 0;
    virtual u32 max_block_value_a(u32 instance) = 0;
    virtual u32 max_block_value_b(u32 instance) = 0;
    virtual const s_gobj_named_block* get_named_block(u32 instance, u32 index) = 0;
    virtual u32 find_named_block(u32 instance, const char* name) = 0;
    virtual u32 get_entry_value(u32 instance, u32 index) = 0;
    virtual const void* get_entry_data(u32 instance, u32 index) = 0;
    virtual const float* resolve_matrix_handle(matrix_handle handle) = 0;
    virtual const float* get_file_matrix(u32 instance, matrix_handle handle) = 0;
    virtual const u8* get_source_data(u32 instance, u32 offset) = 0;
    virtual u32 get_source_index(u32 instance) = 0;
    virtual void invalidate_world_matrices(u32 instance) = 0;
    // Recomputes node 0 and, depth first, its subtree.
    virtual void update_world_matrices(u32 instance) = 0;
    virtual void dump_matrices(const char* path, u32 instance) = 0;
    // Past the last node: the source's catalogue name.
    virtual const char* get_node_name(u32 instance, u32 node) = 0;
    virtual bool has_geometry_extras(u32 instance) = 0;
};
