#pragma once
// Meshes from a readable description, one statement a line, '#' starting a comment:
//   node NAME PARENT X Y Z                 a node at (X, Y, Z) in its parent's frame; PARENT - for a root
//   material TEXTURE ARGB                  the texture and colour of the node's triangles
//   box SX SY SZ CX CY CZ [TILE]           a box of that size centred at C; TILE units per texture repeat
//   cylinder AXIS R LENGTH CX CY CZ SIDES  a closed cylinder along x, y or z centred at C
//   plane SX SZ TILE                       a quad facing up, centred at the node
// Geometry record k holds the triangles of node k in the node's frame: "GXT1" vertices (float3
// position, float3 normal, float2 texture coordinate), 16-bit indices. Nodes are stored so that
// every node's children are consecutive, as the mesh format wants.
#include <string>

#include "pack/mesh.h"

namespace sample_pack {

bool compile_mesh(const std::string& text, pack::mesh_source* out, std::string* error);

} // namespace sample_pack
