// The operations through which every other object reaches the device. Most pass straight
// through; the creators of default-pool resources evict the managed ones first.
#include <d3dx9.h>

#include <cmath>
#include <cstring>

#include "core/maths.h"

#include "render/device/render_device.h"

namespace render {

namespace {

// The object that a creation call wrote to *object, or null (releasing anything written) when it
// failed. Takes the call's result first, so the object is read only after the call.
template <class T> T* created_or_null(HRESULT hr, T* const* object)
{
    // The creators below start their pointer as null, so on failure the read of *object sees
    // either null or something the call did write.
    if (SUCCEEDED(hr))
        return *object;
    if (*object)
        (*object)->Release();
    return nullptr;
}

} // namespace

// Hands out a borrowed pointer: no reference is added, so a caller that keeps it must AddRef it
// and must not Release it otherwise.
IDirect3DDevice9* render_device::get_device()
{
    return device_.Get();
}

void render_device::set_gamma(float gamma, float bright, float contrast, bool calibrate, bool apply)
{
    // The values are kept even when nothing is applied, so apply_gamma uses them at once and
    // create_device can send them to a device made later.
    gamma_ = {gamma, bright, contrast};
    if (!apply || !device_)
        return;
    D3DGAMMARAMP ramp{};
    // One curve serves all three channels: it is computed into red and copied to green and blue,
    // which keeps greys neutral.
    gamma_ramp(gamma_, ramp.red);
    std::copy(std::begin(ramp.red), std::end(ramp.red), ramp.green);
    std::copy(std::begin(ramp.red), std::end(ramp.red), ramp.blue);
    device_->SetGammaRamp(0, calibrate ? D3DSGR_CALIBRATE : D3DSGR_NO_CALIBRATION, &ramp);
}

void render_device::apply_gamma(u32* argb, u32 count, bool exact)
{
    // The qualifier is needed because the member hides the free function of the same name.
    render::apply_gamma(gamma_, argb, count, exact);
}

// Queries the back buffer once and then answers from the cache. A failed query leaves the cache
// unmarked, so the next call tries again; the result is never null, but its fields stay zero until
// a query has succeeded.
const D3DSURFACE_DESC* render_device::get_back_buffer_desc()
{
    if (!desc_cached_) {
        com<IDirect3DSurface9> back_buffer;
        if (SUCCEEDED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back_buffer.GetAddressOf())) &&
            SUCCEEDED(back_buffer->GetDesc(&back_buffer_desc_)))
            desc_cached_ = true;
    }
    return &back_buffer_desc_;
}

const D3DCAPS9* render_device::get_caps()
{
    return &caps_;
}

HRESULT render_device::clear(u32 flags, u32 argb, float z, u32 stencil)
{
    // Direct3D fails a Clear that names a depth or stencil buffer that is not there, hence the
    // pass through clear_flags with the depth format. With no rectangles the clear covers the
    // current viewport.
    return device_->Clear(0, nullptr, clear_flags(flags, present_params_.AutoDepthStencilFormat), argb, z, stencil);
}

HRESULT render_device::draw_indexed_primitive(u32 type, i32 base_vertex, u32 min_index, u32 vertex_count,
                                              u32 start_index, u32 primitive_count)
{
    return device_->DrawIndexedPrimitive(static_cast<D3DPRIMITIVETYPE>(type), base_vertex, min_index, vertex_count,
                                         start_index, primitive_count);
}

HRESULT render_device::set_render_state(u32 state, u32 value)
{
    return device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
}

HRESULT render_device::set_indices(IDirect3DIndexBuffer9* indices)
{
    return device_->SetIndices(indices);
}

HRESULT render_device::set_stream_source(u32 stream, IDirect3DVertexBuffer9* buffer, u32 offset, u32 stride)
{
    return device_->SetStreamSource(stream, buffer, offset, stride);
}

HRESULT render_device::set_vertex_declaration(IDirect3DVertexDeclaration9* declaration)
{
    return device_->SetVertexDeclaration(declaration);
}

// The element list must end with D3DDECL_END. The caller owns the one reference of the result, as
// with the other creators here.
IDirect3DVertexDeclaration9* render_device::create_vertex_declaration(const D3DVERTEXELEMENT9* elements)
{
    IDirect3DVertexDeclaration9* declaration = nullptr;
    return created_or_null(device_->CreateVertexDeclaration(elements, &declaration), &declaration);
}

IDirect3DVertexDeclaration9* render_device::create_vertex_declaration_from_fvf(u32 fvf)
{
    // MAX_FVF_DECL_SIZE has room for the longest declaration plus its end marker.
    D3DVERTEXELEMENT9 elements[MAX_FVF_DECL_SIZE] = {};
    if (FAILED(D3DXDeclaratorFromFVF(fvf, elements)))
        return nullptr;
    return create_vertex_declaration(elements);
}

// Returns 0 both when a call fails and when the layout cannot be expressed as an FVF code, so 0
// means that there is no code to use.
u32 render_device::fvf_of_declaration(IDirect3DVertexDeclaration9* declaration)
{
    D3DVERTEXELEMENT9 elements[MAX_FVF_DECL_SIZE] = {};
    UINT count = MAX_FVF_DECL_SIZE;
    DWORD fvf = 0;
    if (FAILED(declaration->GetDeclaration(elements, &count)) || FAILED(D3DXFVFFromDeclarator(elements, &fvf)))
        return 0;
    return fvf;
}

void render_device::set_present_to_client_rect(const RECT* margins)
{
    // Null only turns the mode off; present_rect_ keeps its last value.
    if (!margins) {
        present_to_rect_ = false;
        return;
    }
    present_to_rect_ = true;
    RECT rc{};
    GetClientRect(window_handle(), &rc);
    // Margins are measured inwards from each edge: a 1280 x 720 client area with margins 10, 20,
    // 30, 40 gives {10, 20, 1250, 680}. The rectangle is fixed at this call and does not follow a
    // later resize of the window.
    present_rect_ = {rc.left + margins->left, rc.top + margins->top, rc.right - margins->right,
                     rc.bottom - margins->bottom};
}

const RECT* render_device::get_present_rect()
{
    return &present_rect_;
}

// A positive aspect from the video settings wins over the back buffer's shape. Otherwise 1920 x
// 1080 gives about 1.778; the reciprocal is approximate, so do not compare the result for
// equality.
float render_device::get_aspect()
{
    if (aspect_ > 0.0f)
        return aspect_;
    // Through the processor's approximate reciprocal, as every aspect of the engine is taken.
    const D3DSURFACE_DESC* desc = get_back_buffer_desc();
    return static_cast<float>(desc->Width) * base::approx_reciprocal(static_cast<float>(desc->Height));
}

void render_device::hold_present(bool hold)
{
    // A count rather than a flag, so holds nest: after two calls with true it takes two with false
    // to get back to zero.
    present_hold_ += hold ? 1 : -1;
}

HRESULT render_device::set_texture(u32 stage, IDirect3DBaseTexture9* texture, u32 max_mip_level, float lod_bias)
{
    // Stages past the caches go straight to the device.
    if (stage < cached_stages) {
        // The cache starts at zero, which is also Direct3D's default for both the maximum mip
        // level and the bias, so an untouched stage needs no call.
        if (stage_max_mip_[stage] != max_mip_level) {
            device_->SetSamplerState(stage, D3DSAMP_MAXMIPLEVEL, max_mip_level);
            stage_max_mip_[stage] = max_mip_level;
        }
        if (std::fabs(stage_lod_bias_[stage] - lod_bias) > 0.000001f) {
            DWORD bits;
            // The sampler state takes a DWORD that carries the float's bit pattern. A bias of -0.5
            // must arrive as 0xBF000000; a numeric conversion would turn it into 0.
            std::memcpy(&bits, &lod_bias, sizeof bits);
            device_->SetSamplerState(stage, D3DSAMP_MIPMAPLODBIAS, bits);
            stage_lod_bias_[stage] = lod_bias;
        }
    }
    return device_->SetTexture(stage, texture);
}

// Goes past the caches of set_texture, so the maximum mip level and the bias of a cached stage
// should be changed through set_texture.
HRESULT render_device::set_sampler_state(u32 stage, u32 type, u32 value)
{
    return device_->SetSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(type), value);
}

// Target 0 remembers what was bound before the first override. Setting A, then B, then null brings
// back the original target, not A, because only the first override saves it.
HRESULT render_device::set_render_target(u32 index, IDirect3DSurface9* surface)
{
    if (index != 0)
        return device_->SetRenderTarget(index, surface);
    if (surface) {
        if (!kept_render_target_)
            device_->GetRenderTarget(0, kept_render_target_.ReleaseAndGetAddressOf());
        return device_->SetRenderTarget(0, surface);
    }
    // With nothing kept this passes null for target 0, which Direct3D rejects, and that error is
    // returned. The kept reference is dropped either way, since a held back buffer would make a
    // device reset fail.
    const HRESULT hr = device_->SetRenderTarget(0, kept_render_target_.Get());
    kept_render_target_.Reset();
    return hr;
}

void render_device::set_active(bool active)
{
    active_ = active;
}

bool render_device::is_active()
{
    return active_;
}

void render_device::set_anisotropy(float t)
{
    t = base::max_f(base::min_f(t, 1.0f), 0.0f);
    anisotropy_fraction_ = t;
    const u32 level = anisotropy_level(t, max_anisotropy_);
    // A state block recorded under another level is out of date and is dropped; a changed fraction
    // that maps to the same level keeps it.
    if (level != anisotropy_level_)
        default_state_block_.Reset();
    anisotropy_level_ = level;
}

float render_device::get_anisotropy()
{
    return anisotropy_fraction_;
}

const D3DPRESENT_PARAMETERS* render_device::get_present_params()
{
    return &present_params_;
}

u32* render_device::get_aux_block()
{
    return aux_block_;
}

HRESULT render_device::evict_managed_resources()
{
    return device_->EvictManagedResources();
}

IDirect3DTexture9* render_device::create_texture(u32 width, u32 height, u32 levels, u32 usage, D3DFORMAT format,
                                                 D3DPOOL pool)
{
    // Default-pool resources need video memory of their own, whereas managed ones have a system
    // copy and can be uploaded again, so they make room first.
    if (pool == D3DPOOL_DEFAULT)
        evict_managed_resources();
    IDirect3DTexture9* texture = nullptr;
    // The D3DX call may adjust a size, level count or format that the device does not support, so
    // the texture can differ from the request.
    return created_or_null(D3DXCreateTexture(device_.Get(), width, height, levels, usage, format, pool, &texture),
                           &texture);
}

IDirect3DSurface9* render_device::create_render_target(u32 width, u32 height, D3DFORMAT format,
                                                       D3DMULTISAMPLE_TYPE multisample, u32 quality, bool lockable)
{
    // No pool test here: render targets live in the default pool.
    evict_managed_resources();
    IDirect3DSurface9* surface = nullptr;
    return created_or_null(
        device_->CreateRenderTarget(width, height, format, multisample, quality, lockable, &surface, nullptr),
        &surface);
}

IDirect3DIndexBuffer9* render_device::create_index_buffer(u32 length, u32 usage, D3DFORMAT format, D3DPOOL pool)
{
    if (pool == D3DPOOL_DEFAULT)
        evict_managed_resources();
    IDirect3DIndexBuffer9* buffer = nullptr;
    return created_or_null(device_->CreateIndexBuffer(length, usage, format, pool, &buffer, nullptr), &buffer);
}

IDirect3DVertexBuffer9* render_device::create_vertex_buffer(u32 length, u32 usage, D3DPOOL pool)
{
    if (pool == D3DPOOL_DEFAULT)
        evict_managed_resources();
    IDirect3DVertexBuffer9* buffer = nullptr;
    // An FVF of 0 makes a buffer without a fixed layout; the vertex declaration describes it at
    // draw time.
    return created_or_null(device_->CreateVertexBuffer(length, usage, 0, pool, &buffer, nullptr), &buffer);
}

HRESULT render_device::draw_primitive_up(u32 type, u32 primitive_count, const void* vertices, u32 stride)
{
    // Direct3D clears stream 0 after this call, so the next draw from a vertex buffer must set its
    // stream source again.
    return device_->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(type), primitive_count, vertices, stride);
}

IDirect3DSurface9* render_device::create_offscreen_plain_surface(u32 width, u32 height, D3DFORMAT format, D3DPOOL pool)
{
    if (pool == D3DPOOL_DEFAULT)
        evict_managed_resources();
    IDirect3DSurface9* surface = nullptr;
    return created_or_null(device_->CreateOffscreenPlainSurface(width, height, format, pool, &surface, nullptr),
                           &surface);
}

u32 render_device::get_available_texture_mem()
{
    // A rounded estimate in bytes, not an exact figure to budget against.
    return device_->GetAvailableTextureMem();
}

} // namespace render
