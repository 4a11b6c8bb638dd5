#pragma once
// i_scenecplx: the game's scene, linked as "i_scenecplx":"scenecplx". The cockpit adds its meshes
// to it and shows or hides them as the player enters and leaves a vehicle.
#include "core/object.h"

class i_scenecplx : public base::i_object {
public:
    using base::i_object::i_object;

    // Adds a mesh instance of the mesh manager to the scene; the scene handle, -1 on failure.
    virtual i32 add_object(i32 instance, u32 a, u32 b, float scale, u32 c, u32 d) = 0;
    virtual void set_visible(i32 handle, u32 visible) = 0; // shown in any non-zero value
    virtual void set_mode(i32 handle, u32 mode) = 0;
};
