#pragma once
// What the game module of the end-to-end test offers the test, which plays the rest of a game:
// the main loop of the entry object's "run" is the test's, and the drawer object calls the test
// inside every frame's "render".
#include <windows.h>

#include "core/object.h"

class i_objman;

namespace game {

// Called by the entry object's "run", with the object manager that made it.
using main_loop_fn = void (*)(i_objman* manager, void* context);
// Exported by rendergame.codelib under this name: the main loop of the next "run".
using set_main_loop_fn = void(__stdcall*)(main_loop_fn loop, void* context);
inline constexpr const char* set_main_loop_export = "set_main_loop";

// "i_drawer":"drawer".
class i_drawer : public base::i_object {
public:
    using base::i_object::i_object;
    using draw_fn = void (*)(void* context);
    // draw(context) runs in every "render" from now on; null stops it.
    virtual void set_draw(draw_fn draw, void* context) = 0;
};

} // namespace game
