#pragma once
// i_weatherman: weather: visibility and the optics factor, linked as "i_weatherman":"weatherman".
#include "core/object.h"

class i_weatherman : public base::i_object {
public:
    using base::i_object::i_object;
    // How far one sees, in world units.
    virtual float get_visibility() = 0;
    // How much the optics gather the light; -1 when the player looks through none.
    virtual void set_optics_factor(float factor) = 0;
};
