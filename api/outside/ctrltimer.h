#pragma once
// i_ctrltimer: the game's control timer, linked as "i_ctrltimer":"ctrltimer".
#include "core/object.h"

class i_ctrltimer : public base::i_object {
public:
    using base::i_object::i_object;

    // How many times faster than real time the game runs (1 normally).
    virtual float get_rate() = 0;
};
