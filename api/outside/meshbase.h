#pragma once
// i_meshbase: the game's mesh library, linked as "i_meshbase":"meshbase".
#include "core/object.h"

class i_meshbase : public base::i_object {
public:
    using base::i_object::i_object;

    // The mesh id of a mesh loaded by name with a shader, -1 when it cannot be loaded.
    virtual i32 load_mesh(const char* name, u32 flags, const char* shader) = 0;
    // The mesh's instance in the mesh manager, -1 for an unknown id.
    virtual i32 get_mesh(i32 mesh_id) = 0;
};
