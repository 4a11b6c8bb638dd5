#pragma once
// i_select: selection marks, linked as "i_select":"select".
#include "core/object.h"

class i_select : public base::i_object {
public:
    using base::i_object::i_object;
};
