/*
 * Runs the compiled and the text reader over arbitrary bytes and drops what they return, so the
 * only demand is that each call comes back without leaving the data. The compiled walk goes from
 * the root through the child lists, trying rows, parameters and name searches at each node; the
 * text walk loads once and goes through the nodes by index. Two small helpers read and replace
 * single words, which is how the damage cases edit an image.
 */
#include "tests/shell/config/fixtures.h"

#include <functional>
#include <set>

#include "api/shell/resmap.h"
#include "pack/cfgpack.h"
#include "shell/config/cfg_reader.h"
#include "shell/config/text_config.h"

namespace test {

void read_all_cfgpack(const void* data, u32 size)
{
    config::cfg_reader reader;
    reader.borrow(data, size);
    if (reader.empty())
        return;
    h_ac_reader& r = reader;
    // Damaged child lists can point back to a parent or to the node itself; without this set the
    // recursion would not end.
    std::set<u32> seen;
    std::function<void(u32)> walk = [&](u32 node) {
        if (!seen.insert(node).second || !r.node(node))
            return;
        u32 columns = 0, rows = 0, count = 0;
        r.node_info(node);
        r.table(node, &columns, &rows);
        r.rows(node, &rows);
        r.check_signature(node, "f*2vv$a");
        // A damaged row count may be huge and still fit the image, so the walk stops at 64 rows.
        for (u32 row = 0; row < r.row_count(node) && row < 64; ++row) {
            float f = 0, v[2][4];
            u32 u[2] = {}, words[4];
            const char* text = nullptr;
            std::string copy;
            bool flag = false;
            // The format is shaped for the "rows" table, where *2 passes over the two u columns
            // and takes no destination. Other nodes get it too, which exercises the mismatch.
            r.read_row(node, row, "f*2vv$a", &f, v[0], v[1], &text, words);
            r.read_row(node, row, "su0", &copy, u);
            r.read_row_from(node, row, 1, "$b", &text, &flag);
            r.read_row(node, row, "a0", words);
        }
        std::string program;
        const char* title = nullptr;
        u32 auto_start = 0;
        float scale = 0, pos[4];
        bool flag = false;
        static const s_param_desc table[] = {{"s", "program"}, {"$", "title"}, {"u", "auto_start"},
                                             {"f", "scale"},   {"v", "pos"},   {"b", "flag"}};
        // Untyped pointers in the order of the table: a destination of the wrong type or size
        // would be overwritten without a warning.
        void* const dests[] = {&program, &title, &auto_start, &scale, pos, &flag};
        r.read_params(node, 6, table, dests);
        for (const char* name : {"a", "b", "c", "rows", "tree", "i_objman:objman", "missing"}) {
            u32 found = 0;
            r.find_node(name, node, &found, "sb");
        }
        const u32* children = r.children(node, &count);
        for (u32 i = 0; children && i < count && i < 64; ++i) {
            u32 child;
            // Copied bytewise, since a damaged offset can leave the list unaligned.
            std::memcpy(&child, children + i, sizeof child);
            walk(child);
        }
    };
    walk(0);
}

u32 word_at(const std::string& image, std::size_t at)
{
    u32 w;
    // Makes no bounds check: at + 4 must not exceed the image size. Copying allows an at that is
    // not a multiple of 4.
    std::memcpy(&w, image.data() + at, sizeof w);
    return w;
}

void put_word(std::string* image, std::size_t at, u32 w)
{
    std::memcpy(image->data() + at, &w, sizeof w);
}

void read_all_config_text(const void* data, u32 size)
{
    config::text_config cfg;
    s_file_data text;
    text.data = const_cast<void*>(data);
    // No loader is given below, so the result depends on these bytes alone.
    text.size = size;
    cfg.load_text(&text, nullptr, nullptr);
    for (u32 node = 0; node < cfg.node_count(); ++node) {
        std::vector<std::string> copies;
        cfg.get_statements(node, &copies);
        cfg.get_child_names(node, &copies);
        for (const char* name : cfg.child_names(node)) {
            u32 found = 0;
            cfg.find_node(name, node, &found);
        }
        for (const char* statement : cfg.statements(node)) {
            std::string s;
            u32 u = 0;
            float v[4];
            // The f and the v share one buffer, which is fine because the values are dropped; v
            // needs all four floats.
            cfg.parse_value(statement, "sufv", &s, &u, v, v);
        }
        std::string program;
        u32 auto_start = 0;
        float pos[4];
        bool flag = false;
        static const s_param_desc table[] = {{"s", "program"}, {"u", "auto_start"}, {"v", "pos"}, {"b", "flag"}};
        void* const dests[] = {&program, &auto_start, pos, &flag};
        cfg.read_params(node, 4, table, dests);
    }
}

} // namespace test
