#pragma once
// A small font map and a reader that loads it and lays text out with it, for the damaged-image
// sweep.
#include <string>

#include "core/types.h"

namespace test {

// 128 glyphs with a character map of 128 codes.
std::string fontmap_fixture();
// Reads the tables and the texture name, then measures and lays out every byte code.
void read_all_fontmap(const void* data, u32 size);

} // namespace test
