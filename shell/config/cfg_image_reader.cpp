#include "shell/config/cfg_image_reader.h"

#include <string>

#include "shell/config/format.h"

namespace config {

namespace {

// Whether a format letter (c already read as f) may read a column of that signature letter.
bool letter_matches(char format, char column)
{
    if (column == 'c')
        column = 'f';
    return format == column || (format == '$' && column == 's') || is_skip_letter(format);
}

// Writes one cell into dest by letter. A string cell whose offset holds no string inside the image
// leaves dest alone, as does a letter that names no type.
void read_cell(const cfg_image& image, const s_cfg_cell& cell, char letter, void* dest)
{
    switch (letter) {
    case '$':
    case 's':
        if (const char* text = image.string_at(cell.word(1))) {
            if (letter == '$')
                *static_cast<const char**>(dest) = text;
            else
                static_cast<std::string*>(dest)->assign(text);
        }
        break;
    case 'b':
        *static_cast<bool*>(dest) = cell.word(0) != 0;
        break;
    case 'u':
    case 'i':
    case 'f':
    case 'c':
        std::memcpy(dest, cell.bytes, 4); // u32, i32 or f32: the same four bytes
        break;
    case 'v':
    case 'a':
        std::memcpy(dest, cell.bytes, 16);
        break;
    default:
        break;
    }
}

// The row of a parameter node whose key cell (column 1) holds key, or none_u32.
u32 find_param(const s_node_view& view, const char* key)
{
    auto key_of = [&](u32 row) { return reinterpret_cast<const char*>(view.cell(row, 1).bytes); };
    if (view.param_hash) {
        const u32 h = base::str_hash(&key, view.param_hash_size);
        const u32 pos = base::probe_slots(
            view.param_hash_size, h, [&](u32 i) { return base::load_slot(view.param_hash, i); },
            [&](const base::s_hash_slot& slot) {
                return slot.index < view.rows && inline_string_equals(key_of(slot.index), key);
            });
        return pos == none_u32 ? none_u32 : base::load_slot(view.param_hash, pos).index;
    }
    for (u32 row = 0; row < view.rows; ++row) {
        if (inline_string_equals(key_of(row), key))
            return row;
    }
    return none_u32;
}

} // namespace

const s_cfg_node* cfg_image_reader::node(u32 node)
{
    const s_cfg_node* record = image_.node(node);
    if (!record || std::memchr(record->name, 0, cfg_name_chars))
        return record;
    // A name without its terminator would lead callers on past the record: hand out a copy cut
    // to the longest name instead.
    std::memcpy(&cut_name_copy_, record, sizeof cut_name_copy_);
    cut_name_copy_.name[cfg_name_chars - 1] = 0;
    return &cut_name_copy_;
}

bool cfg_image_reader::find_node(const char* name, u32 parent, u32* out_node, const char* signature)
{
    name = name ? name : "";
    const s_node_view view = image_.inspect(parent);
    auto named = [&](u32 child) {
        const s_cfg_node* record = image_.node(child);
        return record && inline_string_equals(record->name, name);
    };
    u32 found = none_u32;
    if (view.child_hash) {
        const u32 h = base::str_hash(&name, view.child_hash_size);
        const u32 pos = base::probe_slots(
            view.child_hash_size, h, [&](u32 i) { return base::load_slot(view.child_hash, i); },
            [&](const base::s_hash_slot& slot) { return named(slot.index); });
        if (pos != none_u32)
            found = base::load_slot(view.child_hash, pos).index;
    } else {
        for (u32 i = 0; i < view.child_count && found == none_u32; ++i) {
            if (named(view.child_at(i)))
                found = view.child_at(i);
        }
    }
    if (out_node)
        *out_node = found;
    if (found == none_u32)
        return false;
    return signature && *signature ? check_signature(found, signature) : true;
}

bool cfg_image_reader::read_row_from(u32 node, u32 row, u32 first_column, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool result = read_row_va(node, row, first_column, format, args);
    va_end(args);
    return result;
}

bool cfg_image_reader::read_row(u32 node, u32 row, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool result = read_row_va(node, row, 0, format, args);
    va_end(args);
    return result;
}

bool cfg_image_reader::read_row_va(u32 node, u32 row, u32 first_column, const char* format, va_list args)
{
    const s_node_view view = image_.inspect(node);
    if (first_column >= view.columns || row >= view.rows || !view.cells)
        return false;
    const char* p = format ? format : "";
    char letter = 0;
    u32 repeat = 0;
    for (u32 column = first_column; column < view.columns; ++column) {
        if (repeat == 0) {
            letter = next_format_letter(&p, &repeat);
            if (!letter)
                return true;
        }
        --repeat; // a count of 0 wraps, so the letter covers the rest of the row
        if (is_skip_letter(letter))
            continue;
        void* dest = va_arg(args, void*);
        if (!dest)
            continue;
        const char column_letter = column < view.signature_length ? view.signature[column] : 0;
        if (!letter_matches(letter, column_letter))
            return false;
        read_cell(image_, view.cell(row, column), letter, dest);
    }
    return true;
}

void cfg_image_reader::read_params(u32 node, u32 count, const s_param_desc* table, void* const* dests)
{
    const s_node_view view = image_.inspect(node);
    if (view.columns < 2 || !view.cells)
        return;
    for (u32 i = 0; i < count; ++i) {
        const u32 row = find_param(view, table[i].key ? table[i].key : "");
        if (row != none_u32 && dests[i])
            read_cell(image_, view.cell(row, 0), table[i].format ? table[i].format[0] : 0, dests[i]);
    }
}

u32 cfg_image_reader::node_info(u32 node)
{
    return image_.inspect(node).info;
}

u32 cfg_image_reader::column_count(u32 node)
{
    return image_.inspect(node).columns;
}

u32 cfg_image_reader::row_count(u32 node)
{
    return image_.inspect(node).rows;
}

const s_cfg_cell* cfg_image_reader::rows(u32 node, u32* rows)
{
    const s_node_view view = image_.inspect(node);
    *rows = view.rows;
    return view.rows ? view.cells : nullptr;
}

const s_cfg_cell* cfg_image_reader::table(u32 node, u32* columns, u32* rows)
{
    const s_node_view view = image_.inspect(node);
    *columns = view.columns;
    *rows = view.rows;
    return view.columns && view.rows ? view.cells : nullptr;
}

const u32* cfg_image_reader::children(u32 node, u32* count)
{
    const s_node_view view = image_.inspect(node);
    // Callers take every index of the list as a node: a list naming any node outside the image
    // counts as missing.
    for (u32 i = 0; i < view.child_count; ++i) {
        if (!image_.node(view.child_at(i))) {
            *count = 0;
            return nullptr;
        }
    }
    *count = view.child_count;
    return view.children;
}

bool cfg_image_reader::check_signature(u32 node, const char* format)
{
    const s_node_view view = image_.inspect(node);
    const char* p = format ? format : "";
    if (std::strlen(p) > view.columns)
        return false;
    char letter = 0;
    u32 repeat = 0;
    for (u32 column = 0; column < view.signature_length; ++column) {
        if (repeat == 0) {
            letter = next_format_letter(&p, &repeat);
            if (!letter)
                return true;
        }
        --repeat;
        if (!letter_matches(letter, view.signature[column]))
            return false;
    }
    return true;
}

} // namespace config
