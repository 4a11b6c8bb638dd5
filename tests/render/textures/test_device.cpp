/*
 * Creates a hidden popup window with a hardware Direct3D 9 device on it and forwards drawing,
 * state and creation calls to that device. The constructor returns early when the window, the
 * Direct3D object or the device cannot be made, so ok() has to be checked before the forwarding
 * methods, which use the device directly. Binding a texture also records its arguments, and
 * pixel() relies on the back buffer having been made lockable.
 */
#include "tests/render/textures/test_device.h"

namespace test {

test_device::test_device(i_objman* manager, u32 width, u32 height) : i_render(manager, "i_render", "render")
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "engine_test_device";
    // The class is never unregistered, so for a second device in the same process this call fails
    // and the window is made from the class already there.
    RegisterClassA(&wc);
    // Without WS_VISIBLE the window stays hidden, and a popup has no frame, so its client area is
    // the full width by height.
    window_ = CreateWindowA(wc.lpszClassName, "test", WS_POPUP, 0, 0, int(width), int(height), nullptr, nullptr,
                            wc.hInstance, nullptr);
    // Attach takes over the reference that Direct3DCreate9 returns instead of adding one.
    d3d_.Attach(Direct3DCreate9(D3D_SDK_VERSION));
    if (!d3d_ || !window_)
        return;
    params_.BackBufferWidth = width;
    params_.BackBufferHeight = height;
    params_.BackBufferFormat = D3DFMT_X8R8G8B8;
    params_.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params_.hDeviceWindow = window_;
    params_.Windowed = TRUE;
    params_.EnableAutoDepthStencil = TRUE;
    params_.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Locking the back buffer in pixel() fails without this flag.
    params_.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    params_.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  &params_, device_.GetAddressOf())))
        return;
    device_->GetDeviceCaps(&caps_);
    IDirect3DSurface9* bb = nullptr;
    device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    bb->GetDesc(&back_buffer_);
    // GetBackBuffer added a reference; only the description is kept, not the surface.
    bb->Release();
}

test_device::~test_device()
{
    // The device goes before the Direct3D object that made it and before the window it presents
    // to.
    device_.Reset();
    d3d_.Reset();
    if (window_)
        DestroyWindow(window_);
}

u32 test_device::pixel(u32 x, u32 y)
{
    IDirect3DSurface9* bb = nullptr;
    device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    D3DLOCKED_RECT locked{};
    // The locked rectangle holds just the wanted pixel, so pBits points straight at it and the
    // pitch is not needed: (3, 5) gives {3, 5, 4, 6}.
    const RECT one = {LONG(x), LONG(y), LONG(x + 1), LONG(y + 1)};
    // Stays 0 when the lock fails, which reads the same as a black pixel.
    u32 value = 0;
    if (SUCCEEDED(bb->LockRect(&locked, &one, D3DLOCK_READONLY))) {
        value = *static_cast<const u32*>(locked.pBits);
        bb->UnlockRect();
    }
    bb->Release();
    return value;
}

HRESULT test_device::clear(u32 flags, u32 argb, float z, u32 stencil)
{
    // Zero flags mean everything: 7 is target (1), depth (2) and stencil (4) together.
    return device_->Clear(0, nullptr, flags ? flags : 7, argb, z, stencil);
}

HRESULT test_device::draw_indexed_primitive(u32 type, i32 base_vertex, u32 min_index, u32 vertex_count, u32 start_index,
                                            u32 primitive_count)
{
    return device_->DrawIndexedPrimitive(D3DPRIMITIVETYPE(type), base_vertex, min_index, vertex_count, start_index,
                                         primitive_count);
}

HRESULT test_device::set_render_state(u32 state, u32 value)
{
    return device_->SetRenderState(D3DRENDERSTATETYPE(state), value);
}

HRESULT test_device::set_indices(IDirect3DIndexBuffer9* indices)
{
    return device_->SetIndices(indices);
}

HRESULT test_device::set_stream_source(u32 stream, IDirect3DVertexBuffer9* buffer, u32 offset, u32 stride)
{
    return device_->SetStreamSource(stream, buffer, offset, stride);
}

HRESULT test_device::set_vertex_declaration(IDirect3DVertexDeclaration9* declaration)
{
    return device_->SetVertexDeclaration(declaration);
}

IDirect3DVertexDeclaration9* test_device::create_vertex_declaration(const D3DVERTEXELEMENT9* elements)
{
    // Stays null when the device refuses; otherwise the caller owns the one reference. The other
    // create methods work the same way.
    IDirect3DVertexDeclaration9* out = nullptr;
    device_->CreateVertexDeclaration(elements, &out);
    return out;
}

HRESULT test_device::set_texture(u32 stage, IDirect3DBaseTexture9* texture, u32 max_mip_level, float lod_bias)
{
    ++textures_set;
    last_max_mip = max_mip_level;
    last_lod_bias = lod_bias;
    // The mip limit goes to the sampler of the same number as the stage. The bias is only recorded
    // in last_lod_bias and does not reach the device.
    device_->SetSamplerState(stage, D3DSAMP_MAXMIPLEVEL, max_mip_level);
    return device_->SetTexture(stage, texture);
}

HRESULT test_device::set_sampler_state(u32 stage, u32 type, u32 value)
{
    return device_->SetSamplerState(stage, D3DSAMPLERSTATETYPE(type), value);
}

HRESULT test_device::evict_managed_resources()
{
    return device_->EvictManagedResources();
}

IDirect3DTexture9* test_device::create_texture(u32 width, u32 height, u32 levels, u32 usage, D3DFORMAT format,
                                               D3DPOOL pool)
{
    IDirect3DTexture9* out = nullptr;
    device_->CreateTexture(width, height, levels, usage, format, pool, &out, nullptr);
    return out;
}

IDirect3DIndexBuffer9* test_device::create_index_buffer(u32 length, u32 usage, D3DFORMAT format, D3DPOOL pool)
{
    IDirect3DIndexBuffer9* out = nullptr;
    device_->CreateIndexBuffer(length, usage, format, pool, &out, nullptr);
    return out;
}

IDirect3DVertexBuffer9* test_device::create_vertex_buffer(u32 length, u32 usage, D3DPOOL pool)
{
    IDirect3DVertexBuffer9* out = nullptr;
    // An FVF of 0 leaves the vertex layout to the declaration set separately.
    device_->CreateVertexBuffer(length, usage, 0, pool, &out, nullptr);
    return out;
}

HRESULT test_device::draw_primitive_up(u32 type, u32 primitive_count, const void* vertices, u32 stride)
{
    return device_->DrawPrimitiveUP(D3DPRIMITIVETYPE(type), primitive_count, vertices, stride);
}

IDirect3DSurface9* test_device::create_offscreen_plain_surface(u32 width, u32 height, D3DFORMAT format, D3DPOOL pool)
{
    IDirect3DSurface9* out = nullptr;
    device_->CreateOffscreenPlainSurface(width, height, format, pool, &out, nullptr);
    return out;
}

} // namespace test
