#include "shell/dialogs/winctrls.h"

#include "api/shell/resman.h"
#include "api/shell/text.h"
#include "core/objman.h"

namespace dialogs {

h_winctrl::h_winctrl(u32 id, h_dialog* dialog) : id_(id), dialog_(dialog)
{
    dialog_->add_control(this);
}

void h_winctrl::attach()
{
    window_ = GetDlgItem(dialog_->get_hwnd(), static_cast<int>(id_));
}

} // namespace dialogs

namespace winctrls {

namespace {

h_text* texts_of(dialogs::h_dialog* dialog)
{
    return dialog->manager() ? dialog->manager()->get_text() : nullptr;
}

} // namespace

h_static::h_static(u32 id, dialogs::h_dialog* dialog, const char* text_key, u32 variant)
    : h_winctrl(id, dialog), text_key_(text_key), variant_(variant)
{
}

void h_static::attach()
{
    h_winctrl::attach();
    const char* text = nullptr;
    h_text* texts = texts_of(dialog_);
    if (text_key_ && *text_key_ && texts)
        text = texts->get_text_variant(text_key_, variant_, nullptr);
    SetWindowTextA(window_, text ? text : "");
}

const char* h_static::tooltip_text()
{
    h_text* texts = texts_of(dialog_);
    if (!text_key_ || !*text_key_ || !texts)
        return "";
    const u32 n = texts->variant_count(text_key_, nullptr);
    return n > 0 && n > variant_ ? texts->get_text_variant(text_key_, n - 1, nullptr) : "";
}

h_button::h_button(u32 id, dialogs::h_dialog* dialog, const char* text_key, u32 variant, callback_fn callback,
                   u32 bitmap)
    : h_static(id, dialog, text_key, variant), callback_(callback), bitmap_(bitmap)
{
}

void h_button::attach()
{
    if (!bitmap_) {
        h_static::attach();
        return;
    }
    h_winctrl::attach();
    h_resman* resman = dialog_->manager() ? dialog_->manager()->get_resman() : nullptr;
    HMODULE module = resman ? resman->find_module(bitmap_, reinterpret_cast<const char*>(RT_BITMAP), 0) : nullptr;
    HANDLE bitmap = LoadImageA(module, MAKEINTRESOURCEA(bitmap_), IMAGE_BITMAP, 0, 0,
                               LR_DEFAULTSIZE | LR_LOADMAP3DCOLORS | LR_LOADTRANSPARENT);
    if (bitmap)
        SendMessageA(window_, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
}

u32 h_button::notify(u32 argument)
{
    return callback_ ? callback_(dialog_, argument) : 0;
}

void h_tree::on_message(u32 message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lparam)->code == TVN_SELCHANGEDA)
        notify(static_cast<u32>(wparam));
}

void h_tree::fill(const std::vector<s_tree_group>* groups)
{
    SendMessageA(window_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    item_of_value_.clear();
    value_of_item_.clear();
    auto insert = [this](HTREEITEM parent, const std::string& text, LPARAM param) {
        TVINSERTSTRUCTA insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<char*>(text.c_str());
        insert.item.cchTextMax = static_cast<int>(text.size());
        insert.item.lParam = param;
        return reinterpret_cast<HTREEITEM>(
            SendMessageA(window_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    };
    for (const s_tree_group& group : *groups) {
        HTREEITEM root = insert(TVI_ROOT, group.name, -1);
        for (const s_tree_item& item : group.items) {
            HTREEITEM child = insert(root, item.text, static_cast<LPARAM>(item.value));
            const auto key = reinterpret_cast<item_key>(child);
            const int known = base::find_sorted_pair(&item_of_value_, &item.value);
            if (known >= 0)
                item_of_value_[static_cast<u32>(known)].value = key;
            else
                base::insert_sorted_pair(&item_of_value_, &item.value, &key);
            base::insert_sorted_pair(&value_of_item_, &key, &item.value);
        }
    }
}

int h_tree::selected_value()
{
    const auto item = static_cast<item_key>(SendMessageA(window_, TVM_GETNEXTITEM, TVGN_CARET, 0));
    const int at = base::find_sorted_pair(&value_of_item_, &item);
    return at < 0 ? -1 : static_cast<int>(value_of_item_[static_cast<u32>(at)].value);
}

void h_tree::select_value(u32 value)
{
    const int at = base::find_sorted_pair(&item_of_value_, &value);
    const LPARAM item = at < 0 ? 0 : static_cast<LPARAM>(item_of_value_[static_cast<u32>(at)].value);
    SendMessageA(window_, TVM_SELECTITEM, TVGN_CARET, item);
}

void h_tree::select_first_child()
{
    const LPARAM selection = SendMessageA(window_, TVM_GETNEXTITEM, TVGN_CARET, 0);
    const auto child = static_cast<item_key>(SendMessageA(window_, TVM_GETNEXTITEM, TVGN_CHILD, selection));
    if (!child)
        return;
    const int at = base::find_sorted_pair(&value_of_item_, &child);
    select_value(at < 0 ? none_u32 : value_of_item_[static_cast<u32>(at)].value);
}

} // namespace winctrls
