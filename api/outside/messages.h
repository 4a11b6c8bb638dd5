#pragma once
// The messages that the game's main loop and window send to the engine's objects.
#include <windows.h>

#include "core/message.h"

// "tick": once per frame.
class h_mes_tick : public base::h_message {
public:
    explicit h_mes_tick(float seconds_) : h_message("tick"), seconds(seconds_) {}
    float seconds; // elapsed since the previous tick
};

// "activate": the application gained or lost the focus.
class h_mes_activate : public base::h_message {
public:
    explicit h_mes_activate(bool active_) : h_message("activate"), active(active_) {}
    bool active;
};

// "winmes": a window message forwarded by the window object.
class h_mes_winmes : public base::h_message {
public:
    h_mes_winmes(HWND window_, u32 message_, WPARAM wparam_, LPARAM lparam_)
        : h_message("winmes"), window(window_), message(message_), wparam(wparam_), lparam(lparam_)
    {
    }
    HWND window;
    u32 message;
    WPARAM wparam;
    LPARAM lparam;
};
