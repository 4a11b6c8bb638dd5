#pragma once
// A small framework over Win32 dialogs: a dialog object built from a template of the resource
// modules hands window messages to handler functions kept in three tables (by message, by command
// control id, by notifying control id) and attaches its control objects when the window starts.
// Windows are created with the shell module's activation context (Common Controls 6).
#include <windows.h>

#include <map>

#include "core/types.h"

class i_objman;

namespace dialogs {

class h_dialog;
class h_winctrl;

// Message and command handlers get (wParam, lParam); notify handlers (NMHDR.code, the NMHDR).
using handler_fn = u32 (*)(h_dialog* dialog, HWND window, u32 a, LPARAM b);

namespace handler_kind {
inline constexpr u32 message = 0;
inline constexpr u32 command = 1;
inline constexpr u32 notify = 2;
} // namespace handler_kind

struct s_dlg_handler {
    u32 key;
    u32 kind; // handler_kind
    handler_fn handler;
};

// The procedure of every dialog window: finds the dialog object of the window in the registry.
INT_PTR CALLBACK dialog_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

class h_dialog {
public:
    explicit h_dialog(i_objman* manager);
    h_dialog(const h_dialog&) = delete;
    h_dialog& operator=(const h_dialog&) = delete;

    virtual u32 proc(HWND window, u32 message, WPARAM wparam, LPARAM lparam);
    // Sends WM_DESTROY to the windows that are still up; the controls belong to the concrete dialog.
    virtual ~h_dialog();
    virtual void add_control(h_winctrl* control);
    // A modeless dialog from template id of the resource modules; WM_INITDIALOG arrives inside.
    virtual bool create(u32 id, HWND owner);
    virtual void set_menu(u32 menu_id);
    virtual HWND get_hwnd() { return window_; }

    // Later entries of the same key and kind replace earlier ones.
    void install_handlers(const s_dlg_handler* table, u32 count);

    i_objman* manager() const { return manager_; }
    HWND owner() const { return owner_; }
    HWND tooltip_window() const { return tooltip_; }
    void set_accelerators(HACCEL accelerators) { accelerators_ = accelerators; }
    void set_tooltips(bool on) { no_tooltips_ = !on; }

protected:
    void create_tooltip_window();
    void register_tooltips(h_winctrl* control);

    std::map<u32, h_winctrl*> controls_;
    i_objman* manager_;
    HACCEL accelerators_ = nullptr;
    HWND window_ = nullptr;
    HWND owner_ = nullptr;
    HWND tooltip_ = nullptr;
    std::map<u32, handler_fn> message_handlers_;
    std::map<u32, handler_fn> command_handlers_;
    std::map<u32, handler_fn> notify_handlers_;
    bool no_tooltips_ = true;
};

// A dialog with its own message loop, which calls on_idle whenever the queue is empty.
class h_dialog_modal : public h_dialog {
public:
    using h_dialog::h_dialog;

    u32 proc(HWND window, u32 message, WPARAM wparam, LPARAM lparam) override;
    // The result of the messages that the modal procedure does not settle itself.
    virtual u32 default_proc(HWND window, u32 message, WPARAM wparam, LPARAM lparam) = 0;
    virtual void on_idle() = 0;

    // Centres the dialog on its owner (or the screen) and pumps messages until WM_QUIT.
    bool run(u32 menu_id);
};

// Where a dialog of size w x h goes in ref: the middle, divisions rounding toward zero.
POINT centred_position(const RECT& ref, int w, int h);

} // namespace dialogs
