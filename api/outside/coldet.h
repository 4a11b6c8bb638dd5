#pragma once
// i_coldet: collision detection, linked as "i_coldet":"coldet".
#include "core/object.h"

class i_coldet : public base::i_object {
public:
    using base::i_object::i_object;
};
