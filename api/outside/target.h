#pragma once
// i_target: visible targets and target assignment, linked as "i_target":"target".
#include "core/object.h"

class i_target : public base::i_object {
public:
    using base::i_object::i_object;
};
