#pragma once
// Format letters with repeat counts, the little language shared by table rows, parameter tables
// and text values: "$2u4f5s8" reads two strings, four u32, five floats and eight copies.
#include <cstdlib>

#include "core/types.h"

namespace config {

inline bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The letter at *p and the repeat count written after it in digits (decimal, 0x hexadecimal,
// leading 0 octal), or 1 when no digits follow; *p moves past both. c reads as f everywhere.
inline char next_format_letter(const char** p, u32* count)
{
    const char letter = **p;
    if (!letter) {
        *count = 0;
        return 0;
    }
    ++*p;
    *count = 1;
    if (is_digit(**p)) {
        char* end = nullptr;
        *count = static_cast<u32>(std::strtoul(*p, &end, 0));
        *p = end;
    }
    return letter == 'c' ? 'f' : letter;
}

inline bool is_skip_letter(char letter)
{
    return letter == '?' || letter == '*';
}

} // namespace config
