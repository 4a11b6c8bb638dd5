#include "sample/module/window.h"

#include <algorithm>

#include "api/outside/messages.h"
#include "core/objman.h"

namespace sample {

namespace {

constexpr const char* window_class = "sample_window";
constexpr u32 default_width = 1024;
constexpr u32 default_height = 576;

RECT outer_rect(u32 width, u32 height)
{
    RECT rc{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    AdjustWindowRect(&rc, WS_OVERLAPPEDWINDOW, FALSE);
    return rc;
}

// The module that holds the window procedure, to which the window class belongs.
HINSTANCE own_module()
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<const char*>(&outer_rect), &module);
    return module;
}

} // namespace

sample_window::sample_window(base::h_mes_objdesc* desc) : i_window(desc->manager, "i_window", desc->object_name)
{
    // The class is registered with the window and unregistered with it: a class left behind would
    // send a later start-up's window to the procedure of a module that has been freed.
    WNDCLASSA wc{};
    wc.lpfnWndProc = &sample_window::window_proc;
    wc.hInstance = own_module();
    wc.lpszClassName = window_class;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&wc);
    const RECT rc = outer_rect(default_width, default_height);
    hwnd_ = CreateWindowExA(0, window_class, "Engine sample", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                            rc.right - rc.left, rc.bottom - rc.top, nullptr, nullptr, wc.hInstance, this);
}

sample_window::~sample_window()
{
    if (hwnd_) {
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    UnregisterClassA(window_class, own_module());
}

void sample_window::resize(const u32* size, u32)
{
    const RECT rc = outer_rect(size[0], size[1]);
    SetWindowPos(hwnd_, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER | SWP_NOMOVE);
}

bool sample_window::pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            input_.closed = true;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return !input_.closed;
}

void sample_window::end_frame()
{
    std::fill(std::begin(input_.pressed), std::end(input_.pressed), false);
    input_.mouse_dx = input_.mouse_dy = 0;
}

LRESULT CALLBACK sample_window::window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<sample_window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self || !self->hwnd_)
        return DefWindowProcA(hwnd, msg, wparam, lparam);
    return self->on_message(msg, wparam, lparam);
}

LRESULT sample_window::on_message(UINT msg, WPARAM wparam, LPARAM lparam)
{
    h_mes_winmes forwarded(hwnd_, msg, wparam, lparam);
    manager_->broadcast(&forwarded, nullptr);
    switch (msg) {
    case WM_PAINT: {
        // The renderer paints through its device; validate so that Windows stops asking.
        PAINTSTRUCT ps;
        BeginPaint(hwnd_, &ps);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_KEYDOWN:
        if (wparam < 256) {
            input_.pressed[wparam] = !input_.keys[wparam] || input_.pressed[wparam];
            input_.keys[wparam] = true;
        }
        return 0;
    case WM_KEYUP:
        if (wparam < 256)
            input_.keys[wparam] = false;
        return 0;
    case WM_LBUTTONDOWN:
        dragging_ = true;
        last_mouse_ = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        SetCapture(hwnd_);
        return 0;
    case WM_LBUTTONUP:
        dragging_ = false;
        ReleaseCapture();
        return 0;
    case WM_MOUSEMOVE:
        if (dragging_) {
            const POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
            input_.mouse_dx += p.x - last_mouse_.x;
            input_.mouse_dy += p.y - last_mouse_.y;
            last_mouse_ = p;
        }
        return 0;
    case WM_CLOSE:
        input_.closed = true;
        return 0;
    default:
        return DefWindowProcA(hwnd_, msg, wparam, lparam);
    }
}

} // namespace sample
