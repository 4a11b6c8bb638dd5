/*
 * Serializes a tree of configuration nodes into one image whose parts refer to each other by byte
 * offset from its start. The add and set methods only collect records; image then works in two
 * passes. The first pools the strings and gives each node's cells, child list and hash tables a
 * place; the second writes header, nodes, strings and those blocks in the same order. The passes
 * share no cursor, so a change of size, order or alignment in one must be made in the other too,
 * or the stored offsets point at the wrong bytes.
 */
#include "pack/cfgpack.h"

#include <bit>
#include <map>

#include "api/shell/ac_reader.h"
#include "core/hash.h"
#include "pack/bytes.h"
#include "pack/slots.h"

namespace pack {

namespace {

// A parameter node's two columns: a value of any letter, then the inline key.
constexpr const char* param_letters = "**";

// Strings stored once each, at offsets known before anything is written.
class string_pool {
public:
    // base is the image offset where write will later put the first string.
    explicit string_pool(u32 base) : next_(base) {}
    void add(const std::string& s)
    {
        // With base 100, "ab" gets 100 and "c" gets 103, past the NUL; a second "ab" changes
        // nothing.
        if (offsets_.emplace(s, next_).second) {
            order_.push_back(s);
            next_ += static_cast<u32>(s.size()) + 1;
        }
    }
    // Throws std::out_of_range for a string that was never added, so image pools every text before
    // it writes a node.
    u32 offset(const std::string& s) const { return offsets_.at(s); }
    u32 end() const { return next_; }
    void write(byte_writer* out) const
    {
        for (const std::string& s : order_)
            out->put_cstr(s);
    }

private:
    std::map<std::string, u32> offsets_;
    std::vector<std::string> order_;
    u32 next_;
};

u32 align_up(u32 at, u32 alignment)
{
    // With alignment 16, 33 becomes 48 / 16 * 16 = 48, while 32 gives 47 / 16 * 16 = 32 and stays.
    return (at + alignment - 1) / alignment * alignment;
}

} // namespace

cfg_cell cell_u32(u32 value)
{
    cfg_cell c;
    c.words[0] = value;
    return c;
}

cfg_cell cell_i32(i32 value)
{
    return cell_u32(static_cast<u32>(value));
}

cfg_cell cell_bool(bool value)
{
    return cell_u32(value ? 1 : 0);
}

cfg_cell cell_f32(float value)
{
    // Keeps the bit pattern instead of converting the number: 1.0f is stored as 0x3F800000.
    return cell_u32(std::bit_cast<u32>(value));
}

cfg_cell cell_vec(float x, float y, float z, float w)
{
    return cell_words(std::bit_cast<u32>(x), std::bit_cast<u32>(y), std::bit_cast<u32>(z), std::bit_cast<u32>(w));
}

cfg_cell cell_words(u32 a, u32 b, u32 c, u32 d)
{
    cfg_cell cell;
    cell.words[0] = a;
    cell.words[1] = b;
    cell.words[2] = c;
    cell.words[3] = d;
    return cell;
}

cfg_cell cell_str(std::string text)
{
    // The words stay zero here; image fills in the text's offset, which is unknown until all
    // strings are pooled.
    cfg_cell c;
    c.is_text = true;
    c.text = std::move(text);
    return c;
}

cfgpack_writer::cfgpack_writer()
{
    // The root must take index 0 before any add_node call, since callers name it by that constant.
    nodes_.emplace_back();
}

u32 cfgpack_writer::add_node(const std::string& name, u32 parent, u32 info)
{
    const u32 index = static_cast<u32>(nodes_.size());
    node_record record;
    // Cut here, not just on output, so that the child hash is built from the same text that the
    // node stores.
    record.name = name.substr(0, cfg_name_chars - 1);
    record.info = info;
    nodes_.push_back(std::move(record));
    // The parent is looked up by index after push_back, which may have moved the nodes. It must be
    // root or an index returned earlier.
    nodes_[parent].children.push_back(index);
    return index;
}

void cfgpack_writer::set_columns(u32 node, const std::string& letters)
{
    nodes_[node].letters = letters;
}

void cfgpack_writer::add_row(u32 node, std::vector<cfg_cell> cells)
{
    nodes_[node].rows.push_back(std::move(cells));
}

// Keeps keys[r] naming rows[r], which holds as long as the node gets its rows from here alone.
void cfgpack_writer::add_param(u32 node, const std::string& key, cfg_cell value)
{
    node_record& record = nodes_[node];
    record.letters = param_letters;
    record.keys.push_back(key.substr(0, cfg_name_chars - 1));
    record.rows.push_back({std::move(value)});
}

std::string cfgpack_writer::image(bool hashes) const
{
    const u32 node_count = static_cast<u32>(nodes_.size());
    const u32 node_offset = align_up(sizeof(s_cfg_header), 16);

    // The nodes have a fixed size, so the strings' start is known as soon as the nodes are
    // counted.
    string_pool strings(node_offset + node_count * cfg_node_size);
    for (const node_record& n : nodes_) {
        strings.add(n.letters);
        for (const auto& row : n.rows) {
            for (const cfg_cell& cell : row) {
                if (cell.is_text)
                    strings.add(cell.text);
            }
        }
    }

    // Per node: its cells (16-byte aligned for the four-float loads), child list, child hash and
    // parameter hash, in that order after the strings.
    struct placement {
        u32 columns = 0, cells = 0, children = 0, child_hash_size = 0, child_hash = 0, param_hash_size = 0,
            param_hash = 0;
    };
    std::vector<placement> places(node_count);
    u32 at = strings.end();
    for (u32 i = 0; i < node_count; ++i) {
        const node_record& n = nodes_[i];
        placement& p = places[i];
        p.columns = n.keys.empty() ? static_cast<u32>(n.letters.size()) : 2;
        at = align_up(at, 16);
        // Offset 0 lies in the header, so it can stand for "no block" in each of these fields.
        if (!n.rows.empty() && p.columns) {
            p.cells = at;
            at += static_cast<u32>(n.rows.size()) * p.columns * cfg_cell_size;
        }
        if (!n.children.empty()) {
            p.children = at;
            at += static_cast<u32>(n.children.size()) * 4;
            if (hashes) {
                // Three children get 8 slots, the first power of two not below 6, and so 64 bytes.
                p.child_hash_size = hash_size_for(static_cast<u32>(n.children.size()));
                p.child_hash = at;
                at += p.child_hash_size * 8;
            }
        }
        if (!n.keys.empty() && hashes) {
            p.param_hash_size = hash_size_for(static_cast<u32>(n.keys.size()));
            p.param_hash = at;
            at += p.param_hash_size * 8;
        }
    }

    byte_writer out;
    out.put_zeros(8);
    out.put_u32(node_offset);
    out.align(16);
    for (u32 i = 0; i < node_count; ++i) {
        const node_record& n = nodes_[i];
        const placement& p = places[i];
        out.put_fixed(n.name, cfg_name_chars);
        out.put_u32(n.info);
        out.put_u32(p.columns);
        out.put_u32(p.cells ? static_cast<u32>(n.rows.size()) : 0);
        out.put_u32(strings.offset(n.letters));
        out.put_u32(p.cells);
        out.put_u32(p.children);
        out.put_u32(static_cast<u32>(n.children.size()));
        out.put_u32(p.param_hash_size);
        out.put_u32(p.param_hash);
        out.put_u32(p.child_hash_size);
        out.put_u32(p.child_hash);
        // The 32-byte name and eleven words make the 0x4c bytes written so far.
        out.put_zeros(cfg_node_size - 0x4c);
    }
    strings.write(&out);

    for (u32 i = 0; i < node_count; ++i) {
        const node_record& n = nodes_[i];
        const placement& p = places[i];
        // Repeats the rounding of the first pass, which also applies to nodes without any block.
        out.align(16);
        if (p.cells) {
            for (std::size_t r = 0; r < n.rows.size(); ++r) {
                for (u32 c = 0; c < p.columns; ++c) {
                    if (!n.keys.empty() && c == 1) {
                        out.put_fixed(n.keys[r], cfg_cell_size);
                        continue;
                    }
                    // A row shorter than the column count is filled up with zero cells; cells past
                    // the last column are not written.
                    const cfg_cell cell = c < n.rows[r].size() ? n.rows[r][c] : cfg_cell{};
                    // A text cell carries its string's offset in the second word, and its other
                    // words as they are.
                    for (u32 w = 0; w < 4; ++w)
                        out.put_u32(cell.is_text && w == 1 ? strings.offset(cell.text) : cell.words[w]);
                    out.put_zeros(cfg_cell_size - 16);
                }
            }
        }
        for (u32 child : n.children)
            out.put_u32(child);
        if (p.child_hash_size) {
            // The child table is built over node indexes, the parameter table below over row
            // numbers.
            std::vector<std::string> names;
            for (u32 child : n.children)
                names.push_back(nodes_[child].name);
            put_slots(&out, slot_table(names, n.children, p.child_hash_size));
        }
        if (p.param_hash_size) {
            std::vector<u32> rows(n.keys.size());
            for (u32 r = 0; r < rows.size(); ++r)
                rows[r] = r;
            put_slots(&out, slot_table(n.keys, rows, p.param_hash_size));
        }
    }
    return out.take();
}

bool cfgpack_writer::write(const std::string& path, bool hashes) const
{
    return write_file(path, image(hashes));
}

} // namespace pack
