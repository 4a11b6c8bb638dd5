#pragma once
// render_device: the renderer's i_render. It owns the Direct3D object and the device, chooses the
// presentation from its creation section and the environment's video section, draws one frame per
// "tick", and carries every renderer object across a lost device and a video-mode change.
//
// The work is split by concern: creation and settings (render_device.cpp), the frame and device
// loss (frame.cpp), the pass-through operations (operations.cpp), status texts and the info log
// (status.cpp); the plain rules live in device_rules.h.
#include <d3d9.h>
#include <wrl/client.h>

#include "api/outside/env.h"
#include "api/outside/messages.h"
#include "api/outside/pipeline.h"
#include "api/outside/window.h"
#include "api/render/render.h"
#include "core/message.h"
#include "render/device/device_rules.h"
#include "render/device/query_ring.h"

namespace render {

class render_device final : public i_render {
public:
    explicit render_device(base::h_mes_objdesc* desc);
    ~render_device() override;

    // i_render
    IDirect3DDevice9* get_device() override;
    void set_gamma(float gamma, float bright, float contrast, bool calibrate, bool apply) override;
    void apply_gamma(u32* argb, u32 count, bool exact) override;
    const D3DSURFACE_DESC* get_back_buffer_desc() override;
    const D3DCAPS9* get_caps() override;
    HRESULT clear(u32 flags, u32 argb, float z, u32 stencil) override;
    HRESULT draw_indexed_primitive(u32 type, i32 base_vertex, u32 min_index, u32 vertex_count, u32 start_index,
                                   u32 primitive_count) override;
    HRESULT set_render_state(u32 state, u32 value) override;
    HRESULT set_indices(IDirect3DIndexBuffer9* indices) override;
    HRESULT set_stream_source(u32 stream, IDirect3DVertexBuffer9* buffer, u32 offset, u32 stride) override;
    HRESULT set_vertex_declaration(IDirect3DVertexDeclaration9* declaration) override;
    IDirect3DVertexDeclaration9* create_vertex_declaration(const D3DVERTEXELEMENT9* elements) override;
    IDirect3DVertexDeclaration9* create_vertex_declaration_from_fvf(u32 fvf) override;
    u32 fvf_of_declaration(IDirect3DVertexDeclaration9* declaration) override;
    void show_status_text(const char* text_key) override;
    void change_video_mode(const u32* size, const RECT* margins) override;
    void set_present_to_client_rect(const RECT* margins) override;
    const RECT* get_present_rect() override;
    float get_aspect() override;
    void hold_present(bool hold) override;
    HRESULT set_texture(u32 stage, IDirect3DBaseTexture9* texture, u32 max_mip_level, float lod_bias) override;
    HRESULT set_sampler_state(u32 stage, u32 type, u32 value) override;
    HRESULT set_render_target(u32 index, IDirect3DSurface9* surface) override;
    void set_active(bool active) override;
    bool is_active() override;
    void set_anisotropy(float t) override;
    float get_anisotropy() override;
    const D3DPRESENT_PARAMETERS* get_present_params() override;
    u32* get_aux_block() override;
    void force_reset() override;
    HRESULT evict_managed_resources() override;
    IDirect3DTexture9* create_texture(u32 width, u32 height, u32 levels, u32 usage, D3DFORMAT format,
                                      D3DPOOL pool) override;
    IDirect3DSurface9* create_render_target(u32 width, u32 height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                                            u32 quality, bool lockable) override;
    IDirect3DIndexBuffer9* create_index_buffer(u32 length, u32 usage, D3DFORMAT format, D3DPOOL pool) override;
    IDirect3DVertexBuffer9* create_vertex_buffer(u32 length, u32 usage, D3DPOOL pool) override;
    HRESULT draw_primitive_up(u32 type, u32 primitive_count, const void* vertices, u32 stride) override;
    IDirect3DSurface9* create_offscreen_plain_surface(u32 width, u32 height, D3DFORMAT format, D3DPOOL pool) override;
    u32 get_available_texture_mem() override;

    // The texture stages whose sampler values are cached.
    static constexpr u32 cached_stages = 16;

private:
    template <class T> using com = Microsoft::WRL::ComPtr<T>;

    // Construction and creation (render_device.cpp).
    void set_defaults();
    void read_init_params(h_ac_reader* reader);
    void read_video_params();
    void create_device();
    void check_settings();
    void choose_mode();
    void apply_window_style();
    void create_safe_surfaces();
    void release_device();

    // Messages and the frame (frame.cpp).
    void on_winmes(h_mes_winmes* msg);
    void on_tick(h_mes_tick* msg);
    void on_activate(h_mes_activate* msg);
    void on_generate(base::h_message* msg);
    void draw_frame();
    bool check_device();
    void invalidate_device();
    bool reset_device();
    void restore_device(bool show_text);
    // The frame-ahead limiter's queries: dropped with the default pool, made again at the restore,
    // and waited on before each present.
    void create_queries();
    void release_queries();
    void frame_ahead_wait();
    void render_scene();
    void apply_default_states();
    void record_default_states();
    void present_frame();
    void post_message(const char* name);
    void announce_reset();
    HWND window_handle() const;

    // Status texts and the info log (status.cpp).
    void show_status(const char* text_key);
    // Blackens the area and, unless quiet, centres the text in it.
    void draw_status_gdi(HDC dc, LONG width, LONG height, const char* text);
    void write_render_info();

    i_window* window_ = nullptr;
    i_pipeline* pipeline_ = nullptr;
    i_env* env_ = nullptr;

    i32 present_hold_ = 0;
    const char* pending_status_ = nullptr;
    com<IDirect3D9> direct3d_;
    com<IDirect3DDevice9> device_;
    D3DPRESENT_PARAMETERS present_params_{};
    D3DDEVTYPE device_type_ = D3DDEVTYPE_HAL;
    D3DDISPLAYMODE desktop_mode_{};
    D3DCAPS9 caps_{};
    u32 behaviour_flags_ =
        D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE | D3DCREATE_DISABLE_DRIVER_MANAGEMENT;
    float anisotropy_fraction_ = 0.0f;
    float aspect_ = 0.0f;
    u32 max_anisotropy_ = 1;
    u32 anisotropy_level_ = 1;
    u32 aux_block_[5] = {};
    D3DSURFACE_DESC back_buffer_desc_{};
    gamma_params gamma_;
    RECT present_rect_{};
    u32 generate_count_ = 0;
    u32 adapter_ = 0;
    u32 forced_aa_quality_ = 0;
    u32 stage_max_mip_[cached_stages] = {};
    float stage_lod_bias_[cached_stages] = {};
    com<IDirect3DSurface9> kept_render_target_;
    com<IDirect3DStateBlock9> default_state_block_;
    com<IDirect3DSurface9> safe_depth_surface_;
    com<IDirect3DSurface9> safe_render_target_;
    query_ring queries_;
    bool restore_pending_ = true;
    bool invalidated_ = false;
    bool changevm_pending_ = false; // a video-mode change waits for its restore to announce it
    bool desc_cached_ = false;
    bool first_restore_ = true;
    bool active_ = false;
    bool in_frame_ = false;
    bool in_scene_ = false;
    bool present_to_rect_ = false;
    bool full_desktop_ = false;
    bool paint_render_ = true;
    bool quiet_ = true;
    bool safe_mode_ = false;
    bool enable_safe_mode_ = false;
    bool multithreaded_ = false;
};

} // namespace render
