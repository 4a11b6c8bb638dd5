#pragma once
// Writes compiled configurations: a tree of named nodes, each with a table of typed cells or a
// parameter list, a child list and, on request, hash tables over children and parameters.
// Equal strings (texts and signatures) are stored once.
#include <string>
#include <vector>

#include "core/types.h"

namespace pack {

// One cell: up to four raw words, or a text stored elsewhere in the image ('s' and '$' columns).
struct cfg_cell {
    u32 words[4] = {};
    bool is_text = false;
    std::string text;
};

cfg_cell cell_u32(u32 value);
cfg_cell cell_i32(i32 value);
cfg_cell cell_bool(bool value);
cfg_cell cell_f32(float value);
cfg_cell cell_vec(float x, float y, float z, float w);
cfg_cell cell_words(u32 a, u32 b, u32 c, u32 d);
cfg_cell cell_str(std::string text);

class cfgpack_writer {
public:
    static constexpr u32 root = 0;

    cfgpack_writer(); // holds the root, named ""

    // Adds a node as the last child of parent; returns its index.
    u32 add_node(const std::string& name, u32 parent, u32 info = 0);
    // A table node: one letter per column, then rows of exactly that many cells.
    void set_columns(u32 node, const std::string& letters);
    void add_row(u32 node, std::vector<cfg_cell> cells);
    // A parameter node: rows of the value cell and the key (at most 31 characters, stored inline).
    void add_param(u32 node, const std::string& key, cfg_cell value);

    // The image; with hashes every node with children or parameters gets its hash tables.
    std::string image(bool hashes) const;
    bool write(const std::string& path, bool hashes) const;

private:
    struct node_record {
        std::string name;
        u32 info = 0;
        std::string letters;
        std::vector<std::vector<cfg_cell>> rows;
        std::vector<std::string> keys; // parallel to rows in a parameter node
        std::vector<u32> children;
    };

    std::vector<node_record> nodes_;
};

} // namespace pack
