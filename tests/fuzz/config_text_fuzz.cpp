// The text configuration as the shell loads and reads it: the lexer and preprocessor over the input
// (defines, conditionals, escapes, the stored "QKPP" form), includes served from memory (a few fixed
// files, and the input itself), then the tree, the variables and values: every node's statements
// and children, each child found again by its name, every statement parsed with every format
// letter, and read_params with a table of every letter by the keys that the statements carry.
#include <map>
#include <string>
#include <vector>

#include "shell/config/text_config.h"
#include "tests/fuzz/input.h"

namespace {

constexpr u32 max_nodes = 256;

// Included files by the path that the preprocessor asks for: beside the text, lower case.
struct s_memory_files {
    std::map<std::string, std::string> files;
};

bool read_from_memory(const config::include_source& source, const std::string& path, std::string* text)
{
    const auto& files = static_cast<const s_memory_files*>(source.context)->files;
    const auto it = files.find(path);
    if (it == files.end())
        return false;
    *text = it->second;
    return true;
}

// The text tree as the engine's configuration has it; the target hands its bytes to load_bytes, and
// file blocks and disk files stay with the engine's text_config under Wine.
class memory_config final : public config::text_tree {
public:
    void load_text(s_file_data*, config::loader_fn, void*) override {}
    bool load_file(const char*) override { return false; }
};

void read_statements(config::text_tree& cfg, u32 node)
{
    for (const char* statement : cfg.statements(node)) {
        std::string s, t;
        u32 u = 0;
        float f = 0, v[4], w[4];
        bool b = false;
        u32 a[4];
        cfg.parse_value(statement, "sufv", &s, &u, &f, v);
        cfg.parse_value(statement, "bcas", &b, &f, a, &t);
        cfg.parse_value(statement, "u0x3s2", &u, &u, &u, &s, &t);
        cfg.parse_value_str(statement, "v2", v, w);
        const char* cursor = statement;
        cfg.parse_value_cursor(&cursor, "?*s", nullptr, nullptr, &s); // every letter takes a destination
    }
}

void read_params(config::text_tree& cfg, u32 node)
{
    static constexpr char letters[] = "subfcva?";
    std::vector<std::string> keys = {"absent"};
    for (const char* statement : cfg.statements(node)) {
        const char* eq = std::strchr(statement, '=');
        keys.emplace_back(statement, eq ? eq : statement + std::strlen(statement));
        while (!keys.back().empty() && keys.back().back() == ' ')
            keys.back().pop_back();
        if (keys.size() > 16)
            break;
    }
    for (const std::string& key : keys) {
        std::string s;
        u32 u = 0, a[4];
        bool b = false;
        float f = 0, c = 0, v[4];
        const s_param_desc table[] = {{"s", key.c_str()}, {"u", key.c_str()}, {"b", key.c_str()},
                                      {"f", key.c_str()}, {"c", key.c_str()}, {"v", key.c_str()},
                                      {"a", key.c_str()}, {"?", key.c_str()}, {nullptr, nullptr}};
        void* const dests[] = {&s, &u, &b, &f, &c, v, a, nullptr, &u};
        static_assert(sizeof table / sizeof table[0] == sizeof letters);
        cfg.read_params(node, sizeof table / sizeof table[0], table, dests);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size)
{
    const fuzz::input in(data, size);
    s_memory_files memory;
    memory.files["inc.cfg"] = "#define INC 1\r\ninc() { from = include; n = %ROOT%; }\r\n";
    memory.files["self.cfg"] = "#include self.cfg\r\nself = 1;\r\n";
    memory.files["nest.cfg"] = "#include inc.cfg\r\n#ifdef INC\r\nnested() { x = 1; }\r\n#endif\r\n";
    memory.files["fuzz.cfg"] = std::string(reinterpret_cast<const char*>(in.data()), in.size());

    memory_config cfg;
    cfg.init_vars();
    cfg.load_bytes(reinterpret_cast<const char*>(in.data()), in.size(), {read_from_memory, nullptr, &memory});
    for (u32 node = 0; node < cfg.node_count() && node < max_nodes; ++node) {
        std::vector<std::string> copies;
        cfg.get_statements(node, &copies);
        cfg.get_child_names(node, &copies);
        for (const char* name : cfg.child_names(node)) {
            u32 found = none_u32;
            if (cfg.find_node(name, node, &found))
                FUZZ_EXPECT(found < cfg.node_count());
        }
        read_statements(cfg, node);
        read_params(cfg, node);
    }
    return 0;
}
