#pragma once
// i_defrender: the game's render parameters, linked as "i_defrender":"defrender".
#include "core/object.h"

class i_defrender : public base::i_object {
public:
    using base::i_object::i_object;

    virtual void set_bool_param(const char* name, u8 value) = 0;
    virtual bool is_pass_enabled() = 0; // the cockpit pass
};
