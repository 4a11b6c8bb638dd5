#pragma once
// mesh_view: the checked reading of one mesh image. attach checks the image once and refuses it
// when anything that the mesh manager reads lies outside it or contradicts itself: a table past the
// end, an unterminated name, a geometry record whose index or vertex data or descriptor lie outside,
// a matrix index outside the table, a part count above 4, a parent or child outside the node array,
// a cycle of parents or of children, a hash slot naming no record. Words that are never read stay
// unchecked. Once attached, every record it hands out lies inside the image.
#include "api/render/gobjects.h"
#include "core/hash.h"

namespace render {

inline constexpr u32 tag_pntl = gobj_tag("PNTl");
inline constexpr u32 node_size = sizeof(s_gobj_node);

// Bytes per vertex of a geometry tag; 0 for a tag without a known layout.
u32 vertex_size_of_tag(u32 tag);

// The ray queries' reading of a geometry record: u32 index triples and three float4 arrays of
// vertex count entries (positions, attribute 1, attribute 2).
inline constexpr u32 ray_vertex_bytes = 48;

// Checks a node array as the manager walks it: names terminated, at most 4 parts, parents and
// children inside the array, at most one child slot per node, and no cycle of parents or children.
bool nodes_sound(const s_gobj_node* nodes, u32 count);

class mesh_view {
public:
    // False (and empty) for an image that is not a sound mesh.
    bool attach(const u8* image, u64 size);
    void clear() { *this = mesh_view{}; }

    bool empty() const { return image_ == nullptr; }
    const u8* image() const { return image_; }
    u64 size() const { return size_; }
    const s_gobj_header& header() const { return header_; }

    const s_gobj_node* nodes() const { return at<s_gobj_node>(header_.nodes); }
    u32 node_count() const { return header_.node_count; }
    u32 geometry_count() const { return header_.geometry_count; }
    u32 matrix_count() const { return header_.matrix_count; }

    // Record i, or for an index past the count the first record that is not "PNTl" (the last when
    // all are); null without records.
    const s_gobj_geometry* geometry(u32 i) const;
    const s_gobj_geometry& geometry_record(u32 i) const { return at<s_gobj_geometry>(header_.geometry)[i]; }
    // Entry index of the file's matrix table, or null past its end.
    const float* matrix(u32 index) const;
    // The record's extra record, or null when the file has none.
    const s_gobj_extra* extra(const s_gobj_geometry& g) const;
    const void* extra_data(const s_gobj_geometry& g) const;

    // Records addressed by the caller's index (no range rule), as pointers into the image.
    const s_gobj_material_desc* material_desc(u32 index) const
    {
        return reinterpret_cast<const s_gobj_material_desc*>(image_ + header_.materials) + index;
    }
    const s_gobj_named_block* named_block(u32 index) const
    {
        return reinterpret_cast<const s_gobj_named_block*>(image_ + header_.blocks) + index;
    }
    const s_gobj_entry* entry(u32 index) const
    {
        return reinterpret_cast<const s_gobj_entry*>(image_ + header_.entries) + index;
    }

    // The node of nodes (count of them, the instance's copy) named name, through the file's hash
    // table when it has one; none_u32 when none.
    u32 find_node(const s_gobj_node* nodes, u32 count, const char* name) const;
    u32 find_named_block(const char* name) const;

    // The largest count, value a and value b over the named blocks.
    u32 max_block_count() const { return max_block_count_; }
    u32 max_block_value_a() const { return max_value_a_; }
    u32 max_block_value_b() const { return max_value_b_; }

    // Geometry record 0 has the layout of the ray queries, with every index inside its vertices.
    bool triangles_readable() const { return triangles_readable_; }

private:
    template <class T> const T* at(u32 offset) const { return reinterpret_cast<const T*>(image_ + offset); }
    bool table_inside(u32 offset, u32 count, u32 record) const;
    bool geometry_sound(const s_gobj_geometry& g) const;
    bool handles_sound(const s_gobj_node& node) const;
    bool hash_sound(u32 offset, u32 slots, u32 records) const;
    bool blocks_sound();
    bool check_triangles() const;

    const u8* image_ = nullptr;
    u64 size_ = 0;
    s_gobj_header header_{};
    u32 max_block_count_ = 0;
    u32 max_value_a_ = 0;
    u32 max_value_b_ = 0;
    bool triangles_readable_ = false;
};

} // namespace render
