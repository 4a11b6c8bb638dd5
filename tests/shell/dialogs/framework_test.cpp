// The dialog framework: what the procedures return, how a modal dialog is placed, and the tree's
// values, on real windows and controls.
#include <windows.h>
#include <commctrl.h>

#include <gmock/gmock.h>

#include "shell/dialogs/regprog.h"
#include "tests/support/stub_objman.h"

namespace {

std::vector<std::string> calls;

u32 on_command(dialogs::h_dialog*, HWND, u32 wparam, LPARAM)
{
    calls.push_back("command " + std::to_string(LOWORD(wparam)));
    return 7;
}

u32 on_message(dialogs::h_dialog*, HWND, u32, LPARAM)
{
    calls.push_back("message");
    return 42;
}

u32 on_close(dialogs::h_dialog*, HWND, u32, LPARAM)
{
    return 0; // refuses to close
}

class test_dialog final : public dialogs::h_dialog_modal {
public:
    explicit test_dialog(i_objman* manager) : h_dialog_modal(manager) {}
    u32 default_proc(HWND, u32, WPARAM, LPARAM) override { return 5; }
    void on_idle() override {}
};

// A plain window that stands for a dialog window, with a tree and a static control.
struct host_window {
    host_window()
    {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        window = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
        tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD, 0, 0, 100, 100, window, reinterpret_cast<HMENU>(0x503),
                               nullptr, nullptr);
        label = CreateWindowExA(0, "STATIC", "from the template", WS_CHILD, 0, 0, 50, 10, window,
                                reinterpret_cast<HMENU>(0x506), nullptr, nullptr);
    }
    ~host_window() { DestroyWindow(window); }
    HWND window, tree, label;
};

TEST(DialogFramework, HandlerResultsAndDefaults)
{
    test::stub_objman manager;
    test_dialog dialog(&manager);
    static constexpr dialogs::s_dlg_handler handlers[] = {
        {0x504, dialogs::handler_kind::command, &on_command},
        {WM_TIMER, dialogs::handler_kind::message, &on_message},
        {WM_CLOSE, dialogs::handler_kind::message, &on_close},
    };
    dialog.install_handlers(handlers, 3);
    calls.clear();
    HWND any = reinterpret_cast<HWND>(1);
    // A command handler's own result is not used: WM_COMMAND settles as 1.
    EXPECT_EQ(dialog.h_dialog::proc(any, WM_COMMAND, MAKEWPARAM(0x504, 0), 0), 1u);
    // A message handler's result is the procedure's.
    EXPECT_EQ(dialog.h_dialog::proc(any, WM_TIMER, 0, 0), 42u);
    EXPECT_EQ(dialog.h_dialog::proc(any, WM_PAINT, 0, 0), 0u);
    // A modal dialog whose close handler refuses stays up; the result comes from default_proc.
    EXPECT_EQ(dialog.proc(any, WM_CLOSE, 0, 0), 5u);
    EXPECT_THAT(calls, ::testing::ElementsAre("command 1284", "message"));
}

TEST(DialogFramework, ModalDialogsAreCentredRoundingTowardZero)
{
    const RECT screen{0, 0, 100, 80};
    EXPECT_EQ(dialogs::centred_position(screen, 95, 80).x, 2);   // 5 narrower: 2 right of the edge
    EXPECT_EQ(dialogs::centred_position(screen, 105, 80).x, -2); // 5 wider: 2 left of it
    EXPECT_EQ(dialogs::centred_position(RECT{10, 20, 110, 120}, 50, 50).y, 45);
}

TEST(DialogFramework, TreeValuesGroupsAndStaticCaptions)
{
    test::stub_objman manager;
    test_dialog dialog(&manager);
    winctrls::h_tree tree(0x503, &dialog, "", 0, nullptr, 0);
    winctrls::h_static label(0x506, &dialog, nullptr, 0);
    host_window host;
    dialog.h_dialog::proc(host.window, WM_INITDIALOG, 0, 0); // attaches the controls

    char caption[64] = "?";
    GetWindowTextA(host.label, caption, sizeof caption);
    EXPECT_STREQ(caption, ""); // no text key: an empty caption

    const std::vector<winctrls::s_tree_group> groups{{"Recent", {{"b", 0}}}, {"Games", {{"a", 1}, {"c", 2}}}};
    tree.fill(&groups);
    EXPECT_EQ(tree.selected_value(), -1);
    tree.select_value(2);
    EXPECT_EQ(tree.selected_value(), 2);

    const HTREEITEM games = TreeView_GetNextSibling(host.tree, TreeView_GetRoot(host.tree));
    TreeView_SelectItem(host.tree, games);
    EXPECT_EQ(tree.selected_value(), -1); // a group has no value
    tree.select_first_child();
    EXPECT_EQ(tree.selected_value(), 1);
    tree.select_value(77); // no such value: nothing selected
    EXPECT_EQ(tree.selected_value(), -1);
    dialog.h_dialog::proc(host.window, WM_DESTROY, 0, 0);
}

} // namespace
