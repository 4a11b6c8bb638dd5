#pragma once
// i_mapeff: the map display, linked as "i_mapeff":"mapeff".
#include "core/object.h"

class i_mapeff : public base::i_object {
public:
    using base::i_object::i_object;
    virtual bool is_shown() = 0;
    virtual bool is_active() = 0;
};
