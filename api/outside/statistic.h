#pragma once
// i_statistic: unit statistics, linked as "i_statistic":"statistic".
#include "core/object.h"

class i_statistic : public base::i_object {
public:
    using base::i_object::i_object;
};
