#pragma once
// i_formation: formations and their move orders, linked as "i_formation":"formation".
#include "core/object.h"

class i_formation : public base::i_object {
public:
    using base::i_object::i_object;
};
