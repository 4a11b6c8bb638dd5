#pragma once
// config::h_config: a text configuration ("*.engcfg" files, text archive entries such as the
// program description). Loading runs the preprocessor (comments, $ escapes, #include, #define,
// #undef, #ifdef, #ifndef, #else, #endif, %NAME% substitution) and builds a tree of named blocks
// holding key = value statements. Blocks are written "name() { ... }"; node 0 is the root.
// User variables come from "_vars" blocks, one "name, kind, value" statement each (kind 0 dword,
// 1 string, 2 calc); a configuration without one has no variables, not even true and false.
//
// The shell owns and deletes its configurations (the object manager, the archive manager's
// cache); other modules only borrow them. Statement and name pointers stay valid until the next
// load.
#include <string>
#include <vector>

#include "api/shell/ac_reader.h"
#include "core/types.h"

struct s_file_data;

namespace config {

// Fills out with the text of path (a disk buffer or an archive entry) and returns true, or false
// when it has none. The configuration releases what it was given.
using loader_fn = bool (*)(s_file_data* out, const char* path, void* context);

class h_config {
public:
    using string_list = std::vector<std::string>;
    using text_list = std::vector<const char*>;

    // Installs t_dword, t_bool, t_string, t_calc, true, false and pi, replacing variables of
    // those names.
    virtual void init_vars() = 0;
    // Stores a byte that the configuration itself does not read.
    virtual void set_option(u8 value) = 0;
    // Replaces the content by source's text; includes are asked of loader (null: read from disk
    // beside this configuration's own path). An archive entry not yet mapped is mapped first; the
    // caller releases source afterwards.
    virtual void load_text(s_file_data* source, loader_fn loader, void* context) = 0;
    // Replaces the content by the disk file path; false, with the content kept, when it does not open.
    virtual bool load_file(const char* path) = 0;
    // The block registered under (name, parent): the later of two namesakes. out is untouched when
    // there is none. Top-level blocks have parent 0.
    virtual bool find_node(const char* name, u32 parent, u32* out) = 0;
    // Parses comma-separated values of text by the format's letters into the destination pointers
    // that follow (a format starting with "#" takes one array of destination pointers instead).
    // Returns the position in text where parsing stopped.
    virtual u32 parse_value(const char* text, const char* format, ...) = 0;
    virtual u32 parse_value_str(const std::string& text, const char* format, ...) = 0;
    // The same on *text; the pointer is read, not moved.
    virtual u32 parse_value_cursor(const char** text, const char* format, ...) = 0;
    // For each row with a destination, the value of the node's first statement "key = value"
    // parsed by the row's first letter; a missing key leaves the destination alone.
    virtual void read_params(u32 node, u32 count, const s_param_desc* table, void* const* dests) = 0;
    // The node's statements in text order, made on first call and kept.
    virtual const text_list& statements(u32 node) = 0;
    // Appends copies of the node's statements.
    virtual void get_statements(u32 node, string_list* out) = 0;
    // The names of the node's child blocks in text order, namesakes included.
    virtual const text_list& child_names(u32 node) = 0;
    virtual void get_child_names(u32 node, string_list* out) = 0;

protected:
    ~h_config() = default; // deleted by its owner in the shell, never through this interface
};

} // namespace config
