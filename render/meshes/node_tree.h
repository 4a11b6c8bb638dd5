#pragma once
// The matrices of an instance's nodes: the shared matrix cache, the conversion of a file's handles
// into cache entries, dirty marking and the lazy world computation. World matrices are rebuilt only
// when read while dirty, along the dirty chain from the nearest clean ancestor; every walk is
// iterative, so a deep hierarchy costs no stack.
#include <vector>

#include "api/render/gobjects.h"
#include "core/index_pool.h"
#include "core/maths.h"

namespace render {

class mesh_view;

extern const base::mat4 identity_matrix;
extern const base::mat4 zero_matrix;

inline bool owns_entry(matrix_handle h)
{
    return h != matrix_handles::identity && h != matrix_handles::zero;
}

// Every handle that is not the identity or zero owns one entry; entries are never shared.
class matrix_cache {
public:
    void reserve(u32 matrices) { pool_.items().reserve_exact(matrices); }
    // A new entry holding a copy of m (which may lie in the cache); returns its index.
    u32 add(const base::mat4& m);
    void release(matrix_handle h);
    // The identity, the zero matrix or the entry of bits 0-23 (flags ignored).
    const base::mat4* resolve(matrix_handle h) const;
    base::mat4& entry(matrix_handle h) { return pool_[h & matrix_handles::index_mask]; }

    base::h_index_pool<base::mat4>& pool() { return pool_; }
    const base::h_index_pool<base::mat4>& pool() const { return pool_; }

    // Scratch stacks of the tree walks below, empty between calls. They keep their capacity, so
    // walks allocate only while the deepest chain or widest front seen so far still grows.
    std::vector<u32>& pending() { return pending_; }
    std::vector<u32>& chain() { return chain_; }

private:
    base::h_index_pool<base::mat4> pool_;
    std::vector<u32> pending_; // nodes still to visit: mark_dirty, update_tree
    std::vector<u32> chain_;   // a dirty chain below its clean ancestor: compute_world_matrix
};

// Loads 16 floats from anywhere (the image is not aligned).
base::mat4 load_matrix(const void* floats);

// Turns the file's base and part handles of a fresh copy of the node array into cache entries and
// gives every node a dirty world entry and the identity as user matrix.
void build_node_matrices(s_gobj_node* nodes, u32 count, const mesh_view& view, matrix_cache* cache);
// Gives every entry of the nodes back; the handles become the identity.
void release_instance_matrices(s_gobj_node* nodes, u32 count, matrix_cache* cache);

// Marks node and its subtree dirty, stopping at nodes already dirty.
void mark_dirty(s_gobj_node* nodes, u32 node, matrix_cache* cache);
void invalidate_all(s_gobj_node* nodes, u32 count);
// The node's world matrix, recomputed along the dirty chain first.
const base::mat4* compute_world_matrix(s_gobj_node* nodes, u32 node, matrix_cache* cache);

// The walk of update_world_matrices, kept between calls: node 0's tree as a list in which every
// node's parent comes before it (index order where parents have lower indexes, else depth first),
// each node with the links (parent, first child, child count) that it had when the list was made.
// The update is a flat loop over the list that checks each node's links before computing it. A
// node whose own links and whose ancestors' links (all earlier in the list) match is still listed
// in the tree under the same parent, and that parent is clean by then: computing the node directly
// gives the same product as the walk, and only nodes that the walk cleans are touched. At the first
// node whose links differ (a load, or a caller writing a node record) the walk runs again and keeps
// a new list; the nodes done so far are clean and it passes them by. Trees that list a child under
// another parent always take the walk.
class node_order {
public:
    // Recomputes node 0 and then, depth first, its subtree.
    void update(s_gobj_node* nodes, u32 count, matrix_cache* cache);

private:
    struct entry {
        u32 node;
        u32 parent; // the links as they were: compared with the node's own, which lie beside it
        u32 first_child;
        u32 child_count;
        matrix_handle world;        // the node's world handle without the dirty bit, compared too
        matrix_handle parent_world; // the parent's, as checked at the parent's entry; none for a root
    };

    // Runs the kept list; false at the first node whose links changed, the nodes before it done.
    bool run_kept(s_gobj_node* nodes, u32 count, matrix_cache* cache) const;
    // The depth-first walk itself, keeping the list when the tree fits a flat loop.
    void walk_and_keep(s_gobj_node* nodes, u32 count, matrix_cache* cache);

    std::vector<entry> entries_; // empty when the tree does not fit a flat loop
    u32 node_count_ = 0;
};

// Which handle of a node a set operation changes.
enum class node_matrix { base, user };

matrix_handle& handle_of(s_gobj_node& node, node_matrix which);
// Replaces the handle; the entry of the old one goes back unless it is the same handle.
void set_handle(s_gobj_node* nodes, u32 node, node_matrix which, matrix_handle h, matrix_cache* cache);
// m into the handle's own entry (a new one when it owns none); translation_only keeps only row 3.
void set_matrix(s_gobj_node* nodes, u32 node, node_matrix which, const base::mat4& m, bool translation_only,
                matrix_cache* cache);

// A part's world matrix (the node's when part is past the part count).
void part_world_matrix(s_gobj_node* nodes, u32 node, u32 part, matrix_cache* cache, base::mat4* out);

// m with the translation t applied first: row 3 becomes t.x row 0 + t.y row 1 + t.z row 2 + row 3.
void apply_translation(base::mat4* out, const base::mat4& t, const base::mat4& m);

} // namespace render
