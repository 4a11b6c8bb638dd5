/*
 * Serialises a mesh_source into one byte string. mesh_image reserves the header, then appends one
 * table after another, and table_at records the place and count of each in the header. Records
 * that refer to variable-length data are written with a zero offset and queued in pending; the
 * last loop appends the data and fills in those offsets. ray_geometry prepares one geometry record
 * that a caller can put into the source.
 */
#include "pack/mesh.h"

#include <cstring>

#include "pack/bytes.h"
#include "pack/slots.h"

namespace pack {

namespace {

void put_f32(byte_writer* out, float f)
{
    // The bit pattern is copied, because a plain conversion to u32 would turn 1.5 into 1.
    u32 v;
    std::memcpy(&v, &f, 4);
    out->put_u32(v);
}

void put_floats(byte_writer* out, const std::array<float, 4>& v)
{
    for (float f : v)
        put_f32(out, f);
}

// Pads or cuts data to exactly width bytes.
void put_block(byte_writer* out, const std::string& data, std::size_t width)
{
    const std::size_t n = data.size() < width ? data.size() : width;
    out->put_bytes(data.data(), n);
    out->put_zeros(width - n);
}

// A data blob placed after the records; its offset is patched into the record at `at`.
struct pending_data {
    // The pointer refers into the caller's mesh_source, which must stay unchanged until the final
    // loop has copied the data.
    std::size_t at;
    const std::string* data;
};

// Each slot leads to the item's position in items. size must be a power of two above the item
// count: the probing wraps with a mask and stops only at a free slot. Items with equal names each
// get a slot, the earlier one first on the probe path.
template <class Item, class Name>
std::vector<base::s_hash_slot> name_slots(const std::vector<Item>& items, Name&& name, u32 size)
{
    std::vector<std::string> keys;
    std::vector<u32> indexes;
    for (u32 i = 0; i < items.size(); ++i) {
        keys.push_back(name(items[i]));
        indexes.push_back(i);
    }
    return slot_table(keys, indexes, size);
}

} // namespace

mesh_geometry ray_geometry(const std::vector<std::array<float, 4>>& positions,
                           const std::vector<std::array<float, 4>>& attribute_1,
                           const std::vector<std::array<float, 4>>& attribute_2, const std::vector<u32>& indices)
{
    mesh_geometry g;
    g.tag = "PNTl";
    g.flags = 1;
    byte_writer vertices;
    // The arrays follow one another, each sized by positions: with 3 vertices they start at bytes
    // 0, 48 and 96. Shorter attribute lists are filled with zeros and longer ones cut, so a reader
    // can find each array from vertex_count alone.
    for (const auto* list : {&positions, &attribute_1, &attribute_2}) {
        for (std::size_t i = 0; i < positions.size(); ++i)
            put_floats(&vertices, i < list->size() ? (*list)[i] : std::array<float, 4>{});
    }
    byte_writer index_bytes;
    for (u32 i : indices)
        index_bytes.put_u32(i);
    g.vertex_data = vertices.take();
    g.index_data = index_bytes.take();
    g.vertex_count = static_cast<u32>(positions.size());
    g.index_count = static_cast<u32>(indices.size());
    return g;
}

std::string mesh_image(const mesh_source& s)
{
    byte_writer out;
    // Room for header words 0 to 19; the last pair, at word 18, ends exactly at byte 80.
    out.put_zeros(80);
    std::vector<pending_data> pending;
    // Aligns the output, then stores its position in header word `word` and the count in the next
    // word. It must run directly before the table's first record. An empty table still gets an
    // offset, with count 0.
    auto table_at = [&](u32 word, u32 count) {
        out.align(16);
        out.patch_u32(4 * word, static_cast<u32>(out.size()));
        out.patch_u32(4 * word + 4, count);
    };

    table_at(2, static_cast<u32>(s.nodes.size()));
    for (const mesh_node& n : s.nodes) {
        out.put_fixed(n.name, 32);
        out.put_u32(n.base);
        // The override is written unclamped, so a count may differ from the parts stored; without
        // it, 6 parts give a count of 4.
        out.put_u32(n.part_count_override != 0xFFFFFFFFu ? n.part_count_override
                                                         : static_cast<u32>(n.parts.size() < 4 ? n.parts.size() : 4));
        out.put_u32(n.parent);
        out.put_u32(n.first_child);
        out.put_u32(n.child_count);
        out.put_u32(0xFFFFFFFFu);
        out.put_u32(0xFFFFFFFFu);
        out.put_u32(n.flags);
        // All four part slots are written to keep node records at a fixed 320 bytes; unused ones
        // hold the mesh_part defaults.
        for (std::size_t p = 0; p < 4; ++p) {
            const mesh_part part = p < n.parts.size() ? n.parts[p] : mesh_part{};
            out.put_u32(0);
            out.put_u32(part.index_count);
            out.put_u32(0);
            out.put_u32(part.first_index);
            out.put_u32(0);
            out.put_u32(part.matrix);
            out.put_zeros(8);
            put_floats(&out, part.centre);
            put_floats(&out, part.extents);
        }
    }

    table_at(4, static_cast<u32>(s.materials.size()));
    for (const mesh_material& m : s.materials) {
        out.put_fixed(m.texture0, 32);
        out.put_fixed(m.texture1, 32);
        put_floats(&out, m.colour);
        put_f32(&out, m.second_colour_percent);
        put_f32(&out, m.value0);
        put_f32(&out, m.value2_percent);
        out.put_u32(0);
    }

    table_at(6, static_cast<u32>(s.matrices.size()));
    for (const auto& m : s.matrices) {
        for (float f : m)
            put_f32(&out, f);
    }

    table_at(8, static_cast<u32>(s.blocks.size()));
    for (const mesh_block& b : s.blocks) {
        out.put_fixed(b.name, 32);
        out.put_u32(0);
        out.put_bytes(&b.count, 2);
        out.put_zeros(2);
        out.put_u32(b.value_a);
        out.put_u32(b.value_b);
        put_block(&out, b.data, 4096);
    }

    table_at(10, static_cast<u32>(s.geometry.size()));
    for (const mesh_geometry& g : s.geometry) {
        char tag[4] = {' ', ' ', ' ', ' '};
        // A tag shorter than four characters keeps trailing spaces, a longer one is cut.
        std::memcpy(tag, g.tag.data(), g.tag.size() < 4 ? g.tag.size() : 4);
        out.put_bytes(tag, 4);
        out.put_u32(g.flags);
        out.put_u32(g.material);
        // The position is taken just before the placeholder word, so the later patch lands on that
        // word.
        pending.push_back({out.size(), &g.index_data});
        out.put_u32(0);
        pending.push_back({out.size(), &g.vertex_data});
        out.put_u32(0);
        out.put_u32(g.index_count);
        out.put_u32(g.vertex_count);
        out.put_u32(g.extra);
        put_floats(&out, g.centre);
        put_floats(&out, g.extents);
        put_block(&out, g.block, 128);
    }

    table_at(12, static_cast<u32>(s.extras.size()));
    for (const mesh_extra& e : s.extras) {
        // Without data nothing is queued: the offset stays 0 and the next word says 0 instead of
        // 1.
        if (!e.data.empty())
            pending.push_back({out.size(), &e.data});
        out.put_u32(0);
        out.put_u32(e.data.empty() ? 0 : 1);
        put_block(&out, e.rest, 24);
    }

    table_at(14, static_cast<u32>(s.entries.size()));
    for (const mesh_entry& e : s.entries) {
        pending.push_back({out.size(), &e.data});
        out.put_u32(0);
        out.put_u32(e.value);
    }

    table_at(16, s.node_hash_size);
    if (s.node_hash_size)
        put_slots(&out, name_slots(
                            s.nodes, [](const mesh_node& n) { return n.name; }, s.node_hash_size));
    table_at(18, s.block_hash_size);
    if (s.block_hash_size)
        put_slots(&out, name_slots(
                            s.blocks, [](const mesh_block& b) { return b.name; }, s.block_hash_size));

    // Data comes after all tables because the records of a table must lie back to back. Empty data
    // still gets an offset here, that of the next aligned position.
    for (const pending_data& p : pending) {
        out.align(16);
        out.patch_u32(p.at, static_cast<u32>(out.size()));
        out.put_bytes(p.data->data(), p.data->size());
    }
    return out.take();
}

} // namespace pack
