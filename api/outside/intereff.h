#pragma once
// i_intereff: the game's interface effects, linked as "i_intereff":"intereff". Its panels occupy
// screen rectangles known by id; other objects place their drawing around them.
#include "core/object.h"

class i_intereff : public base::i_object {
public:
    using base::i_object::i_object;

    // rect = {left, top, right, bottom} in back-buffer pixels; false (rect untouched) when no panel
    // of that id is on screen.
    virtual bool get_rect(u32 id, i32 rect[4]) = 0;
};
