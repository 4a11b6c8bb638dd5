#pragma once
// The program-selection dialog: a tree of programs in groups (the recent ones first), a locale
// list, and a countdown in the title that starts the default program unless the user touches the
// dialog first. It edits the caller's program, locale and lists in place.
#include <string>
#include <vector>

#include "core/objman.h"
#include "shell/dialogs/winctrls.h"

namespace dialogs {

namespace regprog_ids {
inline constexpr u32 dialog = 407;
inline constexpr u32 icon = 411;
inline constexpr u32 tree = 0x503;
inline constexpr u32 start = 0x504;
inline constexpr u32 keep = 0x505;
inline constexpr u32 label = 0x506;
inline constexpr u32 stop = 0x507;
inline constexpr u32 add = 0x508;
inline constexpr u32 locale = 0x416;
} // namespace regprog_ids

class h_dlg_regprog final : public h_dialog_modal {
public:
    using string_list = i_objman::string_list;

    // texts: the but_locales setting (title, five captions, the recent group's name).
    h_dlg_regprog(i_objman* manager, string_list* programs, string_list* recent, string_list* locales,
                  const char* texts, std::string* program, std::string* locale, float auto_start);

    u32 default_proc(HWND, u32, WPARAM, LPARAM) override { return 0; }
    void on_idle() override;

    // Whether the user (or the countdown) chose to start.
    bool started() const { return started_; }
    const std::string& title() const { return title_; }

private:
    static u32 on_init(h_dialog* dialog, HWND window, u32, LPARAM);
    static u32 on_close(h_dialog*, HWND, u32, LPARAM) { return 1; }
    static u32 on_start(h_dialog* dialog, HWND window, u32 wparam, LPARAM);
    static u32 on_keep(h_dialog* dialog, HWND window, u32 wparam, LPARAM);
    static u32 on_stop(h_dialog* dialog, HWND window, u32 wparam, LPARAM);
    static u32 on_add_program(h_dialog* dialog, HWND window, u32 wparam, LPARAM);
    static u32 on_tree_selection(h_dialog* dialog, u32 argument);

    void fill_locales();
    void fill_tree();
    void stop_countdown();
    // Takes the selected program and locale, puts the program first among the recent ones and
    // closes; false (nothing changed) when nothing is selected or there are no locales.
    bool accept();

    u64 start_time_ = 0;
    string_list* programs_;
    string_list* recent_;
    string_list* locales_;
    std::string title_;
    std::string recent_group_;
    std::string* program_;
    std::string* locale_;
    float auto_start_;
    float last_shown_ = -1.0f;
    bool countdown_stopped_ = false;
    bool started_ = false;
    bool show_pending_ = true;
    bool ignore_selection_change_ = true;
    winctrls::h_tree tree_;
};

} // namespace dialogs
