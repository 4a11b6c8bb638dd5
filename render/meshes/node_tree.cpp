/*
 * Keeps the matrices of node trees in a shared cache and recomputes world matrices only where
 * something changed. build_node_matrices turns a file's handles into cache entries, the setters
 * replace a base or user matrix and mark the subtree dirty, and a later query or
 * node_order::update computes dirty nodes from the top down. A handle joins an entry index with
 * flag bits, among them the dirty bit of world. The code depends on each entry having one owner
 * and on the descendants of a dirty node being dirty too.
 */
#include "render/meshes/node_tree.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "render/meshes/mesh_view.h"

namespace render {

// Row 3 holds the translation, as apply_translation reads it. resolve hands out the addresses of
// these two constants for the fixed handles, which have no cache entry.
const base::mat4 identity_matrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
const base::mat4 zero_matrix = {};

u32 matrix_cache::add(const base::mat4& m)
{
    const base::mat4 copy = m; // m may lie in the storage that add moves
    return pool_.add(copy);
}

// A handle that owns no entry is passed over, so callers can release a slot without looking at
// what it holds.
void matrix_cache::release(matrix_handle h)
{
    if (owns_entry(h))
        pool_.remove(h & matrix_handles::index_mask);
}

// The pointer may lead into the pool, whose storage add can move, so it must not be kept across an
// add.
const base::mat4* matrix_cache::resolve(matrix_handle h) const
{
    if (h == matrix_handles::identity)
        return &identity_matrix;
    if (h == matrix_handles::zero)
        return &zero_matrix;
    return &pool_[h & matrix_handles::index_mask];
}

// Copies bytes, so the floats need no particular alignment.
base::mat4 load_matrix(const void* floats)
{
    base::mat4 m;
    std::memcpy(m.m, floats, sizeof m.m);
    return m;
}

namespace {

bool is_dirty(const s_gobj_node& n)
{
    return (n.world & matrix_handles::dirty) != 0;
}

// Adds a fresh entry for every handle that owns one, even for the identity. Two nodes naming the
// same file matrix thus get separate entries, and set_matrix can overwrite one without changing
// the other.
matrix_handle file_handle_to_cache(matrix_handle h, const mesh_view& view, matrix_cache* cache)
{
    if (!owns_entry(h))
        return h;
    const float* stored = view.matrix(h & matrix_handles::index_mask);
    const bool identity = (h & matrix_handles::file_identity) || view.matrix_count() == 0 || !stored;
    const u32 index = cache->add(identity ? identity_matrix : load_matrix(stored));
    // Only the index changes. The flag bits stay, so a translation handle still takes the short
    // path in combine.
    return index | (h & ~matrix_handles::index_mask);
}

// W = h applied before m: the identity leaves m, zero gives zero, a translation handle moves m's
// origin, any other multiplies.
void combine(base::mat4* w, matrix_handle h, const base::mat4& m, const matrix_cache& cache)
{
    if (h == matrix_handles::identity) {
        *w = m;
    } else if (h == matrix_handles::zero) {
        *w = zero_matrix;
    } else if (h & matrix_handles::translation_only) {
        apply_translation(w, *cache.resolve(h), m);
    } else {
        base::mat4_mul(w, cache.resolve(h), &m);
    }
}

// A node under a parent whose world matrix is valid: user x base x parent. Written in place:
// entries are never shared and the tree has no cycle, so w is no entry that the products read, and
// nothing here adds to the cache, which would move it.
void compute_child(s_gobj_node& n, const base::mat4& parent, matrix_cache* cache)
{
    n.world &= ~matrix_handles::dirty;
    base::mat4& w = cache->entry(n.world);
    if (n.user == matrix_handles::identity) {
        combine(&w, n.base, parent, *cache);
    } else {
        // base meets the parent first and user is applied to that result. The temporary keeps the
        // intermediate product out of w.
        base::mat4 after_base;
        combine(&after_base, n.base, parent, *cache);
        combine(&w, n.user, after_base, *cache);
    }
}

// A parent's entry is read as it stands, so the parent must be clean before this call;
// compute_world_matrix orders its calls to ensure that.
void compute_one(s_gobj_node* nodes, u32 node, matrix_cache* cache)
{
    s_gobj_node& n = nodes[node];
    if (n.parent != none_u32) {
        compute_child(n, cache->entry(nodes[n.parent].world), cache);
        return;
    }
    n.world &= ~matrix_handles::dirty;
    base::mat4& w = cache->entry(n.world);
    // A node without a parent gets base x user, so user takes the place that the parent has in
    // compute_child. The order differs from user x base there and matters once either one rotates
    // or scales.
    if (n.user == matrix_handles::identity)
        combine(&w, n.base, identity_matrix, *cache);
    else if (n.user == matrix_handles::zero)
        w = zero_matrix;
    else
        combine(&w, n.base, *cache->resolve(n.user), *cache);
}

} // namespace

// Gives the product t x m for a t that only translates, changing row 3 alone. With t at (1, 2, 3)
// and an m that doubles x and sits at (10, 0, 0), the new origin is (1*2 + 10, 2, 3) = (12, 2, 3).
// The result is built in r, so out may be m or t itself.
void apply_translation(base::mat4* out, const base::mat4& t, const base::mat4& m)
{
    const float x = t.m[3][0], y = t.m[3][1], z = t.m[3][2];
    base::mat4 r = m;
    for (int c = 0; c < 4; ++c)
        r.m[3][c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
    *out = r;
}

// Expects nodes freshly copied from the file. A second run would take cache indexes for file
// indexes and lose the entries already added.
void build_node_matrices(s_gobj_node* nodes, u32 count, const mesh_view& view, matrix_cache* cache)
{
    for (u32 i = 0; i < count; ++i) {
        s_gobj_node& n = nodes[i];
        n.base = file_handle_to_cache(n.base, view, cache);
        for (u32 p = 0; p < n.part_count; ++p)
            n.parts[p].matrix = file_handle_to_cache(n.parts[p].matrix, view, cache);
        n.user = matrix_handles::identity;
        // Starts dirty, so the identity put here is replaced before a query returns it.
        n.world = cache->add(identity_matrix) | matrix_handles::dirty;
    }
}

void release_instance_matrices(s_gobj_node* nodes, u32 count, matrix_cache* cache)
{
    auto give_back = [cache](matrix_handle& h) {
        cache->release(h);
        // Resetting the slot keeps a second call from removing an entry that may by then belong to
        // another node.
        h = matrix_handles::identity;
    };
    for (u32 i = 0; i < count; ++i) {
        s_gobj_node& n = nodes[i];
        give_back(n.base);
        // The extra bound keeps the loop within four part slots whatever part_count holds.
        for (u32 p = 0; p < n.part_count && p < 4; ++p)
            give_back(n.parts[p].matrix);
        give_back(n.user);
        give_back(n.world);
    }
}

void mark_dirty(s_gobj_node* nodes, u32 node, matrix_cache* cache)
{
    // Borrowed from the cache so that its storage is reused between calls. The loop leaves it
    // empty, as the next user expects.
    std::vector<u32>& pending = cache->pending();
    pending.push_back(node);
    while (!pending.empty()) {
        s_gobj_node& n = nodes[pending.back()];
        pending.pop_back();
        // Stops at a dirty node because its subtree was marked along with it. Clearing a parent's
        // world without computing it would break this.
        if (is_dirty(n))
            continue;
        n.world |= matrix_handles::dirty;
        // Pushed in reverse, so the children come off the stack in ascending order.
        for (u32 k = n.child_count; k-- > 0;)
            pending.push_back(n.first_child + k);
    }
}

void invalidate_all(s_gobj_node* nodes, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        nodes[i].world |= matrix_handles::dirty;
}

const base::mat4* compute_world_matrix(s_gobj_node* nodes, u32 node, matrix_cache* cache)
{
    if (!is_dirty(nodes[node]))
        return &cache->entry(nodes[node].world);
    // A clean parent has a valid matrix, so this node alone needs work.
    const u32 parent = nodes[node].parent;
    if (parent == none_u32 || !is_dirty(nodes[parent])) {
        compute_one(nodes, node, cache); // a chain of one, as in every step of a walk from the top
    } else {
        // The dirty chain up to the first clean ancestor, then computed from the top down.
        std::vector<u32>& chain = cache->chain();
        // With node 3 under 2 under a clean 0, the chain holds 3, 2 and is computed as 2, then 3.
        // It has its own buffer because walk_and_keep calls this function while pending still
        // holds nodes.
        for (u32 n = node; n != none_u32 && is_dirty(nodes[n]); n = nodes[n].parent)
            chain.push_back(n);
        for (u32 k = static_cast<u32>(chain.size()); k-- > 0;)
            compute_one(nodes, chain[k], cache);
        chain.clear();
    }
    return &cache->entry(nodes[node].world);
}

// Tries the recorded order first and walks the tree only when that no longer fits. Both start at
// node 0, so nodes outside its tree are not brought up to date here.
void node_order::update(s_gobj_node* nodes, u32 count, matrix_cache* cache)
{
    if (count == 0)
        return;
    if (!run_kept(nodes, count, cache))
        walk_and_keep(nodes, count, cache);
}

bool node_order::run_kept(s_gobj_node* nodes, u32 count, matrix_cache* cache) const
{
    // Entries are empty before the first walk and after one whose links disagreed; such a tree is
    // walked every time.
    if (entries_.empty() || count != node_count_)
        return false;
    static_assert(offsetof(s_gobj_node, first_child) == offsetof(s_gobj_node, parent) + 4 &&
                  offsetof(s_gobj_node, child_count) == offsetof(s_gobj_node, parent) + 8);
    // parent, first_child and child_count lie side by side in the record, as in the entry.
    auto same_links = [](const s_gobj_node& n, const entry& e) {
        // The world handle is compared too, because children read their parent's matrix through
        // the handle stored in the entry.
        return std::memcmp(&n.parent, &e.parent, 3 * sizeof(u32)) == 0 && (n.world & ~matrix_handles::dirty) == e.world;
    };
    if (!same_links(nodes[0], entries_[0]))
        return false;
    compute_world_matrix(nodes, 0, cache); // node 0 may have dirty ancestors outside its tree
    for (auto e = entries_.begin() + 1; e != entries_.end(); ++e) {
        s_gobj_node& n = nodes[e->node];
        // Leaving halfway does no harm: the nodes done so far are clean and correct, and the walk
        // that follows computes the rest.
        if (!same_links(n, *e))
            return false;
        // Parents come before their children in entries_, so the parent's entry is already current
        // here.
        if (is_dirty(n))
            compute_child(n, cache->entry(e->parent_world), cache);
    }
    return true;
}

void node_order::walk_and_keep(s_gobj_node* nodes, u32 count, matrix_cache* cache)
{
    entries_.clear();
    node_count_ = count;
    bool flat = true;
    std::vector<u32>& pending = cache->pending();
    pending.push_back(0);
    while (!pending.empty()) {
        const u32 node = pending.back();
        pending.pop_back();
        compute_world_matrix(nodes, node, cache);
        const s_gobj_node& n = nodes[node];
        if (flat) {
            // none_u32 is harmless for a first node without a parent, since run_kept computes
            // entry 0 by another route and does not read its parent_world.
            const matrix_handle parent_world =
                n.parent == none_u32 ? none_u32 : nodes[n.parent].world & ~matrix_handles::dirty;
            entries_.push_back(
                {node, n.parent, n.first_child, n.child_count, n.world & ~matrix_handles::dirty, parent_world});
        }
        for (u32 k = n.child_count; k-- > 0;) {
            const u32 child = n.first_child + k;
            // The kept order holds only if each child names the node that lists it as its parent.
            // After one mismatch recording stops, but the walk goes on so that the matrices are
            // still computed.
            flat = flat && nodes[child].parent == node;
            pending.push_back(child);
        }
    }
    if (!flat) {
        entries_.clear();
        return;
    }
    // Where every parent has a lower index than its children, index order is as good an order and
    // reads the records and matrices front to back.
    const bool parents_first =
        std::all_of(entries_.begin() + 1, entries_.end(), [](const entry& e) { return e.parent < e.node; });
    // With 1 and 2 under node 0, and 3 and 4 under node 1, the walk order 0, 1, 3, 4, 2 becomes 0,
    // 1, 2, 3, 4. Node 0 stays first, as run_kept requires.
    if (parents_first)
        std::sort(entries_.begin(), entries_.end(), [](const entry& a, const entry& b) { return a.node < b.node; });
}

matrix_handle& handle_of(s_gobj_node& node, node_matrix which)
{
    return which == node_matrix::base ? node.base : node.user;
}

// The slot takes over h's entry, which is released when the slot is next replaced or the
// instance's matrices are released. No other slot may hold the same entry.
void set_handle(s_gobj_node* nodes, u32 node, node_matrix which, matrix_handle h, matrix_cache* cache)
{
    matrix_handle& slot = handle_of(nodes[node], which);
    // Setting the handle already there must not release it, or the slot would name a removed
    // entry.
    if (slot != h)
        cache->release(slot);
    slot = h;
    mark_dirty(nodes, node, cache);
}

void set_matrix(s_gobj_node* nodes, u32 node, node_matrix which, const base::mat4& m, bool translation_only,
                matrix_cache* cache)
{
    // Built as a copy before the cache is touched, so m may itself lie in the cache. For a
    // translation only the first three numbers of row 3 are taken.
    base::mat4 value = translation_only ? identity_matrix : m;
    if (translation_only) {
        value.m[3][0] = m.m[3][0];
        value.m[3][1] = m.m[3][1];
        value.m[3][2] = m.m[3][2];
    }
    matrix_handle& slot = handle_of(nodes[node], which);
    u32 index;
    if (owns_entry(slot)) {
        index = slot & matrix_handles::index_mask;
        // Overwriting in place is right only because no other slot shares this entry.
        cache->entry(slot) = value;
    } else {
        index = cache->add(value);
    }
    // The flags are set anew, so a slot that goes from a translation to a full matrix drops
    // translation_only and combine multiplies in full again.
    handle_of(nodes[node], which) = index | (translation_only ? matrix_handles::translation_only : 0);
    mark_dirty(nodes, node, cache);
}

void part_world_matrix(s_gobj_node* nodes, u32 node, u32 part, matrix_cache* cache, base::mat4* out)
{
    const base::mat4 w = *compute_world_matrix(nodes, node, cache);
    // A part index past the count gives the node's own world matrix. Part results are not cached,
    // so each call combines them again.
    if (part >= nodes[node].part_count) {
        *out = w;
        return;
    }
    combine(out, nodes[node].parts[part].matrix, w, *cache);
}

} // namespace render
