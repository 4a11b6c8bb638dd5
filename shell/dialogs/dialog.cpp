/*
 * Ties Win32 dialog windows to h_dialog objects and passes their messages on to handlers and
 * controls. create hands the object to Windows as the creation parameter, dialog_proc records it
 * under its window at WM_INITDIALOG, and messages then go through the virtual proc until
 * WM_DESTROY removes the entry. Controls and handlers have to be in place before create, because
 * WM_INITDIALOG arrives during that call. A modal dialog is created first and then run, whose loop
 * ends when proc accepts a WM_CLOSE and posts the quit message.
 */
#include "shell/dialogs/dialog.h"

#include <commctrl.h>

#include "api/shell/resman.h"
#include "core/objman.h"
#include "core/sync.h"
#include "shell/dialogs/winctrls.h"
#include "shell/system/activation.h"

namespace dialogs {

namespace {

// Window -> dialog object, for every dialog of the process. The lock is held for look-ups and
// changes only, never while a dialog's procedure runs, so a handler may open or close dialogs.
struct s_registry {
    core::s_sync lock;
    std::map<HWND, h_dialog*> dialogs;
};

s_registry registry; // built when the shell module loads, gone when it unloads

// Null without a manager or resource manager; the Win32 calls then look in the executable itself.
HMODULE resource_module(i_objman* manager, u32 id, const char* type)
{
    h_resman* resman = manager ? manager->get_resman() : nullptr;
    return resman ? resman->find_module(id, type, 0) : nullptr;
}

} // namespace

INT_PTR CALLBACK dialog_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    registry.lock.lock();
    if (message == WM_INITDIALOG)
        registry.dialogs[window] = reinterpret_cast<h_dialog*>(lparam);
    INT_PTR result = 0;
    // Messages that come before WM_INITDIALOG, such as WM_SETFONT, find no entry and return 0,
    // which leaves them to the system's default handling.
    auto it = registry.dialogs.find(window);
    if (it != registry.dialogs.end()) {
        // The pointer is copied out under the lock; the iterator is not used again, since a
        // handler may change the map while it runs.
        h_dialog* dialog = it->second;
        registry.lock.unlock();
        result = dialog->proc(window, message, wparam, lparam);
        registry.lock.lock();
    }
    // Erased after proc has run, so the object still sees its own WM_DESTROY, and by key, since a
    // nested call may already have removed the entry.
    if (message == WM_DESTROY)
        registry.dialogs.erase(window);
    registry.lock.unlock();
    return result;
}

h_dialog::h_dialog(i_objman* manager) : manager_(manager) {}

h_dialog::~h_dialog()
{
    if (tooltip_)
        SendMessageA(tooltip_, WM_DESTROY, 0, 0);
    // The message comes back through dialog_proc, which drops the registry entry. The derived part
    // is already gone, so h_dialog::proc runs here, not an override. The tables are cleared
    // afterwards because that call still searches them.
    if (window_)
        SendMessageA(window_, WM_DESTROY, 0, 0);
    message_handlers_.clear();
    command_handlers_.clear();
    notify_handlers_.clear();
    controls_.clear();
}

void h_dialog::add_control(h_winctrl* control)
{
    controls_[control->id()] = control;
}

void h_dialog::install_handlers(const s_dlg_handler* table, u32 count)
{
    for (u32 i = 0; i < count; ++i) {
        switch (table[i].kind) {
        case handler_kind::message:
            message_handlers_[table[i].key] = table[i].handler;
            break;
        case handler_kind::command:
            command_handlers_[table[i].key] = table[i].handler;
            break;
        case handler_kind::notify:
            notify_handlers_[table[i].key] = table[i].handler;
            break;
        default:
            break;
        }
    }
}

u32 h_dialog::proc(HWND window, u32 message, WPARAM wparam, LPARAM lparam)
{
    const bool settled =
        message == WM_INITDIALOG || message == WM_DESTROY || message == WM_NOTIFY || message == WM_COMMAND;
    // The result when no message handler is installed: 1 for these four messages, 0 for others.
    // What command and notify handlers return is ignored.
    const u32 default_result = settled ? 1 : 0;
    switch (message) {
    case WM_INITDIALOG:
        // The window and its tooltip window must exist before the loop, as register_tooltips uses
        // both.
        window_ = window;
        create_tooltip_window();
        for (auto& [id, control] : controls_) {
            control->attach();
            if (tooltip_ && !no_tooltips_)
                register_tooltips(control);
        }
        break;
    case WM_DESTROY:
        window_ = nullptr;
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        auto handler = notify_handlers_.find(static_cast<u32>(header->idFrom));
        if (handler != notify_handlers_.end())
            handler->second(this, window, header->code, lparam);
        auto control = controls_.find(LOWORD(wparam));
        if (control != controls_.end())
            control->second->on_message(WM_NOTIFY, wparam, lparam);
        break;
    }
    case WM_COMMAND: {
        // The low word is the control id, the high word the notification code. For 0x000103E9 the
        // handler of id 1001 is called and gets the whole value, code 1 included. The control
        // object hears of it after the handler.
        auto handler = command_handlers_.find(LOWORD(wparam));
        if (handler != command_handlers_.end())
            handler->second(this, window, static_cast<u32>(wparam), lparam);
        auto control = controls_.find(LOWORD(wparam));
        if (control != controls_.end())
            control->second->on_message(WM_COMMAND, wparam, lparam);
        break;
    }
    default:
        break;
    }
    // Runs last, for the four messages above too: a WM_INITDIALOG handler finds the controls
    // attached, and a WM_DESTROY handler finds window_ already null. Its result replaces the
    // default.
    auto handler = message_handlers_.find(message);
    if (handler != message_handlers_.end())
        return handler->second(this, window, static_cast<u32>(wparam), lparam);
    return default_result;
}

void h_dialog::create_tooltip_window()
{
    shell::activation_scope scope;
    tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    if (!tooltip_)
        return;
    SetWindowPos(tooltip_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Setting a maximum width also makes the tooltip break long text into several lines.
    SendMessageA(tooltip_, TTM_SETMAXTIPWIDTH, 0, 256);
}

void h_dialog::register_tooltips(h_winctrl* control)
{
    const char* text = control->tooltip_text();
    if (!text || !*text)
        return;
    for (u32 i = 0; i < control->tooltip_count(); ++i) {
        HWND w = control->tooltip_window(i);
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_SUBCLASS;
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.hinst = GetModuleHandleA(nullptr);
        tool.lpszText = const_cast<char*>(text);
        tool.lParam = reinterpret_cast<LPARAM>(control);
        GetClientRect(w, &tool.rect);
        // Either the tool is an area of the dialog, or it is the control's own window. In the
        // first case the two corners are mapped to dialog coordinates: an 80 x 20 client area at
        // (10, 30) becomes (10, 30, 90, 50).
        if (control->tooltip_in_dialog(i)) {
            MapWindowPoints(w, window_, reinterpret_cast<POINT*>(&tool.rect), 2);
            tool.hwnd = window_;
        } else {
            tool.hwnd = w;
        }
        SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

bool h_dialog::create(u32 id, HWND owner)
{
    if (tooltip_)
        SendMessageA(tooltip_, WM_DESTROY, 0, 0);
    if (window_)
        SendMessageA(window_, WM_DESTROY, 0, 0);
    // Set before the window is created, so WM_INITDIALOG handlers can already ask for owner().
    owner_ = owner;
    HMODULE module = resource_module(manager_, id, reinterpret_cast<const char*>(RT_DIALOG));
    HWND created;
    {
        shell::activation_scope scope;
        created = CreateDialogParamA(module, MAKEINTRESOURCEA(id), owner, &dialog_proc, reinterpret_cast<LPARAM>(this));
    }
    if (created)
        window_ = created;
    return created != nullptr;
}

void h_dialog::set_menu(u32 menu_id)
{
    HMODULE module = resource_module(manager_, menu_id, reinterpret_cast<const char*>(RT_MENU));
    HMENU menu = LoadMenuA(module, MAKEINTRESOURCEA(menu_id));
    // If the menu did not load, the null handle removes the window's present menu.
    SetMenu(window_, menu);
    DrawMenuBar(window_);
}

// A 400 x 300 dialog in a 1920 x 1080 area at the origin goes to (760, 390). One larger than ref
// sticks out on both sides: width 500 over 400 starts 50 to the left.
POINT centred_position(const RECT& ref, int w, int h)
{
    return POINT{ref.left + (ref.right - ref.left - w) / 2, ref.top + (ref.bottom - ref.top - h) / 2};
}

bool h_dialog_modal::run(u32 menu_id)
{
    if (menu_id)
        set_menu(menu_id);
    // Disabling the owner is what makes the dialog modal; proc enables it again on closing.
    if (owner_)
        EnableWindow(owner_, FALSE);
    RECT ref{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner_)
        GetWindowRect(owner_, &ref);
    RECT own{};
    GetWindowRect(window_, &own);
    const int w = own.right - own.left;
    const int h = own.bottom - own.top;
    const POINT at = centred_position(ref, w, h);
    MoveWindow(window_, at.x, at.y, w, h, TRUE);

    for (;;) {
        MSG msg;
        // Does not wait for a message, so on_idle is called over and over while the queue stays
        // empty.
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            on_idle();
            continue;
        }
        // A message taken as an accelerator is not dispatched as well. window_ is null once the
        // dialog has closed, which ends the translation.
        if (!(accelerators_ && window_ && TranslateAcceleratorA(window_, accelerators_, &msg))) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (msg.message == WM_QUIT)
            break;
    }
    return true;
}

u32 h_dialog_modal::proc(HWND window, u32 message, WPARAM wparam, LPARAM lparam)
{
    const u32 r = h_dialog::proc(window, message, wparam, lparam);
    // The default for WM_CLOSE is 0, so the dialog closes here only if an installed message
    // handler returns 1; otherwise default_proc decides.
    if (message == WM_CLOSE && r == 1) {
        if (owner_) {
            // The owner is enabled before the dialog goes, or Windows would pass activation to
            // some other window.
            EnableWindow(owner_, TRUE);
            SetActiveWindow(owner_);
        }
        // Sends WM_DESTROY through dialog_proc again, inside this call.
        DestroyWindow(window);
        PostQuitMessage(0);
        window_ = nullptr;
        return 1;
    }
    // These results mean something to Windows, a brush or an "erased" flag, so the handler's value
    // is returned as it is. For the remaining messages r is dropped and default_proc gives the
    // result.
    if (message == WM_CTLCOLORSTATIC || message == WM_ERASEBKGND)
        return r;
    return default_proc(window, message, wparam, lparam);
}

} // namespace dialogs
