#pragma once
// i_env: the environment object of the game, linked as "i_env":"env": the user's video, texture
// and language settings. Callers look up the section named by their own identity in the settings
// reader and read their parameter table from it; a missing section or key keeps their defaults.
#include "api/shell/ac_reader.h"
#include "core/object.h"

class i_env : public base::i_object {
public:
    using base::i_object::i_object;

    // Never null; valid while the caller reads from it.
    virtual h_ac_reader* get_settings() = 0;
    // The texture variant passed on to the texture manager; possibly empty, never null.
    virtual const char* get_texture_variant() = 0;
};
