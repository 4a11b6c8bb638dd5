#pragma once
// i_deflocal: the game's local lighting settings, linked optionally as "i_deflocal":"deflocal".
#include "core/object.h"

class i_deflocal : public base::i_object {
public:
    using base::i_object::i_object;

    virtual bool lights_allowed() = 0; // interior light devices may exist
};
