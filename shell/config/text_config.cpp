#include "shell/config/text_config.h"

#include "shell/config/preprocessor.h"

namespace config {

namespace {

const h_config::text_list no_texts;

constexpr const char* vars_block = "_vars";

// The strings of a preprocessed stream, each NUL-terminated.
template <class Fn> void for_each_string(const std::string& stream, Fn&& fn)
{
    std::size_t start = 0;
    while (start < stream.size()) {
        std::size_t end = stream.find('\0', start);
        if (end == std::string::npos)
            end = stream.size();
        fn(stream.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

void text_tree::init_vars()
{
    struct s_builtin {
        const char* name;
        u32 kind;
        u32 dword;
        float real;
    };
    static constexpr s_builtin builtins[] = {
        {"t_dword", 0, 0, 0}, {"t_bool", 0, 0, 0}, {"t_string", 0, 1, 0},    {"t_calc", 0, 2, 0},
        {"true", 0, 1, 0},    {"false", 0, 0, 0},  {"pi", 2, 0, 3.1415927f},
    };
    for (const s_builtin& b : builtins) {
        s_variable& v = variables_[fixed_string(b.name)];
        v = s_variable{};
        v.kind = b.kind;
        v.dword = b.dword;
        v.real = b.real;
    }
}

const text_tree::s_variable* text_tree::variable(const char* name) const
{
    const auto it = variables_.find(fixed_string(name));
    return it == variables_.end() ? nullptr : &it->second;
}

void text_tree::load_bytes(const char* text, std::size_t length, const include_source& includes)
{
    includes_ = includes;
    clear();
    build(text, length);
}

void text_tree::clear()
{
    text_store_.clear();
    nodes_.clear();
    lookup_.clear();
    variables_.clear();
}

void text_tree::build(const char* text, std::size_t length)
{
    preprocessor pre(path_, includes_);
    if (text)
        pre.run(text, length);
    // The defines and directive state die with the preprocessor: only the stream is kept.
    build_tree(pre.stream());
    collect_variables();
}

void text_tree::build_tree(const std::string& stream)
{
    nodes_.emplace_back(); // the root: no name, no parent
    std::vector<u32> open{0};
    bool naming = false;
    for_each_string(stream, [&](const std::string& s) {
        const u32 top = open.empty() ? 0 : open.back();
        if (s == "{") {
            naming = true;
        } else if (s == "}") {
            naming = false;
            if (!open.empty())
                open.pop_back();
        } else if (naming) {
            const u32 index = static_cast<u32>(nodes_.size());
            s_node node;
            node.name = s;
            node.parent = top;
            nodes_.push_back(std::move(node));
            nodes_[top].children.push_back(index);
            lookup_[{s, top}] = index; // a later namesake takes over the look-up
            open.push_back(index);
            naming = false;
        } else {
            nodes_[top].statements.push_back(static_cast<u32>(text_store_.size()));
            text_store_ += s;
            text_store_.push_back(0);
        }
    });
}

void text_tree::collect_variables()
{
    bool installed = false;
    for (u32 i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].name != vars_block)
            continue;
        if (!installed) {
            init_vars();
            installed = true;
        }
        for (u32 offset : nodes_[i].statements) {
            const char* statement = text_store_.c_str() + offset;
            std::string name;
            u32 kind = 0;
            parse_value(statement, "su", &name, &kind);
            if (kind >= 3)
                kind = 0;
            // The third value by the kind: a dword, a text, or a float for calc.
            s_variable v;
            v.kind = kind;
            static constexpr const char* formats[] = {"suu", "sus", "suc"};
            void* const values[] = {&v.dword, &v.text, &v.real};
            parse_value(statement, formats[kind], nullptr, nullptr, values[kind]);
            variables_[fixed_string(name.c_str())] = std::move(v);
        }
    }
}

bool text_tree::find_node(const char* name, u32 parent, u32* out)
{
    const auto it = lookup_.find({name ? name : "", parent});
    if (it == lookup_.end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

const h_config::text_list& text_tree::statements(u32 node)
{
    if (node >= nodes_.size())
        return no_texts;
    s_node& n = nodes_[node];
    if (!n.statement_texts_made) {
        for (u32 offset : n.statements)
            n.statement_texts.push_back(text_store_.c_str() + offset);
        n.statement_texts_made = true;
    }
    return n.statement_texts;
}

void text_tree::get_statements(u32 node, string_list* out)
{
    if (const s_node* n = node_at(node)) {
        for (u32 offset : n->statements)
            out->emplace_back(text_store_.c_str() + offset);
    }
}

const h_config::text_list& text_tree::child_names(u32 node)
{
    if (node >= nodes_.size())
        return no_texts;
    s_node& n = nodes_[node];
    if (!n.child_texts_made) {
        for (u32 child : n.children)
            n.child_texts.push_back(nodes_[child].name.c_str());
        n.child_texts_made = true;
    }
    return n.child_texts;
}

void text_tree::get_child_names(u32 node, string_list* out)
{
    if (const s_node* n = node_at(node)) {
        for (u32 child : n->children)
            out->push_back(nodes_[child].name);
    }
}

} // namespace config
