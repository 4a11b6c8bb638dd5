#include "shell/dialogs/regprog.h"

#include <algorithm>
#include <cstdio>

#include "api/shell/resman.h"
#include "api/shell/timer.h"
#include "core/text.h"

namespace dialogs {

namespace {

constexpr u32 max_recent = 4;

// Clicks and accelerators act; other notifications of a button do not.
bool is_click(u32 wparam)
{
    const u32 code = HIWORD(wparam);
    return code == 0 || code == 1;
}

std::string token(const std::string& entry, u32 n)
{
    std::string out;
    base::nth_list_token(entry.c_str(), &out, n);
    return out;
}

h_dlg_regprog* self(h_dialog* dialog)
{
    return static_cast<h_dlg_regprog*>(dialog);
}

} // namespace

h_dlg_regprog::h_dlg_regprog(i_objman* manager, string_list* programs, string_list* recent, string_list* locales,
                             const char* texts, std::string* program, std::string* locale, float auto_start)
    : h_dialog_modal(manager), programs_(programs), recent_(recent), locales_(locales), title_(texts ? texts : ""),
      program_(program), locale_(locale), auto_start_(auto_start),
      tree_(regprog_ids::tree, this, "", 0, &h_dlg_regprog::on_tree_selection, 0)
{
    static constexpr s_dlg_handler handlers[] = {
        {WM_INITDIALOG, handler_kind::message, &h_dlg_regprog::on_init},
        {WM_CLOSE, handler_kind::message, &h_dlg_regprog::on_close},
        {regprog_ids::start, handler_kind::command, &h_dlg_regprog::on_start},
        {regprog_ids::keep, handler_kind::command, &h_dlg_regprog::on_keep},
        {regprog_ids::stop, handler_kind::command, &h_dlg_regprog::on_stop},
        {regprog_ids::add, handler_kind::command, &h_dlg_regprog::on_add_program},
    };
    install_handlers(handlers, static_cast<u32>(std::size(handlers)));
}

u32 h_dlg_regprog::on_init(h_dialog* dialog, HWND window, u32, LPARAM)
{
    h_dlg_regprog* me = self(dialog);
    if (me->locales_->empty())
        return 1;
    if (h_resman* resman = me->manager()->get_resman()) {
        const char* icon = MAKEINTRESOURCEA(regprog_ids::icon);
        SendMessageA(window, WM_SETICON, ICON_BIG,
                     reinterpret_cast<LPARAM>(resman->load_image(icon, IMAGE_ICON, 32, 32, 0, 0)));
        SendMessageA(window, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(resman->load_image(icon, IMAGE_ICON, 16, 16, 0, 0)));
    }

    std::string parts[7];
    {
        std::string part;
        u32 pos = 0;
        for (u32 i = 0; i < 7 && base::next_list_token(&part, &pos, 0, me->title_.c_str()); ++i)
            parts[i] = part;
    }
    me->title_ = parts[0];
    SetWindowTextA(window, me->title_.c_str());
    const u32 captioned[] = {regprog_ids::start, regprog_ids::keep, regprog_ids::stop, regprog_ids::add,
                             regprog_ids::label};
    for (u32 i = 0; i < 5; ++i)
        SetWindowTextA(GetDlgItem(window, static_cast<int>(captioned[i])), parts[i + 1].c_str());
    me->recent_group_ = parts[6];

    me->fill_locales();
    me->fill_tree();
    me->start_time_ = me->manager()->get_timer()->now();
    if (me->programs_->empty()) {
        me->stop_countdown();
        EnableWindow(GetDlgItem(window, regprog_ids::start), FALSE);
    }
    return 1;
}

void h_dlg_regprog::fill_locales()
{
    HWND combo = GetDlgItem(window_, regprog_ids::locale);
    int wanted = manager()->find_program(locales_, 0, *locale_);
    if (wanted < 0)
        wanted = 0;
    std::vector<std::string> names;
    for (const std::string& entry : *locales_)
        names.push_back(token(entry, 1));
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    if (names.empty()) {
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        return;
    }
    const std::string& wanted_name = names[static_cast<std::size_t>(wanted)];
    int selection = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i].c_str()));
        if (names[i] == wanted_name)
            selection = static_cast<int>(i);
    }
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

void h_dlg_regprog::fill_tree()
{
    std::vector<winctrls::s_tree_group> groups;
    const u32 recent_count = static_cast<u32>(recent_->size());
    if (recent_count) {
        winctrls::s_tree_group recent{recent_group_, {}};
        for (u32 i = 0; i < recent_count; ++i)
            recent.items.push_back({token((*recent_)[i], 1), i});
        groups.push_back(std::move(recent));
    }
    for (u32 i = 0; i < programs_->size(); ++i) {
        const std::string& entry = (*programs_)[i];
        const std::string group_name = token(entry, 2);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const winctrls::s_tree_group& g) { return g.name == group_name; });
        if (group == groups.end())
            group = groups.insert(groups.end(), winctrls::s_tree_group{group_name, {}});
        group->items.push_back({token(entry, 1), recent_count + i});
    }
    const u32 total = recent_count + static_cast<u32>(programs_->size());
    const int in_recent = manager()->find_program(recent_, 0, *program_);
    u32 value = in_recent >= 0 ? static_cast<u32>(in_recent)
                               : recent_count + static_cast<u32>(manager()->find_program(programs_, 0, *program_));
    if (value >= total)
        value = 0;
    tree_.fill(&groups);
    tree_.select_value(value);
}

u32 h_dlg_regprog::on_tree_selection(h_dialog* dialog, u32)
{
    h_dlg_regprog* me = self(dialog);
    me->tree_.select_first_child();
    if (me->ignore_selection_change_) {
        me->ignore_selection_change_ = false;
        return 0;
    }
    me->stop_countdown();
    return 0;
}

void h_dlg_regprog::stop_countdown()
{
    countdown_stopped_ = true;
    SetWindowTextA(window_, title_.c_str());
    EnableWindow(GetDlgItem(window_, regprog_ids::stop), FALSE);
}

void h_dlg_regprog::on_idle()
{
    if (!countdown_stopped_) {
        h_timer* timer = manager()->get_timer();
        const u64 elapsed_us = timer->elapsed(&start_time_);
        const auto elapsed = static_cast<float>(timer->to_seconds(&elapsed_us));
        const float remaining = std::max(auto_start_ - elapsed, 0.0f);
        if (static_cast<int>(remaining) != static_cast<int>(last_shown_)) {
            char count[16];
            std::snprintf(count, sizeof count, "%4d", static_cast<int>(remaining + 0.5f));
            SetWindowTextA(window_, (title_ + " - " + count).c_str());
            last_shown_ = remaining;
        }
        if (elapsed >= auto_start_) {
            started_ = accept();
            countdown_stopped_ = true; // once: the close is on its way
            // Nothing to accept: the dialog waits for the user with a plain title.
            if (!started_)
                stop_countdown();
            return;
        }
    }
    if (window_ && show_pending_) {
        ShowWindow(window_, SW_SHOW);
        show_pending_ = false;
    }
}

bool h_dlg_regprog::accept()
{
    const int v = tree_.selected_value();
    const std::size_t recent_count = recent_->size();
    if (v < 0 || locales_->empty())
        return false;
    const auto index = static_cast<std::size_t>(v);
    if (index >= recent_count + programs_->size())
        return false;
    const std::string chosen = index < recent_count ? (*recent_)[index] : (*programs_)[index - recent_count];

    HWND combo = GetDlgItem(window_, regprog_ids::locale);
    const LRESULT selection = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    std::string text;
    if (selection != CB_ERR) {
        const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(selection), 0);
        if (length > 0) {
            std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
            SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(selection), reinterpret_cast<LPARAM>(buffer.data()));
            text = buffer.c_str();
        }
    }
    int locale_index = manager()->find_program(locales_, 1, text);
    if (locale_index < 0 || static_cast<std::size_t>(locale_index) >= locales_->size())
        locale_index = 0;
    const std::string locale_entry = (*locales_)[static_cast<std::size_t>(locale_index)];

    std::string value = token(chosen, 0);
    if (!value.empty())
        *program_ = value;
    value = token(locale_entry, 0);
    if (!value.empty())
        *locale_ = value;

    auto same = std::find(recent_->begin(), recent_->end(), chosen);
    if (same != recent_->end())
        recent_->erase(same);
    recent_->insert(recent_->begin(), chosen);
    if (recent_->size() > max_recent)
        recent_->pop_back();

    PostMessageA(window_, WM_CLOSE, 0, 0);
    return true;
}

u32 h_dlg_regprog::on_start(h_dialog* dialog, HWND, u32 wparam, LPARAM)
{
    if (!is_click(wparam))
        return 0;
    h_dlg_regprog* me = self(dialog);
    me->started_ = me->accept();
    return 1;
}

u32 h_dlg_regprog::on_keep(h_dialog* dialog, HWND, u32 wparam, LPARAM)
{
    if (!is_click(wparam))
        return 0;
    self(dialog)->accept();
    return 1;
}

u32 h_dlg_regprog::on_stop(h_dialog* dialog, HWND, u32 wparam, LPARAM)
{
    if (!is_click(wparam))
        return 0;
    self(dialog)->stop_countdown();
    return 1;
}

u32 h_dlg_regprog::on_add_program(h_dialog* dialog, HWND window, u32 wparam, LPARAM)
{
    if (!is_click(wparam))
        return 0;
    h_dlg_regprog* me = self(dialog);
    me->stop_countdown();
    if (me->manager()->add_program_by_dialog(me->program_->c_str(), me->programs_)) {
        *me->program_ = token(me->programs_->back(), 0);
        me->fill_tree();
        EnableWindow(GetDlgItem(window, regprog_ids::start), TRUE);
    }
    return 1;
}

} // namespace dialogs
