#pragma once
// config::text_config: the shell's text configuration. The object manager and the archive
// manager's cache make and delete them; other modules borrow them as config::h_config. Everything
// but where the bytes come from is config::text_tree: the preprocessing, the tree, the variables
// and the values, over bytes in memory.
#include <cstdarg>
#include <map>
#include <utility>

#include "api/shell/config.h"
#include "core/fixed_string.h"
#include "shell/config/preprocessor.h"

namespace config {

class text_tree : public h_config {
public:
    text_tree() = default;
    text_tree(const text_tree&) = delete;
    text_tree& operator=(const text_tree&) = delete;

    void init_vars() override;
    void set_option(u8 value) override { option_ = value; }
    // Loads length bytes of text (null: none) with includes from includes: what load_text and
    // load_file do once they hold the bytes. The path that includes resolve beside stays.
    void load_bytes(const char* text, std::size_t length, const include_source& includes);
    bool find_node(const char* name, u32 parent, u32* out) override;
    u32 parse_value(const char* text, const char* format, ...) override;
    u32 parse_value_str(const std::string& text, const char* format, ...) override;
    u32 parse_value_cursor(const char** text, const char* format, ...) override;
    void read_params(u32 node, u32 count, const s_param_desc* table, void* const* dests) override;
    const text_list& statements(u32 node) override;
    void get_statements(u32 node, string_list* out) override;
    const text_list& child_names(u32 node) override;
    void get_child_names(u32 node, string_list* out) override;

    u8 option() const { return option_; }
    const std::string& path() const { return path_; }
    u32 node_count() const { return static_cast<u32>(nodes_.size()); }

    // A user variable: kind 0 reads its dword, 1 its text, 2 (calc) keeps a float no parser reads.
    struct s_variable {
        u32 kind = 0;
        float real = 0;
        u32 dword = 0;
        std::string text;
    };
    // The variable of that name, or null.
    const s_variable* variable(const char* name) const;

protected:
    ~text_tree() = default;
    void set_path(const char* path) { path_ = path; }

private:
    struct s_node {
        std::string name;
        std::vector<u32> statements; // offsets in the text store, in text order
        u32 parent = none_u32;
        std::vector<u32> children; // node indexes, in text order
        text_list statement_texts; // made on first demand
        text_list child_texts;
        bool statement_texts_made = false;
        bool child_texts_made = false;
    };

    void clear();
    // Preprocesses text (length bytes) and builds the tree from the resulting stream.
    void build(const char* text, std::size_t length);
    void build_tree(const std::string& stream);
    void collect_variables();
    u32 parse_values(const char* text, const char* format, va_list args);
    const s_node* node_at(u32 node) const { return node < nodes_.size() ? &nodes_[node] : nullptr; }

    std::string path_;          // the file this configuration came from; includes resolve beside it
    include_source includes_;   // where included texts come from
    std::string text_store_;    // every statement, each NUL-terminated
    std::vector<s_node> nodes_; // node 0 is the root
    std::map<std::pair<std::string, u32>, u32> lookup_; // (name, parent) -> the later namesake
    std::map<fixed_string, s_variable> variables_;
    u8 option_ = 1;
};

// The text configuration over files: a file block (a disk buffer, or an archive entry mapped on
// first use) or a disk file, with includes through the caller's loader or from disk.
class text_config final : public text_tree {
public:
    void load_text(s_file_data* source, loader_fn loader, void* context) override;
    bool load_file(const char* path) override;
};

} // namespace config
