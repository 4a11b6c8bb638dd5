#pragma once
// The mesh image of the damaged-image sweep, and a reader that touches everything the mesh
// manager reads from an image that its view accepts.
#include <string>

#include "core/types.h"

namespace test {

std::string mesh_fixture();
void read_all_mesh(const void* data, u32 size);

} // namespace test
