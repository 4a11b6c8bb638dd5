#pragma once
// A small mip-chain image and a reader that touches everything the view hands out, for the
// damaged-image sweep.
#include <string>

#include "core/types.h"

namespace test {

// Three RGB8 levels, 4 x 4 down to 1 x 1, stored full size first.
std::string atf_image_fixture();
// Reads every level's bytes as far as an upload would.
void read_all_atf_image(const void* data, u32 size);

} // namespace test
