#pragma once
// Text helpers for configuration values, command lines and paths. Text is 8-bit Windows-1251.
#include <string>

#include "core/types.h"

namespace base {

inline constexpr const char* blanks = " \t";

// Yields the next token of s (len 0 means strlen(s)) from *pos up to the first character of sep or
// the end, trimmed of the characters of trim_set. False, with out untouched, when *pos is at or
// past the end; otherwise *pos moves one past the separator (or to the end).
bool next_token(std::string* out, u32* pos, u32 len, const char* s, const char* sep, const char* trim_set);
bool next_path_token(std::string* out, u32* pos, u32 len, const char* s); // separator '\'
bool next_list_token(std::string* out, u32* pos, u32 len, const char* s); // separator ','

// Skips n comma-separated tokens and yields the next, trimmed; false with out cleared when the
// list has fewer.
bool nth_list_token(const char* s, std::string* out, u32 n, u32 len = 0);

void trim(std::string* s, const char* set = blanks);
void trim_right(std::string* s, const char* set = blanks);

// Folds the Latin capitals 0x41-0x5A and the Cyrillic capitals 0xC0-0xDF of code page 1251.
void to_lower(std::string* s);
void to_lower(char* s);

// True when name begins with pattern, where '?' matches any character and '*' the rest. An empty,
// null or "*" pattern matches everything.
bool prefix_match(const char* name, const char* pattern);

// The parts of the standard path splitting; null outputs are skipped.
void split_path(const char* path, std::string* drive, std::string* folder, std::string* name, std::string* ext);
// folder = drive + folder, file = name + extension.
void split_folder_file(const char* path, std::string* folder, std::string* file);
// The file-name part of path, without folder and extension.
std::string file_stem(const char* path);

// out = the formatted text, whatever its length.
void print_to(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace base
