// The compiled configuration as every module reads it: the reader over the checked image, the tree
// walked through its child lists, each child found again by its own name (by hash and in order) and
// with signatures, every row read column by column with every format letter and whole with mixed
// formats, and parameters read by the keys that the rows themselves carry, a letter of each kind.
#include <set>
#include <string>
#include <vector>

#include "shell/config/cfg_image_reader.h"
#include "tests/fuzz/input.h"

namespace {

constexpr u32 max_nodes = 256; // a walk's bound: a damaged child list may lead round in circles
constexpr u32 max_rows = 32;
constexpr char letters[] = "$sbuifcva?*";

// Room for any letter's destination.
struct s_cell_out {
    const char* text = nullptr;
    std::string copy;
    bool flag = false;
    u32 words[4] = {};
};

void* destination(s_cell_out* out, char letter)
{
    switch (letter) {
    case '$':
        return &out->text;
    case 's':
        return &out->copy;
    case 'b':
        return &out->flag;
    default:
        return out->words;
    }
}

void read_rows(h_ac_reader& r, u32 node, const char* signature)
{
    u32 columns = 0, rows = 0;
    const s_cfg_cell* cells = r.table(node, &columns, &rows);
    FUZZ_EXPECT(!cells || (columns && rows));
    r.check_signature(node, signature);
    r.check_signature(node, "f*2vv$a");
    for (u32 row = 0; row < rows && row < max_rows; ++row) {
        for (u32 column = 0; column < columns && column < 8; ++column) {
            for (const char* l = letters; *l; ++l) {
                s_cell_out out;
                const char format[2] = {*l, 0};
                if (r.read_row_from(node, row, column, format, destination(&out, *l)) && *l == '$' && out.text)
                    FUZZ_EXPECT(std::strlen(out.text) < r.size());
            }
        }
        // Mixed formats, with a destination for every letter that they can consume: a count of 0
        // covers the rest of the row, so those only on rows of at most 8 columns.
        s_cell_out o[8];
        r.read_row(node, row, "f*2vv$a", o[0].words, o[1].words, o[2].words, &o[3].text, o[4].words);
        r.read_row(node, row, "$0x3b", &o[0].text, &o[1].text, &o[2].text, &o[3].flag);
        if (columns <= 8) {
            r.read_row(node, row, "su0", &o[0].copy, o[1].words, o[2].words, o[3].words, o[4].words, o[5].words,
                       o[6].words, o[7].words);
            r.read_row(node, row, "a0", o[0].words, o[1].words, o[2].words, o[3].words, o[4].words, o[5].words,
                       o[6].words, o[7].words);
        }
    }
}

void read_params(h_ac_reader& r, u32 node)
{
    // The keys of the node's own rows (column 1, inline) and one that is absent.
    std::vector<std::string> keys = {"absent"};
    u32 columns = 0, rows = 0;
    if (const s_cfg_cell* cells = r.table(node, &columns, &rows); cells && columns >= 2) {
        for (u32 row = 0; row < rows && row < max_rows; ++row) {
            const s_cfg_cell& key = cells[u64{row} * columns + 1];
            keys.emplace_back(reinterpret_cast<const char*>(key.bytes),
                              strnlen(reinterpret_cast<const char*>(key.bytes), 31));
        }
    }
    for (const std::string& key : keys) {
        std::vector<s_cell_out> outs(sizeof letters - 1);
        std::vector<s_param_desc> table;
        std::vector<void*> dests;
        for (u32 i = 0; i + 1 < sizeof letters; ++i) {
            table.push_back({&letters[i], key.c_str()});
            dests.push_back(destination(&outs[i], letters[i]));
        }
        table.push_back({nullptr, nullptr});
        dests.push_back(nullptr);
        r.read_params(node, static_cast<u32>(table.size()), table.data(), dests.data());
    }
}

void find_children(h_ac_reader& r, u32 node, const u32* children, u32 count, std::vector<u32>* next)
{
    for (u32 i = 0; i < count && i < 64; ++i) {
        u32 child;
        std::memcpy(&child, children + i, sizeof child);
        const s_cfg_node* record = r.node(child);
        FUZZ_EXPECT(record != nullptr); // children() hands out only nodes inside the image
        FUZZ_EXPECT(std::memchr(record->name, 0, cfg_name_chars) != nullptr);
        u32 found = none_u32;
        if (r.find_node(record->name, node, &found, nullptr))
            FUZZ_EXPECT(r.node(found) && std::strcmp(r.node(found)->name, record->name) == 0);
        r.find_node(record->name, node, &found, "sb");
        next->push_back(child);
    }
    u32 found = 0;
    r.find_node(nullptr, node, &found, nullptr);
    r.find_node("missing", node, &found, "");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size)
{
    const fuzz::input in(data, size);
    config::cfg_image_reader reader(in.data(), in.size32());
    if (reader.empty())
        return 0;
    h_ac_reader& r = reader;
    std::set<u32> seen;
    std::vector<u32> next = {0};
    while (!next.empty() && seen.size() < max_nodes) {
        const u32 node = next.back();
        next.pop_back();
        if (!seen.insert(node).second || !r.node(node))
            continue;
        r.node_info(node);
        r.column_count(node);
        u32 rows = 0, count = 0;
        r.rows(node, &rows);
        FUZZ_EXPECT(rows == r.row_count(node));
        // The node's own signature, as its table's readers pass it.
        std::string signature;
        for (u32 column = 0; column < r.column_count(node) && column < 16; ++column)
            signature += "fusb$ivac"[column % 9];
        read_rows(r, node, signature.c_str());
        read_params(r, node);
        if (const u32* children = r.children(node, &count))
            find_children(r, node, children, count, &next);
    }
    return 0;
}
