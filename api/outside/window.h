#pragma once
// i_window: the game's main window, linked as "i_window":"window".
#include <windows.h>

#include "core/object.h"

class i_window : public base::i_object {
public:
    using base::i_object::i_object;

    virtual HWND get_hwnd() = 0;
    // size = client width, height in pixels; flags 0.
    virtual void resize(const u32* size, u32 flags) = 0;
};
