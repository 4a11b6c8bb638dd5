#include "shell/config/cfg_image.h"

#include <bit>

#include "core/bytes.h"

namespace config {

namespace {

using base::load_u32;

bool terminated(const char* field)
{
    return std::memchr(field, 0, cfg_name_chars) != nullptr;
}

} // namespace

u32 s_node_view::child_at(u32 i) const
{
    return load_u32(reinterpret_cast<const u8*>(children) + static_cast<u64>(i) * sizeof(u32));
}

bool inline_string_equals(const char* field, const char* key)
{
    const std::size_t n = strnlen(field, cfg_name_chars);
    return n < cfg_name_chars && std::strlen(key) == n && std::memcmp(field, key, n) == 0;
}

bool cfg_image::attach(const void* data, u32 size)
{
    detach();
    if (!data || size < sizeof(s_cfg_header))
        return false;
    const auto* bytes = static_cast<const u8*>(data);
    const u32 nodes = load_u32(bytes + offsetof(s_cfg_header, nodes));
    if (nodes > size || size - nodes < cfg_node_size)
        return false; // not even the root fits
    data_ = bytes;
    size_ = size;
    nodes_ = nodes;
    node_count_ = (size - nodes) / cfg_node_size;
    return true;
}

const s_cfg_node* cfg_image::node(u32 index) const
{
    if (index >= node_count_)
        return nullptr;
    return reinterpret_cast<const s_cfg_node*>(data_ + nodes_ + static_cast<u64>(index) * cfg_node_size);
}

const char* cfg_image::string_at(u32 offset) const
{
    if (offset >= size_)
        return nullptr;
    const auto* s = reinterpret_cast<const char*>(data_ + offset);
    return std::memchr(s, 0, size_ - offset) ? s : nullptr;
}

const u8* cfg_image::span(u32 offset, u64 count, u32 element_size) const
{
    if (offset == 0 || count == 0 || offset > size_ || count > (size_ - offset) / element_size)
        return nullptr;
    return data_ + offset;
}

const u8* cfg_image::hash_table(u32 offset, u32 size) const
{
    if (size < 2 || !std::has_single_bit(size))
        return nullptr; // no table, or one that no probe could use: search in order instead
    return span(offset, size, sizeof(base::s_hash_slot));
}

s_node_view cfg_image::inspect(u32 index) const
{
    s_node_view view;
    const s_cfg_node* record = node(index);
    if (!record)
        return view;
    s_cfg_node n;
    std::memcpy(&n, record, sizeof n);
    view.record = record;
    view.name = terminated(record->name) ? record->name : "";
    view.info = n.info;
    if (const char* signature = string_at(n.signature)) {
        view.signature = signature;
        view.signature_length = static_cast<u32>(std::strlen(signature));
    }
    view.columns = n.columns;
    const u64 cell_count = static_cast<u64>(n.rows) * n.columns;
    if (cell_count == 0) {
        view.rows = n.rows;
    } else if (const u8* cells = span(n.cells, cell_count, cfg_cell_size)) {
        view.cells = reinterpret_cast<const s_cfg_cell*>(cells);
        view.rows = n.rows;
    }
    if (const u8* children = span(n.children, n.child_count, sizeof(u32))) {
        view.children = reinterpret_cast<const u32*>(children);
        view.child_count = n.child_count;
    }
    if ((view.child_hash = hash_table(n.child_hash, n.child_hash_size)))
        view.child_hash_size = n.child_hash_size;
    if ((view.param_hash = hash_table(n.param_hash, n.param_hash_size)))
        view.param_hash_size = n.param_hash_size;
    return view;
}

} // namespace config
