// The frame cycle: one frame per "tick" (or WM_PAINT), the default states, the frame-ahead wait,
// and the device's way through a loss, a reset and a video-mode change.
#include <iterator>
#include <string_view>

#include "api/shell/timer.h"
#include "core/objman.h"
#include "render/device/render_device.h"

namespace render {

namespace {

// How long an inactive application sleeps after each frame, in microseconds (about 25 frames a
// second at most).
constexpr u64 inactive_sleep_us = 40000;

// Direct3D takes each value as a DWORD, and the two depth biases as the bits of a float. Their 0
// works because 0.0f has all bits clear; another bias would have to be passed by its bits.
struct state_value {
    D3DRENDERSTATETYPE state;
    u32 value;
};

// The render states of every frame's start, in the order they are recorded.
constexpr state_value default_render_states[] = {
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_ZENABLE, D3DZB_TRUE},
    {D3DRS_FOGENABLE, 0},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, 1},
    {D3DRS_LASTPIXEL, 1},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_DITHERENABLE, 1},
    {D3DRS_SPECULARENABLE, 0},
    {D3DRS_STENCILENABLE, 0},
    {D3DRS_CLIPPING, 1},
    {D3DRS_LIGHTING, 0},
    {D3DRS_COLORVERTEX, 1},
    {D3DRS_LOCALVIEWER, 1},
    {D3DRS_NORMALIZENORMALS, 0},
    {D3DRS_VERTEXBLEND, 0},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_MULTISAMPLEANTIALIAS, 1},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
    {D3DRS_PATCHEDGESTYLE, 0},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, 0},
    {D3DRS_NORMALDEGREE, D3DDEGREE_LINEAR},
    {D3DRS_SCISSORTESTENABLE, 0},
    {D3DRS_SLOPESCALEDEPTHBIAS, 0},
    {D3DRS_ANTIALIASEDLINEENABLE, 0},
    {D3DRS_ENABLEADAPTIVETESSELLATION, 0},
    {D3DRS_TWOSIDEDSTENCILMODE, 0},
    {D3DRS_SRGBWRITEENABLE, 0},
    {D3DRS_DEPTHBIAS, 0},
    {D3DRS_SEPARATEALPHABLENDENABLE, 0},
    {D3DRS_DEBUGMONITORTOKEN, D3DDMT_DISABLE},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ALPHATESTENABLE, 1},
    {D3DRS_ALPHAREF, 0},
    {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
    {D3DRS_ALPHABLENDENABLE, 0},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
};

} // namespace

// Without a window the handle is null, which IsWindowVisible reports as not visible, so draw_frame
// then does nothing.
HWND render_device::window_handle() const
{
    return window_ ? window_->get_hwnd() : nullptr;
}

void render_device::on_winmes(h_mes_winmes* msg)
{
    if (msg->message == WM_PAINT && paint_render_)
        draw_frame();
}

void render_device::on_tick(h_mes_tick*)
{
    if (device_)
        draw_frame();
}

// An inactive application draws nothing unless paint_render_ is set, so the device is checked here
// on losing focus; a loss then frees its resources without waiting for a frame.
void render_device::on_activate(h_mes_activate* msg)
{
    active_ = msg->active;
    if (device_ && !active_)
        check_device();
}

// The first message creates the device. Later ones only finish a restore that is still pending,
// without the status text.
void render_device::on_generate(base::h_message*)
{
    if (generate_count_ == 0)
        create_device();
    else if (restore_pending_)
        restore_device(false);
    ++generate_count_;
}

void render_device::draw_frame()
{
    // in_frame_ turns away a tick or paint that arrives while a frame or a mode change is running,
    // since either would re-enter the device code.
    if (!IsWindowVisible(window_handle()) || in_frame_ || !device_ || (!active_ && !paint_render_))
        return;
    in_frame_ = true;
    // The scene test comes first, so that the device is never reset from here between BeginScene
    // and EndScene.
    if (!in_scene_ && check_device())
        render_scene();
    // Sleeps even when the device check failed, so a lost device does not make an inactive
    // application spin.
    if (!active_) {
        const u64 pause = inactive_sleep_us;
        manager_->get_timer()->sleep(&pause);
    }
    in_frame_ = false;
}

// Returns true only when a frame can be drawn now. A lost device cannot be reset yet, so its
// resources are merely released; once it reports that it can be reset, a successful reset lets the
// same frame go on. Other errors skip the frame and release nothing.
bool render_device::check_device()
{
    switch (device_->TestCooperativeLevel()) {
    case D3DERR_DEVICELOST:
        invalidate_device();
        return false;
    case D3DERR_DEVICENOTRESET:
        return reset_device();
    case D3D_OK:
        return true;
    default:
        return false;
    }
}

void render_device::invalidate_device()
{
    // A loss is reported again on each check until it ends, and this makes the release and its
    // message happen once for each loss.
    if (invalidated_)
        return;
    // Reset fails while default-pool surfaces, queries or state blocks are still referenced, so
    // the device's own go first and "reninv" then tells the other holders.
    kept_render_target_.Reset();
    default_state_block_.Reset();
    safe_depth_surface_.Reset();
    safe_render_target_.Reset();
    release_queries();
    post_message("reninv");
    device_->EvictManagedResources();
    invalidated_ = true;
}

bool render_device::reset_device()
{
    invalidate_device();
    desc_cached_ = false;
    // On failure invalidated_ stays set, so the next attempt goes straight to Reset without a
    // second "reninv".
    if (FAILED(device_->Reset(&present_params_)))
        return false;
    invalidated_ = false;
    // Rebuilding is left to restore_device, which render_scene, on_generate or change_video_mode
    // calls.
    restore_pending_ = true;
    return true;
}

void render_device::restore_device(bool show_text)
{
    // Only a successful reset ends a loss. A restore before it would have every object rebuild its
    // default-pool resources on a lost device, and those would make every later reset fail.
    if (!restore_pending_ || invalidated_)
        return;
    // Cleared before the messages go out, so that a nested call made by a receiver returns at
    // once.
    restore_pending_ = false;
    create_safe_surfaces();
    if (show_text) {
        // Either choice leaves pending_status_ non-null, so the next render_scene to finish shows
        // the status in place of presenting its frame.
        pending_status_ = first_restore_ ? "" : "txt_ren_renres";
        show_status(pending_status_);
        first_restore_ = false;
    }
    create_queries();
    announce_reset();
    // Follows "renres", so receivers have had their chance to rebuild before they hear of the new
    // size. The flag outlives failed resets and is cleared only here.
    if (changevm_pending_) {
        changevm_pending_ = false;
        post_message("changevm");
    }
}

void render_device::create_queries()
{
    queries_.create();
}

void render_device::release_queries()
{
    queries_.release();
}

void render_device::frame_ahead_wait()
{
    queries_.wait();
}

void render_device::render_scene()
{
    // Done before BeginScene, so that surfaces and queries exist again before anything is drawn.
    if (restore_pending_)
        restore_device(true);
    in_scene_ = SUCCEEDED(device_->BeginScene());
    if (!in_scene_)
        return;
    // These local references end with the function. Kept any longer, they would hold the old
    // target and make a later Reset fail.
    com<IDirect3DSurface9> kept_target;
    com<IDirect3DSurface9> kept_depth;
    // With both safe surfaces present the scene is drawn into them and copied to the real target
    // afterwards; otherwise it goes straight to the current target.
    if (safe_render_target_ && safe_depth_surface_) {
        device_->GetRenderTarget(0, kept_target.GetAddressOf());
        device_->GetDepthStencilSurface(kept_depth.GetAddressOf());
        device_->SetRenderTarget(0, safe_render_target_.Get());
        device_->SetDepthStencilSurface(safe_depth_surface_.Get());
    }
    apply_default_states();
    post_message("render");
    if (kept_target) {
        device_->StretchRect(safe_render_target_.Get(), nullptr, kept_target.Get(), nullptr, D3DTEXF_LINEAR);
        device_->SetRenderTarget(0, kept_target.Get());
        device_->SetDepthStencilSurface(kept_depth.Get());
    }
    device_->EndScene();
    in_scene_ = false;
    // A pending status takes the place of one present; clearing it lets the following frame
    // present normally.
    if (!pending_status_) {
        present_frame();
    } else {
        show_status(pending_status_);
        pending_status_ = nullptr;
    }
}

void render_device::apply_default_states()
{
    // The state block sets these sampler values on the device directly, so the cached copies are
    // brought to the same zeros by hand. Left stale, they would no longer match the device.
    for (u32 stage = 0; stage < cached_stages; ++stage) {
        stage_max_mip_[stage] = 0;
        stage_lod_bias_[stage] = 0.0f;
    }
    // The block is dropped at each invalidation and recorded again by the next frame. If recording
    // fails, that frame goes without the defaults and the next one tries again.
    if (!default_state_block_)
        record_default_states();
    if (default_state_block_)
        default_state_block_->Apply();
}

void render_device::record_default_states()
{
    // From here to EndStateBlock the state calls are recorded, not carried out, which is why the
    // caller still has to apply the block.
    if (FAILED(device_->BeginStateBlock()))
        return;
    if (behaviour_flags_ & D3DCREATE_MIXED_VERTEXPROCESSING)
        device_->SetSoftwareVertexProcessing(FALSE);
    for (const state_value& s : default_render_states)
        set_render_state(s.state, s.value);

    // Lowers the member itself, so the level stays at 1 for later recordings too.
    if (!(caps_.RasterCaps & D3DPRASTERCAPS_ANISOTROPY))
        anisotropy_level_ = 1;
    const bool aniso = anisotropy_level_ > 1;
    // Minifying and magnifying have separate capability bits, so a device with only one of them
    // still gets anisotropic filtering there and linear filtering for the other.
    const u32 min_filter =
        aniso && (caps_.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR;
    const u32 mag_filter =
        aniso && (caps_.TextureFilterCaps & D3DPTFILTERCAPS_MAGFANISOTROPIC) ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR;
    for (DWORD stage = 0; stage < caps_.MaxTextureBlendStages; ++stage) {
        device_->SetTexture(stage, nullptr);
        device_->SetSamplerState(stage, D3DSAMP_MAXMIPLEVEL, 0);
        device_->SetSamplerState(stage, D3DSAMP_MIPMAPLODBIAS, 0);
        device_->SetSamplerState(stage, D3DSAMP_SRGBTEXTURE, 0);
        device_->SetSamplerState(stage, D3DSAMP_MINFILTER, min_filter);
        device_->SetSamplerState(stage, D3DSAMP_MAGFILTER, mag_filter);
        device_->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        device_->SetSamplerState(stage, D3DSAMP_MAXANISOTROPY, anisotropy_level_);
    }
    if (FAILED(device_->EndStateBlock(default_state_block_.ReleaseAndGetAddressOf())))
        default_state_block_.Reset();
}

void render_device::present_frame()
{
    // Skips the wait as well, as no frame is handed over.
    if (present_hold_ > 0)
        return;
    frame_ahead_wait();
    // Source and destination are the same rectangle, so the picture is not scaled. The result is
    // not looked at: a loss shows up in the next frame's check_device.
    if (present_to_rect_)
        device_->Present(&present_rect_, &present_rect_, nullptr, nullptr);
    else
        device_->Present(nullptr, nullptr, nullptr, nullptr);
}

void render_device::post_message(const char* name)
{
    base::h_message msg(name);
    // "render" goes straight to the pipeline when there is one. Other messages are broadcast on a
    // channel of their own name, which is created on first use.
    if (pipeline_ && std::string_view(name) == "render") {
        pipeline_->handle_message(&msg);
        return;
    }
    if (!manager_->has_channel(name))
        manager_->set_channel(name, name, nullptr);
    manager_->broadcast(&msg, name);
}

void render_device::announce_reset()
{
    if (pipeline_) {
        base::h_message msg("renres");
        pipeline_->broadcast("renres", &msg, 0);
    } else {
        post_message("renres");
    }
}

void render_device::change_video_mode(const u32* size, const RECT* margins)
{
    // Full-screen modes are left alone, and so is a change asked for in the middle of a frame.
    // Setting in_frame_ below then keeps draw_frame out if the resize brings on a paint.
    if (!present_params_.Windowed || in_frame_)
        return;
    in_frame_ = true;
    const HWND hwnd = window_handle();
    if (size)
        window_->resize(size, 0);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    const LONG width = rc.right > rc.left ? rc.right - rc.left : rc.left - rc.right;
    const LONG height = rc.bottom > rc.top ? rc.bottom - rc.top : rc.top - rc.bottom;
    // The client area is read after the resize. It is empty for a minimised window, and the screen
    // size then stands in for each side that is 0.
    present_params_.BackBufferWidth = width ? static_cast<UINT>(width) : GetSystemMetrics(SM_CXSCREEN);
    present_params_.BackBufferHeight = height ? static_cast<UINT>(height) : GetSystemMetrics(SM_CYSCREEN);
    if (margins) {
        // Margins shrink the client area from each side: 10 all round in 800 x 600 gives 10, 10,
        // 790, 590.
        present_rect_ = {rc.left + margins->left, rc.top + margins->top, rc.right - margins->right,
                         rc.bottom - margins->bottom};
        present_to_rect_ = true;
    } else {
        // The whole new back buffer, as after creation: the overlays place themselves in it.
        present_rect_ = {0, 0, static_cast<LONG>(present_params_.BackBufferWidth),
                         static_cast<LONG>(present_params_.BackBufferHeight)};
        present_to_rect_ = false;
    }
    // "changevm" tells the receivers to take the new back buffer's size, so it goes out with the
    // restore: now when the reset succeeds, else after the reset that ends the loss.
    changevm_pending_ = true;
    bool reset = false;
    // On a device already lost, the new size just waits in present_params_ for the reset that ends
    // the loss. If the reset here fails, restore_device returns at once and "changevm" stays
    // pending.
    if (!invalidated_) {
        reset_device();
        restore_device(true);
        reset = true;
    }
    // Posted, not sent, so the paint is handled after in_frame_ is cleared below; sent from here
    // it would be turned away.
    if (reset)
        PostMessageA(hwnd, WM_PAINT, 0, 0);
    in_frame_ = false;
}

void render_device::force_reset()
{
    // Cleared first, as invalidate_device would otherwise return early and send no "reninv". The
    // release and rebuild messages then go out without a call to Reset.
    invalidated_ = false;
    invalidate_device();
    announce_reset();
    // The device was never lost: once "renres" is out it runs as after any reset, so that a real
    // loss is announced and reset again, and a video-mode change resets at once.
    invalidated_ = false;
}

} // namespace render
