#pragma once
// The line reader of the sample's readable sources: one statement a line, its first word naming
// it, '#' starting a comment.
#include <sstream>
#include <string>

#include "core/types.h"

namespace sample_pack {

// Calls each(first_word, rest_of_line_stream, why) for every statement of text. When each returns
// false the walk stops and error becomes "line N: " and why.
template <class Each> bool for_each_statement(const std::string& text, std::string* error, Each&& each)
{
    std::istringstream in(text);
    std::string line;
    for (u32 number = 1; std::getline(in, line); ++number) {
        const std::size_t hash = line.find('#');
        std::istringstream words(hash == std::string::npos ? line : line.substr(0, hash));
        std::string what, why;
        if (!(words >> what))
            continue;
        if (!each(what, words, &why)) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

} // namespace sample_pack
