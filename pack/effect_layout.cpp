// The layout of compiled effects, with the shaders assembled by the caller's assembler.
#include "pack/effect.h"

#include <cstring>

#include <map>
#include <sstream>
#include <vector>

#include "pack/bytes.h"

namespace pack {

namespace {

// The values of D3DXPARAMETER_CLASS, D3DXPARAMETER_TYPE and D3DXREGISTER_SET that the layout stores.
enum param_class : u32 {
    class_scalar = 0,
    class_vector = 1,
    class_matrix_rows = 2,
    // Used only in the constant table; the effect's own parameter types store matrices as
    // class_matrix_rows.
    class_matrix_columns = 3,
    class_object = 4
};
constexpr u32 type_int = 2;
constexpr u32 type_float = 3;
constexpr u32 type_pixel_shader = 15;
constexpr u32 type_vertex_shader = 16;
constexpr u32 register_float4 = 2;

// Render states by the effect file's operation number.
const std::map<std::string, u32> state_operations = {
    {"z_enable", 0},  {"z_write_enable", 3}, {"alpha_test_enable", 4}, {"src_blend", 6},   {"dest_blend", 7},
    {"cull_mode", 8}, {"z_func", 9},         {"alpha_ref", 10},        {"alpha_func", 11}, {"alpha_blend_enable", 13},
};
constexpr u32 op_vertex_shader = 0x92;
constexpr u32 op_pixel_shader = 0x93;
// The first word of the file, ahead of the pool's size.
constexpr u32 effect_magic = 0xFEFF0901;

// A declared parameter. Its sizes follow from the fields: matrix[2] takes 2 * 4 = 8 registers and
// 2 * 4 * 4 = 32 value words, vector[3] takes 3 registers and 12 words, and a plain float takes
// one of each.
struct param_desc {
    std::string name;
    param_class cls;
    u32 rows;
    u32 columns;
    u32 elements; // 0 for a single value
    u32 registers() const { return (elements ? elements : 1) * (cls == class_matrix_rows ? 4 : 1); }
    u32 value_words() const { return (elements ? elements : 1) * rows * columns; }
};

// One shader block of a pass. The assembly has its defines already expanded, and the constants are
// known to name declared parameters, because parse checks both.
struct shader_desc {
    bool pixel = false;
    std::vector<std::pair<std::string, u32>> constants; // parameter, first register
    std::string assembly;
};

struct pass_desc {
    std::string name;
    std::vector<std::pair<u32, u32>> states; // operation, value
    std::vector<shader_desc> shaders;
};

struct technique_desc {
    std::string name;
    std::vector<pass_desc> passes;
};

struct effect_desc {
    std::vector<param_desc> params;
    std::vector<technique_desc> techniques;
};

// Gives the first match, so a second parameter of the same name is not found. The pointer lasts
// only until params grows.
const param_desc* find_param(const effect_desc& e, const std::string& name)
{
    for (const param_desc& p : e.params)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Splits a kind such as "vector[4]" into its base "vector" and 4 elements; stoul stops at the
// bracket. An explicit count of 0 is refused, because 0 stands for a single value. The name
// already in p is kept.
bool parse_param_kind(const std::string& kind, param_desc* p)
{
    std::string base = kind;
    p->elements = 0;
    if (const auto open = kind.find('['); open != std::string::npos) {
        base = kind.substr(0, open);
        p->elements = static_cast<u32>(std::stoul(kind.substr(open + 1)));
        if (p->elements == 0)
            return false;
    }
    if (base == "matrix")
        *p = {p->name, class_matrix_rows, 4, 4, p->elements};
    else if (base == "vector")
        *p = {p->name, class_vector, 1, 4, p->elements};
    else if (base == "float")
        *p = {p->name, class_scalar, 1, 1, p->elements};
    else
        return false;
    return true;
}

// Reads the source line by line in one of three states: inside a define, inside a shader, or at
// the top level. An open define is tested first, then an open shader, so their lines never reach
// the top-level statements. Names must be declared before use: a const needs its param above it,
// and a use its define. A pass joins the latest technique, and a state or shader the latest pass.
bool parse(const std::string& source, effect_desc* e, std::string* error)
{
    std::istringstream in(source);
    std::string line;
    u32 number = 0;
    // Points into the current pass's shaders. It stays valid because no other shader can be added
    // until "end" clears it.
    shader_desc* shader = nullptr;
    std::map<std::string, std::string> defines;
    // Points at a map value, which std::map keeps in place while other defines are added.
    std::string* define = nullptr;
    auto fail = [&](const std::string& what) {
        *error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        // Comments go before the line is split or stored, so no '#' reaches the assembler.
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        // Everything up to "end" is kept as plain text: const and use have no meaning in here and
        // are not expanded later.
        if (define) {
            if (word == "end")
                define = nullptr;
            else
                *define += line + "\n";
            continue;
        }
        if (shader) {
            if (word == "end") {
                shader = nullptr;
            } else if (word == "const") {
                std::string name, reg;
                if (!(words >> name >> reg) || reg.size() < 2 || reg[0] != 'c' || !find_param(*e, name))
                    return fail("const takes a parameter and a register cN");
                // "c12" gives register 12, the first one that the parameter takes.
                shader->constants.emplace_back(name, static_cast<u32>(std::stoul(reg.substr(1))));
            } else if (word == "use") {
                std::string name;
                if (!(words >> name) || !defines.count(name))
                    return fail("use takes the name of a define");
                shader->assembly += defines[name];
            } else {
                shader->assembly += line + "\n";
            }
            continue;
        }
        if (word == "define") {
            std::string name;
            if (!(words >> name))
                return fail("define takes a name");
            // Naming a define again reopens it, and the new lines are appended to the old ones.
            define = &defines[name];
        } else if (word == "param") {
            param_desc p{};
            std::string kind;
            if (!(words >> kind >> p.name) || !parse_param_kind(kind, &p))
                return fail("param takes matrix, vector or float and a name");
            e->params.push_back(p);
        } else if (word == "technique") {
            technique_desc t;
            if (!(words >> t.name))
                return fail("technique takes a name");
            e->techniques.push_back(t);
        } else if (word == "pass") {
            pass_desc p;
            if (e->techniques.empty() || !(words >> p.name))
                return fail("pass takes a name and belongs to a technique");
            e->techniques.back().passes.push_back(p);
        } else if (word == "state" || word == "vertex_shader" || word == "pixel_shader") {
            if (e->techniques.empty() || e->techniques.back().passes.empty())
                return fail(word + " belongs to a pass");
            pass_desc& pass = e->techniques.back().passes.back();
            if (word == "state") {
                std::string name;
                u32 value = 0;
                if (!(words >> name >> value) || !state_operations.count(name))
                    return fail("unknown state");
                pass.states.emplace_back(state_operations.at(name), value);
            } else {
                pass.shaders.push_back({word == "pixel_shader", {}, {}});
                shader = &pass.shaders.back();
            }
        } else {
            return fail("unknown statement " + word);
        }
    }
    // A block still open at the end of the source is reported with the number of the last line.
    if (shader || define)
        return fail("block without end");
    return true;
}

// The constant table comment that D3DX reads the parameters' registers from.
std::vector<u32> constant_table(const effect_desc& e, const shader_desc& s, u32 version)
{
    byte_writer w; // offsets count from the table's start, just after "CTAB"
    const u32 count = static_cast<u32>(s.constants.size());
    constexpr u32 table_size = 28;
    constexpr u32 info_size = 20;
    constexpr u32 type_size = 16;
    // The parts follow each other: header, one info per constant, one type per constant, strings.
    // With two constants the infos start at 28, the types at 28 + 40 = 68 and the strings at 68 +
    // 32 = 100.
    const u32 infos = table_size;
    const u32 types = infos + count * info_size;
    u32 strings = types + count * type_size;
    std::vector<std::string> names;
    std::vector<u32> name_offsets;
    // Reserves the text's place and returns its offset, so that the header and infos can refer to
    // strings written last. The writing loop must keep this order.
    auto add_string = [&](const std::string& text) {
        const u32 at = strings;
        names.push_back(text);
        name_offsets.push_back(at);
        strings += static_cast<u32>(text.size() + 1);
        return at;
    };
    const u32 creator = add_string("engine pack");
    // "engine pack" takes 12 bytes with its NUL, so with strings from 100 the target lies at 112
    // and the first constant's name at 119.
    const u32 target = add_string(s.pixel ? "ps_2_0" : "vs_2_0");
    std::vector<u32> constant_names;
    for (const auto& c : s.constants)
        constant_names.push_back(add_string(c.first));

    w.put_u32(table_size);
    w.put_u32(creator);
    w.put_u32(version);
    w.put_u32(count);
    w.put_u32(infos);
    w.put_u32(0);
    w.put_u32(target);
    // Copies the first two bytes in memory, which are the low half of the value on a little-endian
    // machine.
    auto put_u16 = [&](u32 v) { w.put_bytes(&v, 2); };
    for (u32 i = 0; i < count; ++i) {
        // The lookup cannot come back empty, since parse accepts a const only for a declared
        // parameter.
        const param_desc& p = *find_param(e, s.constants[i].first);
        w.put_u32(constant_names[i]);
        put_u16(register_float4);
        put_u16(s.constants[i].second);
        put_u16(p.registers());
        put_u16(0);
        w.put_u32(types + i * type_size);
        w.put_u32(0);
    }
    for (u32 i = 0; i < count; ++i) {
        const param_desc& p = *find_param(e, s.constants[i].first);
        // A matrix reaches its registers column by column, as m4x4 reads them.
        put_u16(p.cls == class_matrix_rows ? class_matrix_columns : p.cls);
        put_u16(type_float);
        put_u16(p.rows);
        put_u16(p.columns);
        // A single value counts as one element here, while the effect's own parameter type keeps
        // the 0.
        put_u16(p.elements ? p.elements : 1);
        put_u16(0);
        w.put_u32(0);
    }
    for (const std::string& n : names)
        w.put_cstr(n);
    w.align(4);
    // One word more than the table, for the tag in front that the offsets leave out.
    std::vector<u32> words(w.size() / 4 + 1);
    words[0] = 0x42415443; // "CTAB"
    std::memcpy(&words[1], w.bytes().data(), w.size());
    return words;
}

// Assembles one shader and splices the constant table in as a comment right after the version
// token, ahead of the instructions. The code must be a whole number of 4-byte tokens and hold at
// least the version. An assembler that fails without a message gets a general one, so the caller
// has some text to show.
bool assemble(const effect_desc& e, const shader_desc& s, shader_assembler assembler, std::string* out,
              std::string* error)
{
    std::string code;
    if (!assembler(s.assembly, &code, error) || code.size() < 4 || code.size() % 4) {
        if (error->empty())
            *error = "the shader does not assemble";
        return false;
    }
    const u32 token_count = static_cast<u32>(code.size() / 4);
    std::vector<u32> tokens(token_count);
    std::memcpy(tokens.data(), code.data(), code.size());
    const std::vector<u32> table = constant_table(e, s, tokens[0]);
    std::vector<u32> result;
    result.push_back(tokens[0]);
    // A comment token holds its length in words in the upper half, counting the tag but not
    // itself: a table of 30 words gives 0x001EFFFE.
    result.push_back(0xFFFE | static_cast<u32>(table.size()) << 16);
    result.insert(result.end(), table.begin(), table.end());
    result.insert(result.end(), tokens.begin() + 1, tokens.end());
    out->assign(reinterpret_cast<const char*>(result.data()), result.size() * 4);
    return true;
}

// The pool: strings, types and values, addressed by offset from its first byte.
class pool_writer {
public:
    pool_writer() { w_.put_u32(0); } // offset 0 reads as the empty string

    // Returns the offset of the size word, not of the bytes. The size leaves out the padding:
    // "tint" stores 5, then 5 bytes and 3 zeros, 12 bytes in all. The padding keeps the next item
    // on a word boundary.
    u32 blob(const void* data, u32 size)
    {
        const u32 at = offset();
        w_.put_u32(size);
        w_.put_bytes(data, size);
        w_.align(4);
        return at;
    }
    u32 string(const std::string& text) { return blob(text.c_str(), static_cast<u32>(text.size() + 1)); }
    // Writes five words, and the dimensions a and b only when sized, as the shader types have
    // none. The name is a pool offset, with 0 for an unnamed type.
    u32 type(u32 type, u32 cls, u32 name, u32 elements, u32 a, u32 b, bool sized)
    {
        const u32 at = offset();
        for (u32 v : {type, cls, name, 0u, elements})
            w_.put_u32(v);
        if (sized) {
            w_.put_u32(a);
            w_.put_u32(b);
        }
        return at;
    }
    // Unlike blob, writes no size in front; the reader has to know the count from the type.
    u32 words(const std::vector<u32>& values)
    {
        const u32 at = offset();
        for (u32 v : values)
            w_.put_u32(v);
        return at;
    }
    const std::string& bytes() const { return w_.bytes(); }

private:
    u32 offset() const { return static_cast<u32>(w_.size()); }
    byte_writer w_;
};

} // namespace

// Parses the source, then lays the effect out in two buffers. The pool takes names, types and
// values first and yields their offsets; the records collected meanwhile are written to the tail
// once all counts are known. The file is the magic, the pool's size, the pool, then the tail, so
// pool offsets count from byte 8 of the file. On failure out is left as it was and error holds the
// message.
bool compile_effect_with(const std::string& source, shader_assembler assembler, std::string* out, std::string* error)
{
    effect_desc e;
    error->clear();
    if (!parse(source, &e, error))
        return false;

    pool_writer pool;
    // Both fields are pool offsets.
    struct param_record {
        u32 type;
        u32 value;
    };
    std::vector<param_record> params;
    for (const param_desc& p : e.params) {
        const u32 name = pool.string(p.name);
        // Vectors store columns before rows; the others rows before columns.
        const bool vector = p.cls == class_vector;
        const u32 type = pool.type(type_float, p.cls, name, p.elements, vector ? p.columns : p.rows,
                                   vector ? p.rows : p.columns, true);
        // Every parameter starts out as zeros: 16 words for a matrix, 4 for a vector.
        params.push_back({type, pool.words(std::vector<u32>(p.value_words(), 0))});
    }
    const u32 int_type = pool.type(type_int, class_scalar, 0, 0, 1, 1, true);
    const u32 vertex_type = pool.type(type_vertex_shader, class_object, 0, 0, 0, 0, false);
    const u32 pixel_type = pool.type(type_pixel_shader, class_object, 0, 0, 0, 0, false);

    struct state_record {
        u32 operation, type, value;
    };
    // Assembled code together with the place that uses it: the numbers of the technique, the pass
    // and the state within the pass.
    struct resource_record {
        u32 technique, pass, state;
        std::string code;
    };
    byte_writer tail;
    std::vector<resource_record> resources;
    // Shader objects are numbered from 1 across the whole effect. After the loop this is one more
    // than the last number, so two shaders make the header below store 3.
    u32 next_object = 1;
    // For each technique its name's pool offset and its passes; for each pass its name's offset
    // and its states.
    std::vector<std::pair<u32, std::vector<std::pair<u32, std::vector<state_record>>>>> techniques;
    for (u32 t = 0; t < e.techniques.size(); ++t) {
        const technique_desc& td = e.techniques[t];
        std::vector<std::pair<u32, std::vector<state_record>>> passes;
        for (u32 p = 0; p < td.passes.size(); ++p) {
            const pass_desc& pd = td.passes[p];
            std::vector<state_record> states;
            // Render states come before the shaders in a pass, whatever their order in the source.
            for (const auto& [operation, value] : pd.states)
                states.push_back({operation, int_type, pool.words({value})});
            for (const shader_desc& s : pd.shaders) {
                std::string code;
                if (!assemble(e, s, assembler, &code, error)) {
                    *error = td.name + "/" + pd.name + ": " + *error;
                    return false;
                }
                // The size is taken before the shader's own state is added and so is that state's
                // index: after two render states the first shader is state 2, the second state 3.
                resources.push_back({t, p, static_cast<u32>(states.size()), std::move(code)});
                // The state's value is a pool word with the object number; the code itself travels
                // in the resource record.
                states.push_back({s.pixel ? op_pixel_shader : op_vertex_shader, s.pixel ? pixel_type : vertex_type,
                                  pool.words({next_object++})});
            }
            passes.emplace_back(pool.string(pd.name), std::move(states));
        }
        techniques.emplace_back(pool.string(td.name), std::move(passes));
    }

    tail.put_u32(static_cast<u32>(params.size()));
    tail.put_u32(static_cast<u32>(techniques.size()));
    tail.put_u32(0);
    tail.put_u32(next_object);
    for (const param_record& p : params) {
        for (u32 v : {p.type, p.value, 0u, 0u})
            tail.put_u32(v);
    }
    // Each level writes its count ahead of its items, so the nesting can be read back without any
    // offsets within the tail.
    for (const auto& [name, passes] : techniques) {
        for (u32 v : {name, 0u, static_cast<u32>(passes.size())})
            tail.put_u32(v);
        for (const auto& [pass_name, states] : passes) {
            for (u32 v : {pass_name, 0u, static_cast<u32>(states.size())})
                tail.put_u32(v);
            for (const state_record& s : states)
                for (u32 v : {s.operation, 0u, s.type, s.value})
                    tail.put_u32(v);
        }
    }
    tail.put_u32(0); // no strings
    tail.put_u32(static_cast<u32>(resources.size()));
    for (const resource_record& r : resources) {
        for (u32 v : {r.technique, r.pass, 0xFFFFFFFFu, r.state, 0u})
            tail.put_u32(v);
        // Given in bytes. assemble returns whole tokens, so the alignment after the code adds
        // nothing.
        tail.put_u32(static_cast<u32>(r.code.size()));
        tail.put_bytes(r.code.data(), r.code.size());
        tail.align(4);
    }

    byte_writer file;
    file.put_u32(effect_magic);
    // Tells where the tail begins. The pool holds only whole words, so the tail starts on a word
    // boundary too.
    file.put_u32(static_cast<u32>(pool.bytes().size()));
    file.put_bytes(pool.bytes().data(), pool.bytes().size());
    file.put_bytes(tail.bytes().data(), tail.size());
    *out = file.take();
    return true;
}

} // namespace pack
