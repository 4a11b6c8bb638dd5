#include "tests/support/outside/outside.h"

#include "core/objman.h"
#include "shell/config/cfg_reader.h"

namespace test {

namespace {

constexpr const char* window_class = "engine_test_window";

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == WM_PAINT) {
        // Validate, or Windows keeps sending WM_PAINT; the renderer paints through its device.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
}

void register_window_class()
{
    // A function-local static runs the registration once per process, however many windows the
    // tests make; registering the same class name again would fail.
    static const bool registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = window_proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = window_class;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
}

// Turns a client size into the size of the whole window. AdjustWindowRect moves left and top below
// zero, so callers must take right - left and bottom - top, not right and bottom alone.
RECT outer_rect(u32 width, u32 height)
{
    RECT rc{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    AdjustWindowRect(&rc, WS_OVERLAPPEDWINDOW, FALSE);
    return rc;
}

} // namespace

test_window::test_window(i_objman* manager, u32 width, u32 height) : i_window(manager, "i_window", "window")
{
    register_window_class();
    const RECT rc = outer_rect(width, height);
    hwnd_ = CreateWindowExA(0, window_class, "engine test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, rc.right - rc.left,
                            rc.bottom - rc.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // Discards the messages caused by creation, so a test's first call sees only later ones.
    take_messages();
}

test_window::~test_window()
{
    if (hwnd_)
        DestroyWindow(hwnd_);
}

void test_window::resize(const u32* size, u32)
{
    ++resize_calls;
    const RECT rc = outer_rect(size[0], size[1]);
    SetWindowPos(hwnd_, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER | SWP_NOMOVE);
}

// Returns posted messages and paints; those Windows sends straight to window_proc do not pass
// through the queue. PM_REMOVE does not take out a WM_PAINT while part of the window is invalid,
// so this loop ends only because window_proc validates it.
std::vector<u32> test_window::take_messages()
{
    std::vector<u32> seen;
    MSG msg;
    while (PeekMessageA(&msg, hwnd_, 0, 0, PM_REMOVE)) {
        seen.push_back(msg.message);
        DispatchMessageA(&msg);
    }
    return seen;
}

test_env::test_env(i_objman* manager) : i_env(manager, "i_env", "env") {}

test_env::~test_env() = default;

u32 test_env::section(const std::string& identity)
{
    // A repeated identity gets its earlier node back, so all its keys gather in one section.
    for (const auto& [name, node] : sections_)
        if (name == identity)
            return node;
    const u32 node = writer_.add_node(identity, pack::cfgpack_writer::root);
    sections_.emplace_back(identity, node);
    return node;
}

void test_env::set(const std::string& identity, const std::string& key, pack::cfg_cell value)
{
    writer_.add_param(section(identity), key, std::move(value));
    // Forces the next get_settings to compile again with the new value. A reader pointer obtained
    // before this call is dangling afterwards.
    reader_.reset();
}

h_ac_reader* test_env::get_settings()
{
    if (!reader_) {
        // The reader borrows these bytes, so they live in a member declared before reader_, which
        // is destroyed after it, and are replaced only while no reader exists.
        image_ = writer_.image(true);
        reader_ = std::make_unique<config::cfg_reader>();
        reader_->borrow(image_.data(), static_cast<u32>(image_.size()));
    }
    return reader_.get();
}

test_pipeline::test_pipeline(i_objman* manager) : i_pipeline(manager, "i_pipeline", "pipeline") {}

void test_pipeline::handle_message(base::h_message* msg)
{
    // Messages with a handler of their own stay with the base class and are neither recorded nor
    // passed on.
    if (find_handler(msg->name)) { // "sync"
        i_object::handle_message(msg);
        return;
    }
    received.emplace_back(msg->name);
    pass_on(msg->name, msg);
}

int test_pipeline::broadcast(const char* name, base::h_message* msg, u32)
{
    // The prefix tells a broadcast from a message handed over directly: "render" is recorded as
    // "broadcast:render".
    received.emplace_back(std::string("broadcast:") + name);
    pass_on(name, msg);
    return 0;
}

void test_pipeline::pass_on(const char* name, base::h_message* msg)
{
    // Checked on every pass, since the manager may have dropped the channel since the last one; it
    // is then built again under the message's name.
    if (!manager_->has_channel(name))
        manager_->set_channel(name, name, nullptr);
    manager_->broadcast(msg, name);
}

test_settings::test_settings() = default;
test_settings::~test_settings() = default;

void test_settings::set(const std::string& identity, const std::string& key, pack::cfg_cell value)
{
    env_.set(identity, key, std::move(value));
}

// The pointer stays valid until the next set or the end of this object.
h_ac_reader* test_settings::reader()
{
    return env_.get_settings();
}

} // namespace test
