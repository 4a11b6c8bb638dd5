// Typed values of text configurations: comma-separated tokens read by format letters, with user
// variables standing in for u, b and s tokens.
#include <cstdlib>
#include <cstring>

#include "core/text.h"
#include "shell/config/format.h"
#include "shell/config/text_config.h"

namespace config {

namespace {

// Writes one value of token by letter into dest. Tokens name variables first; an empty token
// reads as 0 for every letter but s. Letters other than u, b, s, f and c write nothing.
void read_value(const text_tree& config, char letter, std::string token, void* dest)
{
    base::trim(&token);
    const text_tree::s_variable* var = config.variable(token.c_str());
    if (token.empty() && letter != 's')
        token.assign(1, '0');
    switch (letter) {
    case 'u':
        *static_cast<u32*>(dest) = var ? var->dword : static_cast<u32>(std::strtoul(token.c_str(), nullptr, 0));
        break;
    case 'b':
        *static_cast<bool*>(dest) = (var ? var->dword : std::strtoul(token.c_str(), nullptr, 0)) != 0;
        break;
    case 's':
        *static_cast<std::string*>(dest) = var && !var->text.empty() ? var->text : token;
        break;
    case 'f':
    case 'c':
        *static_cast<float*>(dest) = std::strtof(token.c_str(), nullptr);
        break;
    default:
        break;
    }
}

// Reads four consecutive 32-bit values, v as floats and a as u32, from four tokens.
void read_quad(const text_tree& config, char letter, const std::string* tokens, void* dest)
{
    const char each = letter == 'v' ? 'f' : 'u';
    for (u32 i = 0; i < 4; ++i)
        read_value(config, each, tokens[i], static_cast<u32*>(dest) + i);
}

bool is_quad(char letter)
{
    return letter == 'v' || letter == 'a';
}

} // namespace

u32 text_tree::parse_value(const char* text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const u32 pos = parse_values(text, format, args);
    va_end(args);
    return pos;
}

u32 text_tree::parse_value_str(const std::string& text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const u32 pos = parse_values(text.c_str(), format, args);
    va_end(args);
    return pos;
}

u32 text_tree::parse_value_cursor(const char** text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const u32 pos = parse_values(text ? *text : nullptr, format, args);
    va_end(args);
    return pos;
}

u32 text_tree::parse_values(const char* text, const char* format, va_list args)
{
    if (!text || !*text || !format || !*format)
        return 0;
    const char* p = format;
    void* const* dest_array = nullptr;
    if (*p == '#') {
        dest_array = va_arg(args, void* const*);
        ++p;
    }
    u32 taken = 0;
    const bool from_array = *format == '#';
    auto next_dest = [&]() -> void* {
        if (!from_array)
            return va_arg(args, void*);
        return dest_array ? dest_array[taken++] : nullptr;
    };

    const u32 length = static_cast<u32>(std::strlen(text));
    u32 pos = 0;
    u32 count = 0;
    while (const char letter = next_format_letter(&p, &count)) {
        for (u32 k = 0; k < (count ? count : 1); ++k) {
            void* dest = next_dest();
            std::string token;
            if (!base::next_list_token(&token, &pos, length, text))
                return pos;
            if (!dest || token.empty())
                continue;
            if (is_quad(letter)) {
                std::string quad[4] = {token};
                for (u32 i = 1; i < 4; ++i)
                    base::next_list_token(&quad[i], &pos, length, text);
                read_quad(*this, letter, quad, dest);
            } else {
                read_value(*this, letter, token, dest);
            }
        }
    }
    return pos;
}

void text_tree::read_params(u32 node, u32 count, const s_param_desc* table, void* const* dests)
{
    const s_node* n = node_at(node);
    if (!n)
        return;
    for (u32 i = 0; i < count; ++i) {
        if (!dests[i])
            continue;
        const char* key = table[i].key ? table[i].key : "";
        for (u32 offset : n->statements) {
            const char* statement = text_store_.c_str() + offset;
            const char* equals = std::strchr(statement, '=');
            if (!equals)
                continue;
            std::string name(statement, equals);
            base::trim(&name);
            if (name != key)
                continue;
            std::string value(equals + 1);
            base::trim(&value);
            const char letter = table[i].format ? table[i].format[0] : 0;
            if (is_quad(letter)) {
                std::string quad[4];
                for (u32 t = 0; t < 4; ++t)
                    base::nth_list_token(value.c_str(), &quad[t], t);
                read_quad(*this, letter, quad, dests[i]);
            } else {
                read_value(*this, letter, value, dests[i]);
            }
            break;
        }
    }
}

} // namespace config
