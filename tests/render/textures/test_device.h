/*
 * Puts a live device behind i_render, together with the window and the descriptions its getters
 * hand out by pointer. The constructor fills this state and the destructor releases the device and
 * the window, so those pointers last only as long as the object. Calls about presentation, gamma
 * and activity do nothing or return fixed values, while drawing, state and most creation calls go
 * on to the device.
 */
#pragma once
// A real Direct3D 9 device in a hidden window of its own, behind the render device's interface,
// for the tests of the objects that draw before the render device itself can be linked here.
// Only what those objects call is carried out; the rest reports failure.
#include <wrl/client.h>

#include "api/render/render.h"

namespace test {

class test_device : public i_render {
public:
    test_device(i_objman* manager, u32 width, u32 height);
    ~test_device() override;

    // True only once CreateDevice has succeeded; a missing window or Direct3D object also ends up
    // here as a null device.
    bool ok() const { return device_ != nullptr; }
    // Reads back the back buffer's pixel (ARGB).
    u32 pixel(u32 x, u32 y);
    // Written by set_texture, before the device is called, so a bind that the device refuses is
    // counted too. Nothing here sets the count back to zero.
    u32 textures_set = 0;
    u32 last_max_mip = 0;
    float last_lod_bias = 0.0f;

    // A borrowed pointer: no reference is added for the caller.
    IDirect3DDevice9* get_device() override { return device_.Get(); }
    void set_gamma(float, float, float, bool, bool) override {}
    void apply_gamma(u32*, u32, bool) override {}
    const D3DSURFACE_DESC* get_back_buffer_desc() override { return &back_buffer_; }
    const D3DCAPS9* get_caps() override { return &caps_; }
    HRESULT clear(u32 flags, u32 argb, float z, u32 stencil) override;
    HRESULT draw_indexed_primitive(u32 type, i32 base_vertex, u32 min_index, u32 vertex_count, u32 start_index,
                                   u32 primitive_count) override;
    HRESULT set_render_state(u32 state, u32 value) override;
    HRESULT set_indices(IDirect3DIndexBuffer9* indices) override;
    HRESULT set_stream_source(u32 stream, IDirect3DVertexBuffer9* buffer, u32 offset, u32 stride) override;
    HRESULT set_vertex_declaration(IDirect3DVertexDeclaration9* declaration) override;
    IDirect3DVertexDeclaration9* create_vertex_declaration(const D3DVERTEXELEMENT9* elements) override;
    IDirect3DVertexDeclaration9* create_vertex_declaration_from_fvf(u32) override { return nullptr; }
    u32 fvf_of_declaration(IDirect3DVertexDeclaration9*) override { return 0; }
    void show_status_text(const char*) override {}
    void change_video_mode(const u32*, const RECT*) override {}
    void set_present_to_client_rect(const RECT*) override {}
    const RECT* get_present_rect() override { return &present_rect_; }
    // Meaningful only after the constructor has read the back buffer's description, since both
    // sizes are zero until then. A 640 x 480 buffer gives about 1.33.
    float get_aspect() override { return float(back_buffer_.Width) / float(back_buffer_.Height); }
    void hold_present(bool) override {}
    HRESULT set_texture(u32 stage, IDirect3DBaseTexture9* texture, u32 max_mip_level, float lod_bias) override;
    HRESULT set_sampler_state(u32 stage, u32 type, u32 value) override;
    // An error code rather than a silent success, so a caller that checks the result sees that the
    // target was not switched.
    HRESULT set_render_target(u32, IDirect3DSurface9*) override { return E_NOTIMPL; }
    void set_active(bool) override {}
    bool is_active() override { return true; }
    void set_anisotropy(float) override {}
    float get_anisotropy() override { return 0.0f; }
    const D3DPRESENT_PARAMETERS* get_present_params() override { return &params_; }
    // Gives out the array itself, so what a caller writes there is seen by the next one.
    u32* get_aux_block() override { return aux_; }
    void force_reset() override {}
    HRESULT evict_managed_resources() override;
    IDirect3DTexture9* create_texture(u32 width, u32 height, u32 levels, u32 usage, D3DFORMAT format,
                                      D3DPOOL pool) override;
    IDirect3DSurface9* create_render_target(u32, u32, D3DFORMAT, D3DMULTISAMPLE_TYPE, u32, bool) override
    {
        return nullptr;
    }
    IDirect3DIndexBuffer9* create_index_buffer(u32 length, u32 usage, D3DFORMAT format, D3DPOOL pool) override;
    IDirect3DVertexBuffer9* create_vertex_buffer(u32 length, u32 usage, D3DPOOL pool) override;
    HRESULT draw_primitive_up(u32 type, u32 primitive_count, const void* vertices, u32 stride) override;
    IDirect3DSurface9* create_offscreen_plain_surface(u32 width, u32 height, D3DFORMAT format, D3DPOOL pool) override;
    // Unlike the forwarding calls, this one also works without a device and then reports 0.
    u32 get_available_texture_mem() override { return device_ ? device_->GetAvailableTextureMem() : 0; }

private:
    // A plain handle, so the destructor has to destroy it by hand.
    HWND window_ = nullptr;
    Microsoft::WRL::ComPtr<IDirect3D9> d3d_;
    Microsoft::WRL::ComPtr<IDirect3DDevice9> device_;
    // Handed to CreateDevice and then kept, so get_present_params shows what the device was made
    // with.
    D3DPRESENT_PARAMETERS params_{};
    D3DSURFACE_DESC back_buffer_{};
    D3DCAPS9 caps_{};
    // Never written after this, so get_present_rect gives an empty rectangle.
    RECT present_rect_{};
    u32 aux_[5] = {};
};

} // namespace test
