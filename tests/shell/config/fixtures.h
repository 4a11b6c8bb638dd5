#pragma once
// Well-formed configuration images for the tests, and readers that touch everything an image
// offers: the damaged-image sweep runs these over every image it derives from the fixtures.
#include <string>

#include "core/types.h"

namespace test {

// A compiled configuration with a parameter section of every letter, typed tables, nested
// children and a namesake, with or without hash tables.
std::string cfgpack_fixture(bool hashes);
// Walks every node reachable from the root of size bytes at data through every reader operation.
void read_all_cfgpack(const void* data, u32 size);

// The little-endian word at byte at of an image, and its replacement.
u32 word_at(const std::string& image, std::size_t at);
void put_word(std::string* image, std::size_t at, u32 w);

// A text configuration using blocks, comments, escapes, defines, conditionals and variables.
std::string config_text_fixture();
// Loads size bytes at data as a text configuration and reads every node, statement and value.
void read_all_config_text(const void* data, u32 size);

} // namespace test
