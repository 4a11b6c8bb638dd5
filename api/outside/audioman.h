#pragma once
// i_audioman: the game's sounds, linked as "i_audioman":"audioman".
#include "core/object.h"

class i_audioman : public base::i_object {
public:
    using base::i_object::i_object;

    // A sound of the samples whose names match pattern (a trailing "*" matches any ending) in the
    // sample group; -1 when nothing matches.
    virtual i32 create_sound(const char* pattern, const char* group, u32 flags) = 0;
};
