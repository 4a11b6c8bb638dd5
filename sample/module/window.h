#pragma once
// The sample's main window: a real Win32 window of a fixed client size that forwards every
// message to the engine's objects as "winmes" and keeps the keyboard and mouse state for the
// main loop.
#include <windows.h>

#include "api/outside/window.h"
#include "core/message.h"

namespace sample {

// What the main loop reads of the user's input since it last looked.
struct s_input {
    bool keys[256] = {};    // held now, by virtual-key code
    bool pressed[256] = {}; // went down since the last take
    int mouse_dx = 0;       // pixels moved with the left button held
    int mouse_dy = 0;
    bool closed = false;
};

class sample_window final : public i_window {
public:
    explicit sample_window(base::h_mes_objdesc* desc);
    ~sample_window() override;

    HWND get_hwnd() override { return hwnd_; }
    void resize(const u32* size, u32 flags) override;

    // Dispatches the waiting messages; false once the window was closed.
    bool pump();
    s_input& input() { return input_; }
    // Clears the presses and the mouse movement after a frame has used them.
    void end_frame();

private:
    static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
    LRESULT on_message(UINT msg, WPARAM wparam, LPARAM lparam);

    HWND hwnd_ = nullptr;
    s_input input_;
    POINT last_mouse_{};
    bool dragging_ = false;
};

} // namespace sample
