/*
 * Checks a mesh image once and then hands out pointers into it. attach copies the header, tests
 * that the tables fit, then walks nodes, blocks, matrix handles, geometry, extras and entries, in
 * that order because the later walks read records whose place and counts the earlier ones settled.
 * A failed check leaves the view empty; unreadable triangles only switch a flag off. The accessors
 * rely on attach having passed and repeat few of its checks. Name lookups share one search, which
 * probes the file's hash table or scans the records when there is none.
 */
#include "render/meshes/mesh_view.h"

#include <cstring>
#include <vector>

namespace render {

namespace {

struct s_tag_size {
    u32 tag;
    u32 bytes;
};

constexpr s_tag_size vertex_sizes[] = {
    {gobj_tag("GXT1"), 32}, {gobj_tag("GXT2"), 32}, {gobj_tag("GXT3"), 32}, {gobj_tag("GSK4"), 32},
    {gobj_tag("PT  "), 16}, {gobj_tag("GXT4"), 8},  {gobj_tag("GXT5"), 8},  {gobj_tag("GXT7"), 8},
    {gobj_tag("GXT6"), 4},  {gobj_tag("GXT8"), 20}, {tag_pntl, 48},
};

// Looks for the zero only within the field's own chars, so a later strcmp on an accepted name
// stops inside the record.
bool terminated(const char* text, u32 chars)
{
    return std::memchr(text, 0, chars) != nullptr;
}

// A slot count of 0 or 1 stands for no table: hash_sound then accepts it unread and find_by_name
// scans the records instead.
bool is_hashed(u32 slots)
{
    return slots >= 2;
}

// The two fixed handles carry no table index, so their bits must not be range checked as one.
bool cache_handle(matrix_handle h)
{
    return h != matrix_handles::identity && h != matrix_handles::zero;
}

// Every parent chain ends at a root. state: 0 unseen, 1 on the chain being walked, 2 known good.
bool parents_acyclic(const s_gobj_node* nodes, u32 count)
{
    std::vector<u8> state(count, 0);
    std::vector<u32> chain;
    for (u32 start = 0; start < count; ++start) {
        chain.clear();
        u32 n = start;
        // Indexes state and nodes by parent without a test, so nodes_sound has to check the parent
        // range first.
        while (n != none_u32 && state[n] == 0) {
            state[n] = 1;
            chain.push_back(n);
            n = nodes[n].parent;
        }
        // Stopping on state 1 means the walk met its own chain. With parents 0 -> 1 and 1 -> 0,
        // start 0 marks both and comes back to 0. Stopping on state 2 joins a chain already shown
        // to reach a root.
        if (n != none_u32 && state[n] == 1)
            return false;
        // Marking the chain good lets later starts stop at it, so the whole check stays linear in
        // the node count.
        for (u32 c : chain)
            state[c] = 2;
    }
    return true;
}

// No node is its own descendant through the child ranges (an iterative depth-first walk).
bool children_acyclic(const s_gobj_node* nodes, u32 count)
{
    std::vector<u8> state(count, 0); // 0 unseen, 1 open, 2 done
    struct frame {
        u32 node;
        u32 next;
    };
    std::vector<frame> stack;
    for (u32 root = 0; root < count; ++root) {
        if (state[root])
            continue;
        state[root] = 1;
        stack.push_back({root, 0});
        while (!stack.empty()) {
            frame& top = stack.back();
            const s_gobj_node& node = nodes[top.node];
            // A leaf has child_count 0 and is closed at once, so its first_child, which
            // nodes_sound leaves unchecked, is not used.
            if (top.next == node.child_count) {
                state[top.node] = 2;
                stack.pop_back();
                continue;
            }
            // next is advanced before the push_back below, which may move the frames and leave top
            // dangling.
            const u32 child = node.first_child + top.next++;
            // An open child is still on the stack, so it is this node or one of its ancestors.
            if (state[child] == 1)
                return false;
            if (state[child] == 0) {
                state[child] = 1;
                stack.push_back({child, 0});
            }
        }
    }
    return true;
}

} // namespace

// The 0 for an unknown tag makes geometry_sound's vertex test look at the data offset alone.
u32 vertex_size_of_tag(u32 tag)
{
    for (const s_tag_size& row : vertex_sizes) {
        if (row.tag == tag)
            return row.bytes;
    }
    return 0;
}

// Range checks come before the two cycle walks, which use parent and child indexes without testing
// them.
bool nodes_sound(const s_gobj_node* nodes, u32 count)
{
    u64 child_slots = 0;
    for (u32 i = 0; i < count; ++i) {
        const s_gobj_node& n = nodes[i];
        if (!terminated(n.name, gobj_node_chars) || n.part_count > 4)
            return false;
        if (n.parent != none_u32 && n.parent >= count)
            return false;
        // The sum is taken in 64 bits: first_child 0xFFFFFFFF with one child would wrap to 0 in 32
        // bits and pass.
        if (n.child_count && u64{n.first_child} + n.child_count > count)
            return false;
        child_slots += n.child_count;
    }
    // A node listed under two parents would get one world matrix for two places.
    if (child_slots > count)
        return false;
    return parents_acyclic(nodes, count) && children_acyclic(nodes, count);
}

// The 64-bit product cannot wrap. 0x04000001 matrices of 64 bytes would come to just 64 bytes in
// 32 bits. A table may end exactly at size_, and an empty one still needs its offset inside.
bool mesh_view::table_inside(u32 offset, u32 count, u32 record) const
{
    return u64{offset} + u64{count} * record <= size_;
}

bool mesh_view::attach(const u8* image, u64 size)
{
    // Starting empty also zeroes the maxima that blocks_sound raises.
    clear();
    if (!image || size < sizeof(s_gobj_header))
        return false;
    // Set before the checks, since table_inside and at read them. The view keeps the caller's
    // pointer, so the image must outlive it.
    image_ = image;
    size_ = size;
    std::memcpy(&header_, image, sizeof header_);
    const s_gobj_header& h = header_;
    const bool tables = table_inside(h.nodes, h.node_count, sizeof(s_gobj_node)) &&
                        table_inside(h.matrices, h.matrix_count, 64) &&
                        table_inside(h.blocks, h.block_count, sizeof(s_gobj_named_block)) &&
                        table_inside(h.geometry, h.geometry_count, sizeof(s_gobj_geometry)) &&
                        table_inside(h.extras, h.extra_count, sizeof(s_gobj_extra)) &&
                        table_inside(h.entries, h.entry_count, sizeof(s_gobj_entry)) &&
                        hash_sound(h.node_hash, h.node_hash_size, h.node_count) &&
                        hash_sound(h.block_hash, h.block_hash_size, h.block_count);
    // The short circuit matters: node and block records may be read only once their tables are
    // known to fit.
    bool sound = tables && nodes_sound(nodes(), h.node_count) && blocks_sound();
    // Runs after nodes_sound, whose limit of 4 parts bounds the part loop in handles_sound.
    for (u32 i = 0; sound && i < h.node_count; ++i)
        sound = handles_sound(nodes()[i]);
    for (u32 i = 0; sound && i < h.geometry_count; ++i)
        sound = geometry_sound(geometry_record(i));
    for (u32 i = 0; sound && i < h.extra_count; ++i) {
        const s_gobj_extra* e = at<s_gobj_extra>(h.extras) + i;
        sound = !e->has_data || e->data <= size_;
    }
    for (u32 i = 0; sound && i < h.entry_count; ++i)
        sound = entry(i)->data <= size_;
    if (!sound) {
        clear();
        return false;
    }
    // A mesh whose triangles the ray queries cannot read is still accepted, with the flag left
    // false.
    triangles_readable_ = check_triangles();
    return true;
}

bool mesh_view::hash_sound(u32 offset, u32 slots, u32 records) const
{
    if (!is_hashed(slots))
        return true;
    // The mask test admits powers of two only: 8 & 7 is 0, but 6 & 5 is 4.
    if ((slots & (slots - 1)) != 0 || !table_inside(offset, slots, sizeof(base::s_hash_slot)))
        return false;
    const auto* table = at<base::s_hash_slot>(offset);
    for (u32 i = 0; i < slots; ++i) {
        // The index of an unused slot is ignored, so it may hold anything.
        if ((table[i].tag & base::slot_used) && table[i].index >= records)
            return false;
    }
    return true;
}

// Gathers the three maxima in the same pass as the name check, so the getters need no walk of
// their own.
bool mesh_view::blocks_sound()
{
    for (u32 i = 0; i < header_.block_count; ++i) {
        const s_gobj_named_block* b = named_block(i);
        if (!terminated(b->name, sizeof b->name))
            return false;
        max_block_count_ = b->count > max_block_count_ ? b->count : max_block_count_;
        max_value_a_ = b->value_a > max_value_a_ ? b->value_a : max_value_a_;
        max_value_b_ = b->value_b > max_value_b_ ? b->value_b : max_value_b_;
    }
    return true;
}

// Looks at base and part handles only, because build_node_matrices overwrites user and world.
bool mesh_view::handles_sound(const s_gobj_node& node) const
{
    auto sound = [this](matrix_handle h) {
        // These handles need no index: the instance's matrices are built from the identity when
        // file_identity is set or the file has no matrices.
        if (!cache_handle(h) || (h & matrix_handles::file_identity) || header_.matrix_count == 0)
            return true;
        return (h & matrix_handles::index_mask) < header_.matrix_count;
    };
    if (!sound(node.base))
        return false;
    for (u32 p = 0; p < node.part_count; ++p) {
        if (!sound(node.parts[p].matrix))
            return false;
    }
    return true;
}

bool mesh_view::geometry_sound(const s_gobj_geometry& g) const
{
    // The flag decides the bytes needed: 300 indices take 600 bytes, or 1200 with index_32.
    const u32 index_size = (g.flags & geometry_flags::index_32) ? 4 : 2;
    if (!table_inside(g.index_data, g.index_count, index_size) ||
        !table_inside(g.vertex_data, g.vertex_count, vertex_size_of_tag(g.tag)))
        return false;
    // Without extra records the field is not used, as extra then returns null, so any value
    // passes.
    if (header_.extra_count && g.extra >= header_.extra_count)
        return false;
    if (g.tag == tag_pntl)
        return true; // its descriptor is never read
    // Adding 1 requires the whole descriptor to fit, not just its start. The addition is in 64
    // bits, so the largest material index does not wrap to 0.
    if (u64{header_.materials} + (u64{g.material} + 1) * sizeof(s_gobj_material_desc) > size_)
        return false;
    const s_gobj_material_desc* desc = material_desc(g.material);
    return terminated(desc->texture0, sizeof desc->texture0) && terminated(desc->texture1, sizeof desc->texture1);
}

bool mesh_view::check_triangles() const
{
    if (header_.geometry_count == 0)
        return false;
    const s_gobj_geometry& g = geometry_record(0);
    // Leftover indices are dropped: 8 indices make 2 triangles, and 6 of them are checked.
    const u32 triangles = g.index_count / 3;
    // Stricter than geometry_sound, which allows 2-byte indices and smaller vertices. The ray
    // layout needs 4 bytes per index and 48 per vertex whatever the tag and flags say.
    if (!table_inside(g.index_data, triangles * 3, 4) || !table_inside(g.vertex_data, g.vertex_count, ray_vertex_bytes))
        return false;
    const u8* indices = image_ + g.index_data;
    for (u32 i = 0; i < triangles * 3; ++i) {
        u32 index;
        // Copied bytewise because nothing requires index_data to be aligned.
        std::memcpy(&index, indices + 4 * i, 4);
        if (index >= g.vertex_count)
            return false;
    }
    return true;
}

const s_gobj_geometry* mesh_view::geometry(u32 i) const
{
    const u32 count = header_.geometry_count;
    if (!image_ || count == 0)
        return nullptr;
    if (i < count)
        return &geometry_record(i);
    // With the tags PNTl, GXT1 and an index of 5, this gives record 1.
    for (u32 k = 0; k < count; ++k) {
        if (geometry_record(k).tag != tag_pntl)
            return &geometry_record(k);
    }
    return &geometry_record(count - 1);
}

// A matrix is 16 floats, so index 2 starts 32 floats into the table.
const float* mesh_view::matrix(u32 index) const
{
    if (!image_ || index >= header_.matrix_count)
        return nullptr;
    return at<float>(header_.matrices) + 16 * index;
}

// g.extra is not tested here, so g must be a record of this view, checked when it was attached.
const s_gobj_extra* mesh_view::extra(const s_gobj_geometry& g) const
{
    if (!image_ || header_.extra_count == 0)
        return nullptr;
    return at<s_gobj_extra>(header_.extras) + g.extra;
}

const void* mesh_view::extra_data(const s_gobj_geometry& g) const
{
    const s_gobj_extra* e = extra(g);
    return e && e->has_data ? image_ + e->data : nullptr;
}

namespace {

// name_at supplies the name of record i, so one search serves both the image's blocks and an
// instance's own node array. The scan returns the lowest index among equal names.
template <class NameAt>
u32 find_by_name(const u8* image, u32 hash_offset, u32 slots, u32 count, const char* name, NameAt&& name_at)
{
    if (!name)
        return none_u32;
    if (!is_hashed(slots)) {
        for (u32 i = 0; i < count; ++i) {
            if (std::strcmp(name_at(i), name) == 0)
                return i;
        }
        return none_u32;
    }
    const auto* table = reinterpret_cast<const base::s_hash_slot*>(image + hash_offset);
    const u32 h = base::str_hash(&name, slots);
    const u32 pos = base::probe_slots(
        slots, h, [&](u32 i) { return table[i]; },
        [&](const base::s_hash_slot& slot) {
            // The index is tested against count again because find_node's caller passes count,
            // which may be lower than the one the table was checked with.
            return slot.index < count && std::strcmp(name_at(slot.index), name) == 0;
        });
    // pos is a slot of the table; the record index is what that slot holds.
    return pos == none_u32 ? none_u32 : table[pos].index;
}

} // namespace

u32 mesh_view::find_node(const s_gobj_node* nodes, u32 count, const char* name) const
{
    if (!image_)
        return none_u32;
    return find_by_name(image_, header_.node_hash, header_.node_hash_size, count, name,
                        [nodes](u32 i) { return nodes[i].name; });
}

u32 mesh_view::find_named_block(const char* name) const
{
    if (!image_)
        return none_u32;
    return find_by_name(image_, header_.block_hash, header_.block_hash_size, header_.block_count, name,
                        [this](u32 i) { return named_block(i)->name; });
}

} // namespace render
