#pragma once
// cfg_image: the checked view of a compiled configuration image, the one place that bounds its
// offsets and counts. attach refuses an image that cannot hold its header and root node; after
// that, everything it hands out lies inside the image, and a node whose own table, child list,
// hash or signature reaches outside reads as having none of it. Nothing is copied: the view reads
// the image in place, which may lie at any alignment.
#include "api/shell/ac_reader.h"
#include "core/hash.h"

namespace config {

// What a node offers, each part checked against the image.
struct s_node_view {
    const s_cfg_node* record = nullptr; // null: no such node
    const char* name = "";              // empty when the record's name is not terminated
    u32 info = 0;
    const char* signature = ""; // the column letters; may be shorter than the row
    u32 signature_length = 0;
    const s_cfg_cell* cells = nullptr; // null when the node has no table
    u32 columns = 0;
    u32 rows = 0;
    const u32* children = nullptr; // may lie unaligned: read with child_at
    u32 child_count = 0;
    const u8* child_hash = nullptr; // null: search the child list in order
    u32 child_hash_size = 0;
    const u8* param_hash = nullptr; // null: search the rows in order
    u32 param_hash_size = 0;

    bool exists() const { return record != nullptr; }
    const s_cfg_cell& cell(u32 row, u32 column) const { return cells[static_cast<u64>(row) * columns + column]; }
    u32 child_at(u32 i) const;
};

class cfg_image {
public:
    // Views size bytes at data; false, leaving the view empty, when they cannot be an image.
    bool attach(const void* data, u32 size);
    void detach() { *this = cfg_image{}; }

    bool empty() const { return data_ == nullptr; }
    const u8* data() const { return data_; }
    u32 size() const { return size_; }

    // The node record of index, or null when it does not lie inside the image.
    const s_cfg_node* node(u32 index) const;
    // Node index with every part checked; a missing node views as empty.
    s_node_view inspect(u32 index) const;
    // The NUL-terminated string at offset, or null when it does not end inside the image.
    const char* string_at(u32 offset) const;

private:
    // count elements of element_size bytes at offset, or null when offset or count is 0 or they reach out.
    const u8* span(u32 offset, u64 count, u32 element_size) const;
    const u8* hash_table(u32 offset, u32 size) const;

    const u8* data_ = nullptr;
    u32 size_ = 0;
    u32 nodes_ = 0;      // offset of the node array
    u32 node_count_ = 0; // records that fit between it and the end of the image
};

// Whether a 32-byte inline string field holds exactly key (terminated inside the field).
bool inline_string_equals(const char* field, const char* key);

} // namespace config
