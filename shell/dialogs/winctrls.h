#pragma once
// Control objects of the dialog framework: each registers with its dialog when built and is
// attached to the template's control of its id when the dialog window starts.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/sorted_pairs.h"
#include "shell/dialogs/dialog.h"

namespace dialogs {

class h_winctrl {
public:
    h_winctrl(u32 id, h_dialog* dialog);
    h_winctrl(const h_winctrl&) = delete;
    h_winctrl& operator=(const h_winctrl&) = delete;

    virtual ~h_winctrl() = default;
    virtual void enable(bool on) { EnableWindow(window_, on); }
    virtual void attach();
    virtual void on_message(u32, WPARAM, LPARAM) {}
    virtual u32 spare_4() { return 0; }
    virtual const char* tooltip_text() { return ""; }
    virtual u32 tooltip_count() { return 1; }
    // True when tooltip i covers its window's area inside the dialog window.
    virtual bool tooltip_in_dialog(u32) { return false; }
    virtual HWND tooltip_window(u32) { return window_; }

    u32 id() const { return id_; }
    HWND window() const { return window_; }
    h_dialog* dialog() const { return dialog_; }

protected:
    u32 id_;
    HWND window_ = nullptr;
    h_dialog* dialog_;
};

} // namespace dialogs

namespace winctrls {

// A control whose caption is a localised text; its last text variant is its tooltip.
class h_static : public dialogs::h_winctrl {
public:
    h_static(u32 id, dialogs::h_dialog* dialog, const char* text_key, u32 variant);
    void attach() override;
    const char* tooltip_text() override;

protected:
    const char* text_key_; // null or empty: none
    u32 variant_;
};

class h_button : public h_static {
public:
    using callback_fn = u32 (*)(dialogs::h_dialog* dialog, u32 argument);

    h_button(u32 id, dialogs::h_dialog* dialog, const char* text_key, u32 variant, callback_fn callback, u32 bitmap);
    void attach() override;
    virtual u32 notify(u32 argument);

protected:
    callback_fn callback_;
    u32 bitmap_; // 0: none
};

struct s_tree_item {
    std::string text;
    u32 value;
};

struct s_tree_group {
    std::string name;
    std::vector<s_tree_item> items;
};

// A tree of groups and their items; items carry values, groups none.
class h_tree : public h_button {
public:
    using h_button::h_button;

    void on_message(u32 message, WPARAM wparam, LPARAM lparam) override;

    void fill(const std::vector<s_tree_group>* groups);
    // The selected item's value; -1 for nothing or a group.
    int selected_value();
    void select_value(u32 value);
    // A selected group passes the selection to its first item.
    void select_first_child();

private:
    using item_key = std::uintptr_t;
    base::h_array<base::s_sorted_pair<u32, item_key>> item_of_value_;
    base::h_array<base::s_sorted_pair<item_key, u32>> value_of_item_;
};

} // namespace winctrls
