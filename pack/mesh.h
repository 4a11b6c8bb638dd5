#pragma once
// Writes mesh images: the header, the node array, material descriptors, the matrix table, named
// blocks, geometry records with their index and vertex data, extra and entry records, and the two
// name hash tables. Records and data follow the header in that order, data 16-byte aligned.
#include <array>
#include <string>
#include <vector>

#include "core/types.h"

namespace pack {

struct mesh_part {
    u32 first_index = 0;
    u32 index_count = 0;
    u32 matrix = 0xFFFFFFFFu; // a file matrix handle
    std::array<float, 4> centre{};
    std::array<float, 4> extents{};
};

struct mesh_node {
    std::string name;
    u32 base = 0xFFFFFFFFu; // a file matrix handle
    u32 parent = 0xFFFFFFFFu;
    u32 first_child = 0;
    u32 child_count = 0;
    u32 flags = 0;
    std::vector<mesh_part> parts;          // at most 4 are written; part_count says how many count
    u32 part_count_override = 0xFFFFFFFFu; // write this part count instead of parts.size()
};

struct mesh_material {
    std::string texture0;
    std::string texture1;
    std::array<float, 4> colour{1, 1, 1, 1};
    float second_colour_percent = 0;
    float value0 = 0;
    float value2_percent = 100;
};

struct mesh_geometry {
    std::string tag = "PNTl";
    u32 flags = 0;
    u32 material = 0;
    std::string index_data;
    std::string vertex_data;
    u32 index_count = 0;
    u32 vertex_count = 0;
    u32 extra = 0;
    std::array<float, 4> centre{};
    std::array<float, 4> extents{};
    std::string block; // up to 128 bytes
};

struct mesh_block {
    std::string name;
    u16 count = 0;
    u32 value_a = 0;
    u32 value_b = 0;
    std::string data; // up to 4096 bytes
};

struct mesh_extra {
    std::string data; // empty: no data
    std::string rest; // up to 24 bytes
};

struct mesh_entry {
    std::string data;
    u32 value = 0;
};

struct mesh_source {
    std::vector<mesh_node> nodes;
    std::vector<mesh_material> materials;
    std::vector<std::array<float, 16>> matrices;
    std::vector<mesh_block> blocks;
    std::vector<mesh_geometry> geometry;
    std::vector<mesh_extra> extras;
    std::vector<mesh_entry> entries;
    u32 node_hash_size = 0;  // 0: none; else a power of two of at least 2 above the node count
    u32 block_hash_size = 0; // likewise for the named blocks
};

// A geometry record in the layout that the ray queries read: 32-bit index triples and three
// arrays of float4 (positions, attribute 1, attribute 2), tag "PNTl", 32-bit indices.
mesh_geometry ray_geometry(const std::vector<std::array<float, 4>>& positions,
                           const std::vector<std::array<float, 4>>& attribute_1,
                           const std::vector<std::array<float, 4>>& attribute_2, const std::vector<u32>& indices);

std::string mesh_image(const mesh_source& source);

} // namespace pack
