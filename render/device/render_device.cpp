/*
 * Brings the Direct3D device up from the settings and takes it down again. The constructor fills
 * present_params_ and the flags, first with fixed defaults and then from the creation section. The
 * device itself comes from create_device, which lays the environment's video settings on top,
 * checks the result against the adapter and then creates. These steps pass their results on
 * through present_params_, so their order matters: each reads what the earlier ones left.
 * create_device begins with release_device and can therefore be run again, and release_device does
 * nothing while neither Direct3D object exists.
 */
#include "render/device/render_device.h"

#include <objbase.h>

#include <vector>

#include "api/shell/sysinfo.h"
#include "api/shell/timer.h"
#include "core/objman.h"

namespace render {

namespace {

// How long the desktop gets to settle after the device and Direct3D are released, in microseconds.
constexpr u64 release_settle_us = 500000;

constexpr u32 window_style = 0x90000000; // WS_POPUP | WS_VISIBLE
constexpr u32 window_ex_style = 0x40008; // WS_EX_APPWINDOW | WS_EX_TOPMOST
constexpr UINT window_pos_flags = 0x50;  // SWP_SHOWWINDOW | SWP_NOACTIVATE

} // namespace

render_device::render_device(base::h_mes_objdesc* desc) : i_render(desc->manager, "i_render", desc->object_name)
{
    static constexpr base::s_msg_entry messages[] = {
        {"winmes", &base::on<&render_device::on_winmes>},
        {"tick", &base::on<&render_device::on_tick>},
        {"activate", &base::on<&render_device::on_activate>},
        {"generate", &base::on<&render_device::on_generate>},
    };
    static const base::s_link links[] = {
        {"i_env", "env", base::link_to<&render_device::env_>, base::link_flags::required},
        {"i_window", "window", base::link_to<&render_device::window_>,
         base::link_flags::required | base::link_flags::hold},
        {"i_pipeline", "pipeline", base::link_to<&render_device::pipeline_>, 0},
    };
    // Defaults come first because read_init_params seeds its values from them; without a config
    // they stand as they are.
    set_defaults();
    if (desc->config)
        read_init_params(desc->config);
    set_link_table(links, std::size(links));
    set_message_table(messages, std::size(messages));
}

render_device::~render_device()
{
    // The Direct3D objects go before COM is closed; CoUninitialize balances the CoInitialize in
    // set_defaults.
    release_device();
    CoUninitialize();
    release_queries();
}

void render_device::set_defaults()
{
    CoInitialize(nullptr);
    present_params_ = {};
    present_params_.BackBufferWidth = 1024;
    present_params_.BackBufferHeight = 768;
    present_params_.BackBufferFormat = D3DFMT_X8R8G8B8;
    // Direct3D takes 0 as one back buffer.
    present_params_.BackBufferCount = 0;
    present_params_.MultiSampleType = D3DMULTISAMPLE_NONE;
    present_params_.MultiSampleQuality = 0;
    present_params_.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present_params_.hDeviceWindow = nullptr;
    present_params_.Windowed = TRUE;
    present_params_.EnableAutoDepthStencil = TRUE;
    present_params_.AutoDepthStencilFormat = D3DFMT_D24S8;
    present_params_.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    present_params_.FullScreen_RefreshRateInHz = 0;
    present_params_.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
}

// Overlays the creation section on the defaults. If the section is missing, the defaults stay,
// including the initial behaviour_flags_.
void render_device::read_init_params(h_ac_reader* reader)
{
    u32 node = none_u32;
    if (!reader->find_node(identity(), 0, &node, nullptr))
        return;
    static constexpr s_param_desc table[] = {
        {"b", "full_desktop"},  {"b", "paint_render"}, {"b", "windowed"},         {"b", "quiet"},
        {"u", "adapter"},       {"u", "bb_fmt"},       {"u", "depth_buffer"},     {"u", "vertex_processing"},
        {"b", "auto_ds"},       {"b", "lock_bb"},      {"b", "enable_safe_mode"}, {"u", "force_aa"},
        {"b", "multithreaded"},
    };
    // The reader writes through untyped pointers according to the type letters in the table, so
    // fields that Direct3D declares as BOOL or as an enum go through locals of the plain type and
    // are copied back afterwards.
    bool windowed = present_params_.Windowed != FALSE;
    bool auto_ds = present_params_.EnableAutoDepthStencil != FALSE;
    u32 bb_format = present_params_.BackBufferFormat;
    u32 depth_format = present_params_.AutoDepthStencilFormat;
    u32 vertex_processing = 1;
    bool lock_bb = false;
    void* const dests[] = {&full_desktop_,     &paint_render_,      &windowed,          &quiet_,  &adapter_,
                           &bb_format,         &depth_format,       &vertex_processing, &auto_ds, &lock_bb,
                           &enable_safe_mode_, &forced_aa_quality_, &multithreaded_};
    // Only the counts are checked. Entry n of the table must also match destination n in meaning
    // and type, so add or move entries in both lists together.
    static_assert(std::size(table) == std::size(dests));
    reader->read_params(node, std::size(table), table, dests);

    present_params_.Windowed = windowed;
    present_params_.EnableAutoDepthStencil = auto_ds;
    present_params_.BackBufferFormat = static_cast<D3DFORMAT>(bb_format);
    present_params_.AutoDepthStencilFormat = static_cast<D3DFORMAT>(depth_format);
    behaviour_flags_ = behaviour_flags(behaviour_flags_, vertex_processing, multithreaded_);
    if (lock_bb)
        present_params_.Flags |= D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
}

// Overlays the video section of the environment's settings. create_device calls it after the
// creation section has been applied, so values found here replace those; if the section is
// missing, everything stays as it was.
void render_device::read_video_params()
{
    h_ac_reader* reader = env_->get_settings();
    u32 node = none_u32;
    if (!reader->find_node(identity(), 0, &node, nullptr))
        return;
    static constexpr s_param_desc table[] = {
        {"a", "img_res"}, {"f", "gamma"},  {"f", "bright"},   {"f", "contrast"},  {"u", "aa_type"},    {"u", "aa_qual"},
        {"f", "aniso"},   {"f", "aspect"}, {"b", "windowed"}, {"b", "safe_mode"}, {"u", "force_vram"},
    };
    u32 img_res[4] = {};
    bool windowed = false;
    u32 force_vram = 0;
    u32 aa_type = present_params_.MultiSampleType;
    u32 aa_quality = present_params_.MultiSampleQuality;
    void* const dests[] = {img_res,     &gamma_.gamma,         &gamma_.bright, &gamma_.contrast, &aa_type,
                           &aa_quality, &anisotropy_fraction_, &aspect_,       &windowed,        &safe_mode_,
                           &force_vram};
    static_assert(std::size(table) == std::size(dests));
    reader->read_params(node, std::size(table), table, dests);

    // The resolution triple is width, height and refresh rate. Unlike the multisample values it is
    // not seeded from present_params_, so what the reader does not fill is stored as 0.
    present_params_.BackBufferWidth = img_res[0];
    present_params_.BackBufferHeight = img_res[1];
    present_params_.FullScreen_RefreshRateInHz = img_res[2];
    present_params_.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(aa_type);
    present_params_.MultiSampleQuality = aa_quality;
    if (const u32 megabytes = forced_video_megabytes(force_vram)) {
        manager_->get_sysinfo()->force_video_memory(megabytes);
        log_message(log_flags::common | log_flags::warning, "Vid mem size forced to %u Mb", &megabytes);
    }
    // Works one way only: true forces a window, while false leaves the choice made earlier.
    if (windowed)
        present_params_.Windowed = TRUE;
    // The user's setting counts only where the creation section has enabled safe mode.
    safe_mode_ = safe_mode_ && enable_safe_mode_;
}

// Builds the whole device, from the Direct3D object to the frame limiter. Throws h_except_render
// if the Direct3D object or the device cannot be made; objects made before the throw stay in their
// members, and the next release_device frees them.
void render_device::create_device()
{
    constexpr u32 info = log_flags::common | log_flags::timestamp | log_flags::info;
    release_device();
    // Takes the created reference as it is (the toolchain's ComPtr::Attach adds one).
    *direct3d_.ReleaseAndGetAddressOf() = Direct3DCreate9(D3D_SDK_VERSION);
    if (!direct3d_) {
        log_message(log_flags::common | log_flags::hardware, "Unable to init DirectX!");
        throw h_except_render();
    }
    // The desktop mode is read from the adapter that the device will use.
    if (adapter_ >= direct3d_->GetAdapterCount())
        adapter_ = D3DADAPTER_DEFAULT;
    // Must precede the format, window and style steps below, all of which use desktop_mode_.
    direct3d_->GetAdapterDisplayMode(adapter_, &desktop_mode_);
    if (present_params_.BackBufferFormat == D3DFMT_UNKNOWN)
        present_params_.BackBufferFormat = desktop_mode_.Format;
    present_params_.hDeviceWindow = window_->get_hwnd();
    read_video_params();
    // A window is only a request: when keeps_window_mode refuses it, the device goes full screen
    // and check_settings then picks a display mode.
    if (present_params_.Windowed &&
        !keeps_window_mode(present_params_.BackBufferWidth, present_params_.BackBufferHeight, full_desktop_,
                           desktop_mode_)) {
        log_message(info, "Skip win mode!");
        present_params_.Windowed = FALSE;
    }
    // Comes before CreateDevice because a windowed back buffer of size 0 takes its size from the
    // client area, which this call may change.
    apply_window_style();
    // The forced quality replaces the one from the video settings, but only before check_settings,
    // so that it is still tested and clamped. Safe mode ignores it.
    if (forced_aa_quality_ && !safe_mode_) {
        present_params_.MultiSampleType = D3DMULTISAMPLE_NONMASKABLE;
        present_params_.MultiSampleQuality = forced_aa_quality_;
    }
    check_settings();
    if (safe_mode_) {
        log_message(info, "Safe mode enabled!");
        // The device then comes without a depth surface of its own; create_safe_surfaces makes one
        // later. The discard flag concerns the automatic surface and goes with it.
        present_params_.Flags &= ~static_cast<DWORD>(D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL);
        present_params_.EnableAutoDepthStencil = FALSE;
    }
    if (present_params_.MultiSampleType && present_params_.MultiSampleQuality)
        log_message(info, "Multisample %u enabled!", &present_params_.MultiSampleQuality);

    // CreateDevice writes the actual values back into present_params_, so a windowed size passed
    // as 0 is filled in by the time it is logged.
    if (FAILED(direct3d_->CreateDevice(adapter_, device_type_, present_params_.hDeviceWindow, behaviour_flags_,
                                       &present_params_, device_.ReleaseAndGetAddressOf())) ||
        !device_) {
        device_.Reset();
        log_message(log_flags::common | log_flags::hardware, "Unable to create D3D device!");
        throw h_except_render();
    }
    const u32 texmem_kb = device_->GetAvailableTextureMem() / 1024;
    log_message(info, "Create render device %u x %u, %u Hz", &present_params_.BackBufferWidth,
                &present_params_.BackBufferHeight, &present_params_.FullScreen_RefreshRateInHz);
    log_message(info, "Avail texmem %u KBytes", &texmem_kb);
    write_render_info();

    const D3DSURFACE_DESC* desc = get_back_buffer_desc();
    present_rect_ = {0, 0, static_cast<LONG>(desc->Width), static_cast<LONG>(desc->Height)};
    set_gamma(gamma_.gamma, gamma_.bright, gamma_.contrast, false, true);

    device_->GetDeviceCaps(&caps_);
    // The low word holds the version as major and minor bytes: 0xFFFE0300 masks to 0x300, which
    // passes. A lower version is only logged and creation goes on.
    if ((caps_.VertexShaderVersion & 0xFFFF) < 0x200)
        log_message(log_flags::common | log_flags::error, "Vertex shaders 2.0 not supported!");
    if ((caps_.PixelShaderVersion & 0xFFFF) < 0x200)
        log_message(log_flags::common | log_flags::error, "Pixel shaders 2.0 not supported!");
    // Has to be stored before set_anisotropy, which derives the level from the fraction and this
    // limit.
    max_anisotropy_ = caps_.MaxAnisotropy;
    if (max_anisotropy_ < 2)
        log_message(log_flags::common | log_flags::warning, "Anisotropic filtration not supported!");
    set_anisotropy(anisotropy_fraction_);

    // Blank every buffer of the chain before the first frame.
    const u32 blanks = (present_params_.BackBufferCount > 1 ? present_params_.BackBufferCount : 1) + 1;
    // One pass more than there are back buffers: a count of 0 or 1 gives two passes, 3 gives four.
    // A pending status text takes the place of the first plain present and is shown once.
    for (u32 i = 0; i < blanks; ++i) {
        clear(7, 0x00000000, 0.0f, 0);
        if (pending_status_) {
            show_status(pending_status_);
            pending_status_ = nullptr;
        } else {
            present_frame();
        }
    }
    show_status("txt_ren_loading");
    if (!present_params_.Windowed)
        post_message("changevm");
    create_safe_surfaces();
    // The ring holds the device without a reference and makes its queries on it, so each new
    // device has to be attached again. A lag of 2 makes a present wait for the event issued two
    // presents earlier.
    queries_.attach(device_.Get(), 2);
}

// Turns the wanted parameters into ones the adapter can accept. Needs direct3d_ and desktop_mode_,
// and may change the mode, the format and the multisampling.
void render_device::check_settings()
{
    if (adapter_ >= direct3d_->GetAdapterCount())
        adapter_ = D3DADAPTER_DEFAULT;
    if (present_params_.Windowed) {
        // A window has no refresh rate of its own and must use 0; a zero size means the client
        // area, and the format follows the desktop.
        present_params_.FullScreen_RefreshRateInHz = 0;
        present_params_.BackBufferWidth = 0;
        present_params_.BackBufferHeight = 0;
        present_params_.BackBufferFormat = desktop_mode_.Format;
    } else {
        choose_mode();
    }
    // Quality levels are used with the non-maskable type alone, so any other type starts from 0.
    if (present_params_.MultiSampleType != D3DMULTISAMPLE_NONMASKABLE)
        present_params_.MultiSampleQuality = 0;
    if (present_params_.MultiSampleType == D3DMULTISAMPLE_NONE)
        return;
    DWORD levels = 0;
    const HRESULT colour =
        direct3d_->CheckDeviceMultiSampleType(adapter_, device_type_, present_params_.BackBufferFormat,
                                              present_params_.Windowed, present_params_.MultiSampleType, nullptr);
    const HRESULT depth =
        direct3d_->CheckDeviceMultiSampleType(adapter_, device_type_, present_params_.AutoDepthStencilFormat,
                                              present_params_.Windowed, present_params_.MultiSampleType, &levels);
    // The level count comes from the depth format's check; the colour check reports only whether
    // the type works.
    present_params_.MultiSampleQuality = clamp_multisample_quality(present_params_.MultiSampleQuality, levels);
    if (SUCCEEDED(colour) && SUCCEEDED(depth)) {
        // Direct3D allows multisampling only with the discard swap effect and without a lockable
        // back buffer, so this overrides a lock_bb setting. Both formats must support the type,
        // otherwise it is turned off altogether.
        present_params_.SwapEffect = D3DSWAPEFFECT_DISCARD;
        present_params_.Flags &= ~static_cast<DWORD>(D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
    } else {
        present_params_.MultiSampleType = D3DMULTISAMPLE_NONE;
        present_params_.MultiSampleQuality = 0;
    }
}

// Collects the adapter's modes in the back buffer format and lets the free function of the same
// name settle the request, which goes in as the wish and comes out as the chosen mode. Modes that
// cannot be read are skipped.
void render_device::choose_mode()
{
    std::vector<display_mode> modes;
    const UINT count = direct3d_->GetAdapterModeCount(adapter_, present_params_.BackBufferFormat);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode{};
        if (SUCCEEDED(direct3d_->EnumAdapterModes(adapter_, present_params_.BackBufferFormat, i, &mode)))
            modes.push_back({mode.Width, mode.Height, mode.RefreshRate});
    }
    display_mode request{present_params_.BackBufferWidth, present_params_.BackBufferHeight,
                         present_params_.FullScreen_RefreshRateInHz};
    if (!render::choose_mode(modes.data(), static_cast<u32>(modes.size()), &request)) {
        // With no usable mode the device falls back to a window.
        present_params_.Windowed = TRUE;
        return;
    }
    present_params_.BackBufferWidth = request.width;
    present_params_.BackBufferHeight = request.height;
    present_params_.FullScreen_RefreshRateInHz = request.refresh;
}

void render_device::apply_window_style()
{
    // An ordinary window keeps its own style and size; a full-screen device or a full-desktop
    // window gets a borderless one that covers the desktop from its top left corner.
    if (!full_desktop_ && present_params_.Windowed)
        return;
    const HWND hwnd = window_handle();
    SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(window_style));
    SetWindowLongA(hwnd, GWL_EXSTYLE, static_cast<LONG>(window_ex_style));
    // In developer mode the window goes below the topmost ones, so that other tools can be brought
    // in front of it.
    SetWindowPos(hwnd, manager_->is_developer_mode() ? HWND_NOTOPMOST : HWND_TOP, 0, 0,
                 static_cast<int>(desktop_mode_.Width), static_cast<int>(desktop_mode_.Height), window_pos_flags);
}

// Makes the separate colour and depth surfaces of safe mode, sized like the back buffer and
// without multisampling. Does nothing if either already exists, so both must be released before
// they can be made again.
void render_device::create_safe_surfaces()
{
    if (!safe_mode_ || safe_render_target_ || safe_depth_surface_)
        return;
    // Both surfaces need video memory, so the managed resources make room first.
    device_->EvictManagedResources();
    const D3DSURFACE_DESC* desc = get_back_buffer_desc();
    if (FAILED(device_->CreateRenderTarget(desc->Width, desc->Height, present_params_.BackBufferFormat,
                                           D3DMULTISAMPLE_NONE, 0, FALSE, safe_render_target_.ReleaseAndGetAddressOf(),
                                           nullptr)))
        safe_render_target_.Reset();
    if (FAILED(device_->CreateDepthStencilSurface(desc->Width, desc->Height, present_params_.AutoDepthStencilFormat,
                                                  D3DMULTISAMPLE_NONE, 0, FALSE,
                                                  safe_depth_surface_.ReleaseAndGetAddressOf(), nullptr)))
        safe_depth_surface_.Reset();
    constexpr u32 error = log_flags::common | log_flags::timestamp | log_flags::error;
    // A missing surface is logged but does not stop creation; its pointer stays null, and the
    // other surface is kept.
    if (!safe_depth_surface_)
        log_message(error, "Unable to create safe DS surface!");
    if (!safe_render_target_)
        log_message(error, "Unable to create safe Back buffer surface!");
}

void render_device::release_device()
{
    if (device_) {
        // The text has to be drawn while the device still works, so it comes before anything is
        // released.
        show_status("txt_ren_cleanup");
        invalidate_device();
        // A device holds references to whatever is bound to it; unbinding lets go of textures,
        // shaders and buffers that other objects own.
        for (DWORD stage = 0; stage < cached_stages; ++stage)
            device_->SetTexture(stage, nullptr);
        device_->SetVertexShader(nullptr);
        device_->SetPixelShader(nullptr);
        for (UINT stream = 0; stream < 8; ++stream)
            device_->SetStreamSource(stream, nullptr, 0, 0);
        device_->SetIndices(nullptr);
        // The desktop gets a neutral ramp back.
        set_gamma(1.0f, 0.5f, 1.0f, false, true);
        // The device goes before the Direct3D object that made it.
        device_.Reset();
    }
    if (direct3d_) {
        direct3d_.Reset();
        // The half-second wait happens only if a Direct3D object existed, so the first
        // create_device does not pay for it.
        const u64 settle = release_settle_us;
        manager_->get_timer()->sleep(&settle);
    }
}

} // namespace render
