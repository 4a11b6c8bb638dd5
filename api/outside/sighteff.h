#pragma once
// i_sighteff: the sight overlay effect, linked as "i_sighteff":"sighteff".
#include "core/object.h"

class i_sighteff : public base::i_object {
public:
    using base::i_object::i_object;
    // Draws the sight overlay in the camera pass.
    virtual void render() = 0;
};
