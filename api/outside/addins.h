#pragma once
// i_addins: add-on parts of a vehicle, linked as "i_addins":"addins".
#include "core/object.h"

class i_addins : public base::i_object {
public:
    using base::i_object::i_object;

    // An add-in of that name placed by matrix (f32[16]); -1 when there is no such add-in.
    virtual i32 create_addin(const char* name, const float* matrix) = 0;
    virtual void set_mode(i32 addin, u32 mode, float value) = 0;
    virtual void set_matrix(i32 addin, const float* matrix) = 0;
    // Draws the add-in in a cockpit pass (0 "render_l", 1 "render_z"); the fourth column of
    // matrix carries its light colour (r, g, b, a).
    virtual void draw(i32 addin, const float* matrix, u32 flags, u32 pass) = 0;
};
