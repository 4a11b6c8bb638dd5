#pragma once
// fixed_string: a string of fixed capacity with its length stored after the characters, used as a
// map key and inside records. Longer texts are cut silently.
#include <cstring>

#include "core/types.h"

namespace base {

template <u32 Chars> struct basic_fixed_string {
    static constexpr u32 longest = Chars - 1;

    char text[Chars];
    u16 length;

    basic_fixed_string() { clear(); }
    basic_fixed_string(const char* s) { assign(s); } // NOLINT: converts like a string literal
    basic_fixed_string(const basic_fixed_string&) = default;
    basic_fixed_string& operator=(const basic_fixed_string&) = default;
    basic_fixed_string& operator=(const char* s)
    {
        assign(s);
        return *this;
    }

    void clear()
    {
        std::memset(text, 0, sizeof text);
        length = 0;
    }

    // The bytes after the text are zero, so a record that holds one has no stale bytes.
    void assign(const char* s)
    {
        const std::size_t n = s ? strnlen(s, longest) : 0;
        char copy[Chars];
        if (n)
            std::memcpy(copy, s, n); // s may point into this string
        std::memset(text, 0, sizeof text);
        if (n)
            std::memcpy(text, copy, n);
        length = static_cast<u16>(n);
    }

    void append(const char* s)
    {
        if (!s)
            return;
        while (length < longest && *s)
            text[length++] = *s++;
        text[length] = 0;
    }

    const char* c_str() const { return text; }
    u32 size() const { return length; }

    static bool equals(const basic_fixed_string& a, const basic_fixed_string& b)
    {
        return a.length == b.length && std::memcmp(a.text, b.text, a.length) == 0;
    }
    friend bool operator==(const basic_fixed_string& a, const basic_fixed_string& b) { return equals(a, b); }
    friend bool operator<(const basic_fixed_string& a, const basic_fixed_string& b)
    {
        return std::strcmp(a.text, b.text) < 0; // strcmp compares as unsigned characters
    }
};

using fixed_string = basic_fixed_string<62>;
using fixed_string_large = basic_fixed_string<1022>;
static_assert(sizeof(fixed_string) == 64);
static_assert(sizeof(fixed_string_large) == 1024);

} // namespace base

using base::fixed_string;
using base::fixed_string_large;
