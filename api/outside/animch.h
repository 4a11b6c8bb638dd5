#pragma once
// i_animch: the game's animation channels, linked as "i_animch":"animch".
#include "core/object.h"

class i_animch : public base::i_object {
public:
    using base::i_object::i_object;

    // The channel of that name, -1 when there is none.
    virtual i32 find_channel(const char* name) = 0;
};
