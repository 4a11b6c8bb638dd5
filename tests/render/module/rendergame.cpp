// The game module of the end-to-end test: the window and the environment that the renderer needs,
// a drawer that hands every frame's "render" to the test, and the entry object whose main loop
// is the test's.
#include <windows.h>

#include "api/outside/env.h"
#include "api/outside/window.h"
#include "core/factory.h"
#include "core/objman.h"
#include "tests/render/module/game_hooks.h"

namespace {

// The size of the drawing area alone. The window itself is larger by its frame, which outer_rect
// adds.
constexpr u32 client_width = 320;
constexpr u32 client_height = 240;

RECT outer_rect(u32 width, u32 height)
{
    // AdjustWindowRect grows the rectangle outwards, so left and top turn negative and callers
    // must take differences: with borders of 8 pixels, a width of 320 becomes -8 to 328, a window
    // 336 wide.
    RECT rc{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    AdjustWindowRect(&rc, WS_OVERLAPPEDWINDOW, FALSE);
    return rc;
}

class game_window final : public i_window {
public:
    explicit game_window(base::h_mes_objdesc* desc) : i_window(desc->manager, "i_window", desc->object_name)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA; // validates WM_PAINT: the renderer paints through its device
        // This is the handle of the running executable, not of this DLL. As the window procedure
        // is the system's own, the registered class holds no pointer into this module.
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "rendergame_window";
        // For a second window in the same process this call fails because the class exists, and
        // CreateWindowExA then uses the class already registered.
        RegisterClassA(&wc);
        const RECT rc = outer_rect(client_width, client_height);
        hwnd_ = CreateWindowExA(0, wc.lpszClassName, "render game", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                rc.right - rc.left, rc.bottom - rc.top, nullptr, nullptr, wc.hInstance, nullptr);
    }
    // Windows lets only the thread that created a window destroy it, so this object has to be
    // destroyed on the thread that made it.
    ~game_window() override { DestroyWindow(hwnd_); }

    HWND get_hwnd() override { return hwnd_; }
    // size: the new client width and height.
    void resize(const u32* size, u32) override
    {
        const RECT rc = outer_rect(size[0], size[1]);
        // SWP_NOMOVE makes the two zeros for the position meaningless: the window grows or shrinks
        // from where it stands.
        SetWindowPos(hwnd_, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER | SWP_NOMOVE);
    }

private:
    HWND hwnd_ = nullptr;
};

// The settings are the sections of the program record itself.
class game_env final : public i_env {
public:
    explicit game_env(base::h_mes_objdesc* desc)
        : i_env(desc->manager, "i_env", desc->object_name), settings_(desc->config)
    {
    }
    h_ac_reader* get_settings() override { return settings_; }
    const char* get_texture_variant() override { return ""; }

private:
    // Borrowed from the creation message and never freed here, so the reader has to outlive this
    // object.
    h_ac_reader* settings_;
};

class drawer final : public game::i_drawer {
public:
    explicit drawer(base::h_mes_objdesc* desc) : i_drawer(desc->manager, "i_drawer", desc->object_name)
    {
        // Static, so the table outlives the constructor. The count passed below must match its
        // number of entries.
        static constexpr base::s_msg_entry messages[] = {{"render", &base::on<&drawer::on_render>}};
        set_message_table(messages, 1);
    }
    void set_draw(draw_fn draw, void* context) override
    {
        draw_ = draw;
        context_ = context;
    }

private:
    void on_render(base::h_message*)
    {
        if (draw_)
            draw_(context_);
    }

    draw_fn draw_ = nullptr;
    void* context_ = nullptr;
};

// Kept outside the entry object so that set_main_loop works before one exists. The pair is read
// when "run" arrives; "run" does nothing while the loop is null, and otherwise lasts until the
// loop returns.
game::main_loop_fn main_loop = nullptr;
void* main_loop_context = nullptr;

class app final : public base::i_object {
public:
    explicit app(base::h_mes_objdesc* desc) : i_object(desc->manager, "i_app", desc->object_name)
    {
        static constexpr base::s_msg_entry messages[] = {{"run", &base::on<&app::on_run>}};
        set_message_table(messages, 1);
    }

private:
    void on_run(base::h_message*)
    {
        if (main_loop)
            main_loop(manager_, main_loop_context);
    }
};

// The array exists for its initialisers: they run while the DLL loads and register the classes
// before anyone can ask for them.
const bool registered[] = {
    base::register_class<game_window>("i_window"),
    base::register_class<game_env>("i_env"),
    base::register_class<drawer>("i_drawer"),
    base::register_class<app>("i_app"),
};

} // namespace

extern "C" void __stdcall set_main_loop(game::main_loop_fn loop, void* context)
{
    main_loop = loop;
    main_loop_context = context;
}
