#pragma once
// i_defglobal: the game's global lighting, linked as "i_defglobal":"defglobal".
#include "core/object.h"

class i_defglobal : public base::i_object {
public:
    using base::i_object::i_object;

    // Registers a light of the lights object as the global interior light.
    virtual void set_light(i32 light, u32 on) = 0;
    // The id of a global light of the lights object (0 = the ambient light).
    virtual i32 get_ambient(u32 index) = 0;
};
