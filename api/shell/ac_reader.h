#pragma once
// h_ac_reader: a reader of one compiled configuration, a read-only image of a configuration tree
// that every module reads its tables and parameters from. The archive manager makes, caches and
// lends the readers; users never free one, and test it for emptiness before use (a missing,
// empty or damaged file gives an empty reader).
//
// Image layout (little-endian, every offset counted from the image's first byte):
//   header: 8 reserved bytes, u32 offset of the node array; node i lies at that offset + i * 128
//   and node 0 is the root. A node carries a table of rows x columns cells of 32 bytes with a
//   column signature (one type letter per column), a list of child node indexes, and two optional
//   hash tables of s_hash_slot (size 0 or a power of two of at least 2): children by name, and
//   parameter rows by their key cell. A parameter row is two cells, the value and then the key as
//   an inline string of at most 31 characters.
//
// Format letters, shared with the text configurations and every parameter table: a letter may be
// followed by a repeat count in digits (decimal, 0x hexadecimal, leading 0 octal). Each letter
// consumes one destination pointer and fills it from one column:
//   $  const char*, the string inside the image (valid while the reader lives)
//   s  std::string, a copy         b  bool (1 byte), cell u32 != 0
//   u  u32     i  i32     f, c  f32 (c reads as f)     v  four f32     a  four u32
//   ?, *  skip the column without consuming a destination
#include <cstddef>
#include <cstring>

#include "core/types.h"

namespace fmap {
class h_resmap;
}

// One row of a parameter table. Only the format's first letter is used; null reads as "".
struct s_param_desc {
    const char* format;
    const char* key;
};

inline constexpr u32 cfg_node_size = 128;
inline constexpr u32 cfg_cell_size = 32;
inline constexpr u32 cfg_name_chars = 32; // node names and parameter keys, NUL included

struct s_cfg_header {
    u8 reserved[8];
    u32 nodes; // offset of the node array
};
static_assert(sizeof(s_cfg_header) == 12 && offsetof(s_cfg_header, nodes) == 0x08);

struct s_cfg_node {
    char name[cfg_name_chars]; // NUL-terminated
    u32 info;                  // handed out unchanged
    u32 columns;               // cells per row
    u32 rows;
    u32 signature; // offset of the column letters, a NUL-terminated string
    u32 cells;     // offset of rows x columns cells, row after row; 0 = none
    u32 children;  // offset of child_count u32 node indexes; 0 = none
    u32 child_count;
    u32 param_hash_size; // 0 = no hash: parameters are searched row by row
    u32 param_hash;
    u32 child_hash_size; // 0 = no hash: children are searched in list order
    u32 child_hash;
    u8 reserved[52];
};
static_assert(sizeof(s_cfg_node) == cfg_node_size);
static_assert(offsetof(s_cfg_node, info) == 0x20 && offsetof(s_cfg_node, signature) == 0x2c &&
              offsetof(s_cfg_node, child_count) == 0x38 && offsetof(s_cfg_node, param_hash_size) == 0x3c &&
              offsetof(s_cfg_node, child_hash) == 0x48);

// One table cell; its column's letter says which bytes mean what: u, i, b, f use word 0, v and a
// words 0-3, s holds a string offset in word 1. Cells may lie unaligned, so read them through
// these accessors.
struct s_cfg_cell {
    u8 bytes[cfg_cell_size];

    u32 word(u32 i) const
    {
        u32 w;
        std::memcpy(&w, bytes + 4 * i, sizeof w);
        return w;
    }
    float real(u32 i) const
    {
        float f;
        std::memcpy(&f, bytes + 4 * i, sizeof f);
        return f;
    }
};
static_assert(sizeof(s_cfg_cell) == cfg_cell_size);

class h_ac_reader {
public:
    // The node record, or null for an index outside the image.
    virtual const s_cfg_node* node(u32 node) = 0;
    // The child of parent named name (null reads as ""). out_node receives its index, or none_u32
    // when there is none. With a non-empty signature the result is also check_signature's.
    virtual bool find_node(const char* name, u32 parent, u32* out_node, const char* signature) = 0;
    // Reads one row from first_column on into one destination pointer per consumed letter. False
    // when first_column is past the row or a letter does not match its column (the columns before
    // it stay written). A null destination skips its column unchecked.
    virtual bool read_row_from(u32 node, u32 row, u32 first_column, const char* format, ...) = 0;
    virtual bool read_row(u32 node, u32 row, const char* format, ...) = 0;
    // For each of count rows of table, the parameter of that key read into dests[i] by the row's
    // letter; a missing parameter leaves its destination (the caller's default) alone.
    virtual void read_params(u32 node, u32 count, const s_param_desc* table, void* const* dests) = 0;
    virtual u32 node_info(u32 node) = 0;
    virtual u32 column_count(u32 node) = 0;
    virtual u32 row_count(u32 node) = 0;
    // The cells, row after row, or null when there are none.
    virtual const s_cfg_cell* rows(u32 node, u32* rows) = 0;
    virtual const s_cfg_cell* table(u32 node, u32* columns, u32* rows) = 0;
    // The child node indexes, or null when there are none.
    virtual const u32* children(u32 node, u32* count) = 0;
    // Whether format could read the node's rows: no more characters than columns, and every
    // letter matching its column ($ reads s; ? and * match anything).
    virtual bool check_signature(u32 node, const char* format) = 0;

    // The image's bytes; an empty reader has none.
    const void* data() const { return image_data(); }
    u32 size() const { return image_size(); }
    bool empty() const { return !image_data() || !image_size(); }

protected:
    ~h_ac_reader() = default; // the archive manager owns and frees every reader

private:
    virtual const void* image_data() const = 0;
    virtual u32 image_size() const = 0;
};
