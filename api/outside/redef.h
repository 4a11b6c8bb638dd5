#pragma once
// i_redef: the game's named control sets, linked as "i_redef":"redef". Sets are switched on and
// off by lists of names; null and empty names are skipped.
#include "core/object.h"

class i_redef : public base::i_object {
public:
    using base::i_object::i_object;

    virtual void add(const char* const* names, u32 count) = 0;
    virtual void remove(const char* const* names, u32 count) = 0;
};
