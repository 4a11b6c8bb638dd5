#pragma once
// i_render: the renderer's Direct3D 9 device, linked as "i_render":"render". It owns the Direct3D
// object and the device, chooses the display mode from its creation section and the environment's
// video section, drives one frame per "tick" (or WM_PAINT) and keeps the device usable across a
// lost device and a video-mode change, telling every object with "reninv" and "renres".
//
// Every other renderer object and the cockpit reach Direct3D only through these operations.
// Everything but get_device needs the device, which exists from the first "generate" on.
// All calls come from the thread that sends the engine's messages.
#include <d3d9.h>

#include "core/errors.h"
#include "core/object.h"

class i_render : public base::i_object {
public:
    // No Direct3D 9, or no device could be created.
    class h_except_render : public errors::h_except {
    public:
        h_except_render() : h_except("txt_err_render", {}) {}
    };

    using base::i_object::i_object;

    // Null before the first "generate".
    virtual IDirect3DDevice9* get_device() = 0;
    // Stores the curve's parameters; apply sets the ramp of swap chain 0 from them.
    virtual void set_gamma(float gamma, float bright, float contrast, bool calibrate, bool apply) = 0;
    // Rewrites ARGB colours in place through the gamma curve, alpha kept; not exact uses a
    // 101-step table.
    virtual void apply_gamma(u32* argb, u32 count, bool exact) = 0;
    // Back buffer 0, read once and cached until the next reset.
    virtual const D3DSURFACE_DESC* get_back_buffer_desc() = 0;
    virtual const D3DCAPS9* get_caps() = 0;
    // flags: 1 target, 2 depth, 4 stencil; 0 means all three. Stencil is dropped when the depth
    // format has none.
    virtual HRESULT clear(u32 flags, u32 argb, float z, u32 stencil) = 0;
    virtual HRESULT draw_indexed_primitive(u32 type, i32 base_vertex, u32 min_index, u32 vertex_count, u32 start_index,
                                           u32 primitive_count) = 0;
    virtual HRESULT set_render_state(u32 state, u32 value) = 0;
    virtual HRESULT set_indices(IDirect3DIndexBuffer9* indices) = 0;
    virtual HRESULT set_stream_source(u32 stream, IDirect3DVertexBuffer9* buffer, u32 offset, u32 stride) = 0;
    virtual HRESULT set_vertex_declaration(IDirect3DVertexDeclaration9* declaration) = 0;
    // The caller owns the returned reference; null on failure.
    virtual IDirect3DVertexDeclaration9* create_vertex_declaration(const D3DVERTEXELEMENT9* elements) = 0;
    virtual IDirect3DVertexDeclaration9* create_vertex_declaration_from_fvf(u32 fvf) = 0;
    // 0 when the declaration has no FVF form.
    virtual u32 fvf_of_declaration(IDirect3DVertexDeclaration9* declaration) = 0;
    // Shows the text of a text key over the window now and instead of the next present.
    virtual void show_status_text(const char* text_key) = 0;
    // Windowed only: resizes the window (size = width, height, or null), resets the device to the
    // new client size and posts "changevm". margins, when given, inset the presented rectangle.
    virtual void change_video_mode(const u32* size, const RECT* margins) = 0;
    // Null presents the whole back buffer; margins inset the window's client rectangle.
    virtual void set_present_to_client_rect(const RECT* margins) = 0;
    virtual const RECT* get_present_rect() = 0;
    // The "aspect" setting when above 0, else back-buffer width / height.
    virtual float get_aspect() = 0;
    // Counted: while more holds than releases, nothing is presented and no status text drawn.
    virtual void hold_present(bool hold) = 0;
    // Sends the stage's max mip level and LOD bias only when they change; stage 0..15.
    virtual HRESULT set_texture(u32 stage, IDirect3DBaseTexture9* texture, u32 max_mip_level, float lod_bias) = 0;
    virtual HRESULT set_sampler_state(u32 stage, u32 type, u32 value) = 0;
    // Index 0: the device's own target is kept while another is set; null sets it back.
    virtual HRESULT set_render_target(u32 index, IDirect3DSurface9* surface) = 0;
    virtual void set_active(bool active) = 0;
    virtual bool is_active() = 0;
    // t in 0..1 between no anisotropy and the adapter's maximum.
    virtual void set_anisotropy(float t) = 0;
    virtual float get_anisotropy() = 0;
    virtual const D3DPRESENT_PARAMETERS* get_present_params() = 0;
    // Five spare words for callers; the device never reads them.
    virtual u32* get_aux_block() = 0;
    // Sends "reninv" and "renres" without resetting the device.
    virtual void force_reset() = 0;
    virtual HRESULT evict_managed_resources() = 0;
    // The creators below return a reference that the caller owns, or null; those that allocate in
    // the default pool evict managed resources first.
    virtual IDirect3DTexture9* create_texture(u32 width, u32 height, u32 levels, u32 usage, D3DFORMAT format,
                                              D3DPOOL pool) = 0;
    virtual IDirect3DSurface9* create_render_target(u32 width, u32 height, D3DFORMAT format,
                                                    D3DMULTISAMPLE_TYPE multisample, u32 quality, bool lockable) = 0;
    virtual IDirect3DIndexBuffer9* create_index_buffer(u32 length, u32 usage, D3DFORMAT format, D3DPOOL pool) = 0;
    virtual IDirect3DVertexBuffer9* create_vertex_buffer(u32 length, u32 usage, D3DPOOL pool) = 0;
    virtual HRESULT draw_primitive_up(u32 type, u32 primitive_count, const void* vertices, u32 stride) = 0;
    virtual IDirect3DSurface9* create_offscreen_plain_surface(u32 width, u32 height, D3DFORMAT format,
                                                              D3DPOOL pool) = 0;
    // Bytes.
    virtual u32 get_available_texture_mem() = 0;
};
