// A small game around the renderer for the end-to-end test: a window and an environment of its
// own, a probe that draws and reads the picture back, and the entry object that runs a few
// frames and writes what it saw into the engine log.
#include <windows.h>

#include <d3d9.h>

#include "api/outside/env.h"
#include "api/outside/messages.h"
#include "api/outside/window.h"
#include "api/render/render.h"
#include "core/factory.h"
#include "core/objman.h"

namespace {

constexpr u32 client_width = 320;
constexpr u32 client_height = 240;
constexpr u32 probe_colour = 0xFF3366CC;

class game_window final : public i_window {
public:
    explicit game_window(base::h_mes_objdesc* desc) : i_window(desc->manager, "i_window", desc->object_name)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "rendergame_window";
        RegisterClassA(&wc);
        RECT rc{0, 0, client_width, client_height};
        AdjustWindowRect(&rc, WS_OVERLAPPEDWINDOW, FALSE);
        hwnd_ = CreateWindowExA(0, wc.lpszClassName, "render game", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                rc.right - rc.left, rc.bottom - rc.top, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~game_window() override { DestroyWindow(hwnd_); }

    HWND get_hwnd() override { return hwnd_; }
    void resize(const u32*, u32) override {}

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
    h_ac_reader* settings_;
};

// Clears every frame to its colour, counts the device's messages and reads the picture back.
class probe final : public base::i_object {
public:
    explicit probe(base::h_mes_objdesc* desc) : i_object(desc->manager, "i_probe", desc->object_name)
    {
        static constexpr base::s_msg_entry messages[] = {{"render", &base::on<&probe::on_render>},
                                                         {"renres", &base::on<&probe::on_renres>}};
        set_message_table(messages, 2);
        static const base::s_link links[] = {
            {"i_render", "render", base::link_to<&probe::render_>, base::link_flags::required}};
        set_link_table(links, 1);
    }

    u32 renders = 0;
    u32 resets = 0;
    u32 centre = 0; // the pixel at the centre of the last frame

private:
    void on_renres(base::h_message*) { ++resets; }
    void on_render(base::h_message*)
    {
        ++renders;
        render_->clear(0, probe_colour, 1.0f, 0);
        IDirect3DDevice9* device = render_->get_device();
        IDirect3DSurface9* target = nullptr;
        IDirect3DSurface9* copy = nullptr;
        D3DSURFACE_DESC desc{};
        if (SUCCEEDED(device->GetRenderTarget(0, &target)) && SUCCEEDED(target->GetDesc(&desc)) &&
            SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                          &copy, nullptr)) &&
            SUCCEEDED(device->GetRenderTargetData(target, copy))) {
            D3DLOCKED_RECT locked{};
            if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
                centre = static_cast<const u32*>(locked.pBits)[desc.Height / 2 * (locked.Pitch / 4) + desc.Width / 2];
                copy->UnlockRect();
            }
        }
        if (copy)
            copy->Release();
        if (target)
            target->Release();
    }

    i_render* render_ = nullptr;
};

// The main loop: "generate", a few frames, and a report.
class app final : public base::i_object {
public:
    explicit app(base::h_mes_objdesc* desc) : i_object(desc->manager, "i_app", desc->object_name)
    {
        static constexpr base::s_msg_entry messages[] = {{"run", &base::on<&app::on_run>}};
        set_message_table(messages, 1);
        static const base::s_link links[] = {
            {"i_probe", "probe", base::link_to<&app::probe_>, base::link_flags::required},
            {"i_render", "render", base::link_to<&app::render_>, base::link_flags::required}};
        set_link_table(links, 2);
    }

private:
    void on_run(base::h_message*)
    {
        base::h_message generate("generate");
        manager_->broadcast(&generate, nullptr);
        h_mes_activate active(true);
        manager_->broadcast(&active, nullptr);
        for (int i = 0; i < 4; ++i) {
            h_mes_tick tick(0.02f);
            manager_->broadcast(&tick, nullptr);
        }
        const u32 width = render_->get_back_buffer_desc()->Width;
        const u32 centre = probe_->centre & 0xFFFFFF;
        log_message(log_flags::common | log_flags::info, "frames %u, renres %u, width %u, centre %H%u",
                    &probe_->renders, &probe_->resets, &width, &centre);
    }

    probe* probe_ = nullptr;
    i_render* render_ = nullptr;
};

const bool registered[] = {
    base::register_class<game_window>("i_window"),
    base::register_class<game_env>("i_env"),
    base::register_class<probe>("i_probe"),
    base::register_class<app>("i_app"),
};

} // namespace
