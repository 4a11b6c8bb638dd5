#pragma once
// i_pipeline: the game's render pipeline, linked as "i_pipeline":"pipeline". When present it
// receives the frame's "render" through handle_message and "renres" through broadcast, and passes
// them on to the objects that draw.
#include "core/message.h"
#include "core/object.h"

class i_pipeline : public base::i_object {
public:
    using base::i_object::i_object;

    // Hands msg to every object of the pipeline that handles name; flags 0. The result carries no
    // meaning for the caller.
    virtual int broadcast(const char* name, base::h_message* msg, u32 flags) = 0;
};
