#include "render/effects/effect_view.h"

#include <cstring>
#include <vector>

#include "core/bytes.h"

namespace render {

namespace {

// D3DXPARAMETER_CLASS values.
namespace type_class {
constexpr u32 matrix_columns = 3; // the last numeric class: scalar, vector, matrix rows, matrix columns
constexpr u32 object = 4;
constexpr u32 structure = 5;
} // namespace type_class

// D3DXPARAMETER_TYPE values.
namespace value_type {
constexpr u32 last_numeric = 3; // void, bool, int, float
constexpr u32 string = 4;
constexpr u32 first_sampler = 10;
constexpr u32 last_sampler = 14;
constexpr u32 pixel_shader = 15;
constexpr u32 vertex_shader = 16;
} // namespace value_type

constexpr u32 none = 0xFFFFFFFFu;
constexpr u32 type_words = 5;   // type, class, name, semantic, element count
constexpr u32 state_bytes = 16; // operation, index, type, value
constexpr u32 annotation_bytes = 8;
constexpr u32 resource_words = 5;
// Types within types and states within sampler values; far deeper than any effect nests.
constexpr u32 max_depth = 16;

constexpr u32 end_token = 0x0000FFFF;
constexpr u32 comment_token = 0xFFFE;
constexpr u32 ctab = 0x42415443; // "CTAB"

u32 u16_at(const u8* p)
{
    u16 v;
    std::memcpy(&v, p, 2);
    return v;
}

bool string_in(std::span<const u8> bytes, u64 offset)
{
    return offset < bytes.size() && std::memchr(bytes.data() + offset, 0, bytes.size() - offset) != nullptr;
}

// The constant table of a shader (the records of D3DXSHADER_CONSTANTTABLE), whose offsets count
// from its first byte, just after "CTAB".
class constant_table {
public:
    explicit constant_table(std::span<const u8> bytes) : bytes_(bytes) {}

    bool sound() const
    {
        constexpr u32 header_bytes = 28, info_bytes = 20;
        if (bytes_.size() < header_bytes)
            return false;
        const u8* h = bytes_.data();
        const u32 creator = base::load_u32(h + 4), count = base::load_u32(h + 12), infos = base::load_u32(h + 16),
                  target = base::load_u32(h + 24);
        if (!string_in(bytes_, creator) || !string_in(bytes_, target) || !inside(infos, u64{count} * info_bytes))
            return false;
        for (u32 i = 0; i < count; ++i) {
            const u8* info = h + infos + u64{i} * info_bytes;
            const u32 defaults = base::load_u32(info + 16);
            if (!string_in(bytes_, base::load_u32(info)) || !type_sound(base::load_u32(info + 12), 0) ||
                (defaults && !inside(defaults, 4)))
                return false;
        }
        return true;
    }

private:
    bool inside(u64 offset, u64 size) const { return offset <= bytes_.size() && size <= bytes_.size() - offset; }

    // D3DXSHADER_TYPEINFO and its members (name and type pairs).
    bool type_sound(u32 offset, u32 depth) const
    {
        constexpr u32 type_bytes = 16, member_bytes = 8;
        if (depth > max_depth || !inside(offset, type_bytes))
            return false;
        const u8* t = bytes_.data() + offset;
        const u32 members = u16_at(t + 10), member_info = base::load_u32(t + 12);
        if (members == 0)
            return true;
        if (!inside(member_info, u64{members} * member_bytes))
            return false;
        for (u32 i = 0; i < members; ++i) {
            const u8* m = bytes_.data() + member_info + u64{i} * member_bytes;
            if (!string_in(bytes_, base::load_u32(m)) || !type_sound(base::load_u32(m + 4), depth + 1))
                return false;
        }
        return true;
    }

    std::span<const u8> bytes_;
};

// Shader byte code: the version token, then comments and instructions up to the end token. From
// shader model 2 an instruction token carries its length; before, its parameter tokens are the
// following ones with bit 31 set, which are stepped over one at a time.
bool shader_sound(std::span<const u8> code, bool pixel)
{
    if (code.size() % 4 || code.size() < 8)
        return false;
    const u64 count = code.size() / 4;
    const u32 version = base::load_u32(code.data());
    if (version >> 16 != (pixel ? 0xFFFFu : 0xFFFEu))
        return false;
    const bool sized_instructions = ((version >> 8) & 0xFF) >= 2;
    for (u64 i = 1; i < count;) {
        const u32 token = base::load_u32(code.data() + 4 * i);
        if (token == end_token)
            return true;
        u64 length = 0;
        if ((token & 0xFFFF) == comment_token) {
            length = (token >> 16) & 0x7FFF;
            if (length > count - i - 1)
                return false;
            if (length >= 1 && base::load_u32(code.data() + 4 * (i + 1)) == ctab &&
                !constant_table(code.subspan(4 * (i + 2), 4 * (length - 1))).sound())
                return false;
        } else if (sized_instructions) {
            length = (token >> 24) & 0x0F;
            if (length > count - i - 1)
                return false;
        }
        i += 1 + length;
    }
    return false;
}

// What a stored type says, as far as the checks below need it.
struct s_type {
    u32 type;
    u32 cls;
    u32 elements;
};

// The walk of attach: every read is checked first, and a failed check ends it.
class checker {
public:
    explicit checker(std::span<const u8> image) : file_(image) {}

    // The header: the pool lies inside the file and the tables start after it.
    bool header(u64* tables)
    {
        if (file_.size() < 8 || !is_compiled_effect(file_))
            return false;
        const u32 pool_size = base::load_u32(file_.data() + 4);
        if (pool_size > file_.size() - 8)
            return false;
        pool_ = file_.subspan(8, pool_size);
        *tables = 8 + u64{pool_size};
        return true;
    }

    void set_object_count(u32 count) { objects_ = count; }

    // n records of size bytes each fit in what is left of the file from at.
    bool fits(u64 at, u64 n, u64 size) const { return at <= file_.size() && n <= (file_.size() - at) / size; }
    u32 word(u64 at) const { return base::load_u32(file_.data() + at); }

    // A type at offset in the pool and the value that it describes at *value, which moves past it.
    bool typed_value(u32 type_offset, u64* value, u32 depth, s_type* out = nullptr)
    {
        u64 end = 0;
        return typed_value_at(type_offset, value, &end, depth, out);
    }

    // A blob at *at in the file, which moves past its padding; its bytes in out.
    bool blob(u64* at, std::span<const u8>* out) const
    {
        if (!fits(*at, 1, 4))
            return false;
        const u64 size = word(*at);
        const u64 padded = (size + 3) & ~u64{3};
        if (padded > file_.size() - *at - 4)
            return false;
        *out = file_.subspan(*at + 4, size);
        *at += 4 + padded;
        return true;
    }

    bool object_id(u32 id) const { return id < objects_; }

    // The NUL-ended name at offset in the pool (a blob of its length); length 0 is no name.
    bool name(u32 offset) const
    {
        if (!pool_inside(offset, 4))
            return false;
        const u32 length = pool_word(offset);
        if (!pool_inside(u64{offset} + 4, length))
            return false;
        return length == 0 || std::memchr(pool_.data() + offset + 4, 0, length) != nullptr;
    }

    // One state: its type and value in the pool.
    bool state(u64 at, u32 depth, s_type* type = nullptr)
    {
        u64 value = word(at + 12);
        return typed_value(word(at + 8), &value, depth, type);
    }

private:
    bool pool_inside(u64 offset, u64 size) const { return offset <= pool_.size() && size <= pool_.size() - offset; }
    u32 pool_word(u64 offset) const { return base::load_u32(pool_.data() + offset); }

    bool typed_value_at(u64 type_offset, u64* value, u64* type_end, u32 depth, s_type* out)
    {
        if (depth > max_depth || !pool_inside(type_offset, 4 * type_words))
            return false;
        const s_type t{pool_word(type_offset), pool_word(type_offset + 4), pool_word(type_offset + 16)};
        if (out)
            *out = t;
        if (!name(pool_word(type_offset + 8)) || !name(pool_word(type_offset + 12)))
            return false;
        u64 at = type_offset + 4 * type_words;
        const u64 elements = t.elements ? t.elements : 1;
        if (t.cls <= type_class::matrix_columns) {
            // Two sizes, 1 to 4 each: D3DX copies such values into 4 x 4 matrices.
            if (t.type > value_type::last_numeric || !pool_inside(at, 8))
                return false;
            const u32 a = pool_word(at), b = pool_word(at + 4);
            if (a < 1 || a > 4 || b < 1 || b > 4)
                return false;
            *type_end = at + 8;
            return advance(value, elements * a * b * 4);
        }
        if (t.cls == type_class::object) {
            *type_end = at;
            if (t.type >= value_type::first_sampler && t.type <= value_type::last_sampler)
                return sampler_values(value, elements, depth);
            if (t.type < value_type::string || t.type > value_type::vertex_shader)
                return false;
            // One object id per element.
            const u64 start = *value;
            if (!advance(value, elements * 4))
                return false;
            for (u64 e = 0; e < elements; ++e)
                if (!object_id(pool_word(start + 4 * e)))
                    return false;
            return true;
        }
        if (t.cls != type_class::structure || !pool_inside(at, 4))
            return false;
        // The members' types follow inline; each element holds the members' values in turn.
        const u32 members = pool_word(at);
        at += 4;
        if (members > (pool_.size() - at) / (4 * type_words))
            return false;
        for (u64 e = 0; e < elements; ++e) {
            const u64 element_start = *value;
            u64 member = at;
            for (u32 m = 0; m < members; ++m)
                if (!typed_value_at(member, value, &member, depth + 1, nullptr))
                    return false;
            *type_end = member;
            if (*value == element_start)
                break; // values of no bytes: every element reads as this one did
        }
        return true;
    }

    // Each element of a sampler: a state count and that many states.
    bool sampler_values(u64* value, u64 elements, u32 depth)
    {
        for (u64 e = 0; e < elements; ++e) {
            if (!pool_inside(*value, 4))
                return false;
            const u64 states = pool_word(*value);
            *value += 4;
            if (states > (pool_.size() - *value) / state_bytes)
                return false;
            for (u64 s = 0; s < states; ++s, *value += state_bytes) {
                u64 state_value = pool_word(*value + 12);
                if (!typed_value_at(pool_word(*value + 8), &state_value, &state_value, depth + 1, nullptr))
                    return false;
            }
        }
        return true;
    }

    bool advance(u64* value, u64 size) const
    {
        if (!pool_inside(*value, size))
            return false;
        *value += size;
        return true;
    }

    std::span<const u8> file_;
    std::span<const u8> pool_;
    u32 objects_ = 0;
};

} // namespace

bool is_compiled_effect(std::span<const u8> image)
{
    return image.size() >= 4 && base::load_u32(image.data()) == effect_magic;
}

bool effect_view::attach(std::span<const u8> image)
{
    *this = effect_view{};
    checker c(image);
    u64 at = 0;
    if (!c.header(&at) || !c.fits(at, 4, 4))
        return false;
    const u32 parameters = c.word(at), techniques = c.word(at + 4), objects = c.word(at + 12);
    at += 16;
    // Every object is named by a value word of the pool, so no more than it holds words.
    if (objects > image.size() / 4 + 1)
        return false;
    c.set_object_count(objects);

    // Annotations: pairs of type and value.
    auto annotations = [&](u32 count) {
        if (!c.fits(at, count, annotation_bytes))
            return false;
        for (u32 i = 0; i < count; ++i, at += annotation_bytes) {
            u64 value = c.word(at + 4);
            if (!c.typed_value(c.word(at), &value, 0))
                return false;
        }
        return true;
    };

    // Parameters: type, value, flags, annotation count.
    struct s_parameter {
        s_type type;
        u32 value;
    };
    if (!c.fits(at, parameters, 16))
        return false;
    std::vector<s_parameter> params(parameters);
    for (s_parameter& p : params) {
        if (!c.fits(at, 1, 16))
            return false;
        u64 value = p.value = c.word(at + 4);
        const u32 type = c.word(at), notes = c.word(at + 12);
        at += 16;
        if (!c.typed_value(type, &value, 0, &p.type) || !annotations(notes))
            return false;
    }

    // Techniques and their passes: name, annotation count, pass or state count.
    struct s_pass {
        u64 states;
        u32 state_count;
    };
    struct s_technique {
        u32 first_pass;
        u32 pass_count;
    };
    if (!c.fits(at, techniques, 12))
        return false;
    const u64 techniques_at = at;
    std::vector<s_technique> techs(techniques);
    std::vector<s_pass> passes;
    for (s_technique& t : techs) {
        if (!c.fits(at, 1, 12))
            return false;
        t = {static_cast<u32>(passes.size()), c.word(at + 8)};
        const u32 name = c.word(at), notes = c.word(at + 4);
        at += 12;
        if (!c.name(name) || !annotations(notes) || !c.fits(at, t.pass_count, 12))
            return false;
        for (u32 p = 0; p < t.pass_count; ++p) {
            if (!c.fits(at, 1, 12))
                return false;
            const u32 pass_name = c.word(at), pass_notes = c.word(at + 4), states = c.word(at + 8);
            at += 12;
            if (!c.name(pass_name) || !annotations(pass_notes) || !c.fits(at, states, state_bytes))
                return false;
            passes.push_back({at, states});
            for (u32 s = 0; s < states; ++s, at += state_bytes)
                if (!c.state(at, 0))
                    return false;
        }
    }

    // Strings of string objects, then the resources.
    if (!c.fits(at, 2, 4))
        return false;
    const u32 strings = c.word(at), resources = c.word(at + 4);
    at += 8;
    if (!c.fits(at, strings, 8))
        return false;
    for (u32 i = 0; i < strings; ++i) {
        if (!c.fits(at, 1, 4))
            return false;
        const u32 id = c.word(at);
        at += 4;
        std::span<const u8> text;
        if (!c.object_id(id) || !c.blob(&at, &text) || std::memchr(text.data(), 0, text.size()) == nullptr)
            return false;
    }
    if (!c.fits(at, resources, 4 * (resource_words + 1)))
        return false;
    u32 shaders = 0;
    for (u32 i = 0; i < resources; ++i) {
        if (!c.fits(at, resource_words, 4))
            return false;
        const u32 technique = c.word(at), index = c.word(at + 4), element = c.word(at + 8), state = c.word(at + 12),
                  usage = c.word(at + 16);
        at += 4 * resource_words;
        // The state that the resource belongs to: of a pass, or of a sampler parameter's value.
        s_type type{};
        if (technique != none) {
            if (technique >= techniques || index >= techs[technique].pass_count)
                return false;
            const s_pass& pass = passes[techs[technique].first_pass + index];
            if (state >= pass.state_count || !c.state(pass.states + u64{state} * state_bytes, 0, &type))
                return false;
        } else {
            if (index >= parameters)
                return false;
            const s_parameter& p = params[index];
            if (p.type.cls != type_class::object || p.type.type < value_type::first_sampler ||
                p.type.type > value_type::last_sampler)
                return false;
            if (element != none && element >= (p.type.elements ? p.type.elements : 1))
                return false;
            // Sampler values follow one another: a state count, then the states.
            u64 value = u64{8} + p.value;
            for (u32 e = 0; e != (element == none ? 0 : element); ++e)
                value += 4 + u64{c.word(value)} * state_bytes;
            if (state >= c.word(value) || !c.state(value + 4 + u64{state} * state_bytes, 0, &type))
                return false;
        }
        if (technique != none && element != none && element >= (type.elements ? type.elements : 1))
            return false;
        std::span<const u8> data;
        if (usage > 2 || !c.blob(&at, &data))
            return false;
        const bool shader = type.cls == type_class::object &&
                            (type.type == value_type::pixel_shader || type.type == value_type::vertex_shader);
        if (usage == 0 && shader) {
            if (!shader_sound(data, type.type == value_type::pixel_shader))
                return false;
            ++shaders;
        } else if (usage != 0 && std::memchr(data.data(), 0, data.size()) == nullptr) {
            return false; // a parameter's name, looked up as a string
        }
    }

    image_ = image;
    parameter_count_ = parameters;
    technique_count_ = techniques;
    shader_count_ = shaders;
    techniques_at_ = static_cast<u32>(techniques_at);
    return true;
}

const char* effect_view::technique_name(u32 i) const
{
    if (i >= technique_count_)
        return nullptr;
    // Technique records are of variable length (annotations and passes follow each): walk to i.
    u64 at = techniques_at_;
    auto skip_annotations = [&](u32 count) { at += u64{count} * annotation_bytes; };
    for (u32 t = 0; t < i; ++t) {
        const u32 passes = base::load_u32(image_.data() + at + 8);
        skip_annotations(base::load_u32(image_.data() + at + 4));
        at += 12;
        for (u32 p = 0; p < passes; ++p) {
            const u32 states = base::load_u32(image_.data() + at + 8);
            skip_annotations(base::load_u32(image_.data() + at + 4));
            at += 12 + u64{states} * state_bytes;
        }
    }
    const u32 name = base::load_u32(image_.data() + at);
    const u32 length = base::load_u32(image_.data() + 8 + name);
    return length ? reinterpret_cast<const char*>(image_.data() + 8 + name + 4) : "";
}

} // namespace render
