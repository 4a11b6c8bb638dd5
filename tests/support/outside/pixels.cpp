/*
 * Copies what the device has drawn into memory the CPU can read, saves it as an image, and
 * compares colours within a tolerance. read_back_buffer fetches the back buffer and passes it to
 * read_surface, which does the copying, while save_back_buffer hands it straight to D3DX. A failed
 * device call gives an empty picture or false, so check the result before indexing pixels.
 */
#include "tests/support/outside/pixels.h"

#include <d3dx9.h>
#include <wrl/client.h>

#include <cstdlib>
#include <cstring>

namespace test {

using Microsoft::WRL::ComPtr;

picture read_surface(IDirect3DDevice9* device, IDirect3DSurface9* target)
{
    picture out;
    D3DSURFACE_DESC desc{};
    if (FAILED(target->GetDesc(&desc)))
        return out;
    ComPtr<IDirect3DSurface9> copy;
    // GetRenderTargetData needs a system-memory surface of the target's own size and format, hence
    // the description read first.
    if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                   copy.GetAddressOf(), nullptr)) ||
        FAILED(device->GetRenderTargetData(target, copy.Get())))
        return out;
    D3DLOCKED_RECT locked{};
    if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return out;
    out.width = desc.Width;
    out.height = desc.Height;
    out.pixels.resize(static_cast<std::size_t>(desc.Width) * desc.Height);
    // Pitch may exceed the bytes of a row, so each row is copied by itself: at width 320 that is
    // 1280 bytes.
    for (u32 y = 0; y < desc.Height; ++y)
        std::memcpy(&out.pixels[static_cast<std::size_t>(y) * desc.Width],
                    static_cast<const char*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch,
                    desc.Width * 4u);
    copy->UnlockRect();
    return out;
}

picture read_back_buffer(IDirect3DDevice9* device)
{
    ComPtr<IDirect3DSurface9> back_buffer;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back_buffer.GetAddressOf())))
        return {};
    return read_surface(device, back_buffer.Get());
}

bool save_back_buffer(IDirect3DDevice9* device, const std::string& path)
{
    ComPtr<IDirect3DSurface9> back_buffer;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back_buffer.GetAddressOf())))
        return false;
    return SUCCEEDED(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, back_buffer.Get(), nullptr, nullptr));
}

bool near_colour(u32 a, u32 b, u32 tolerance)
{
    for (u32 shift = 0; shift < 32; shift += 8) {
        // Signed, because a u32 difference would wrap: 0x10 against 0x12 gives -2, which passes a
        // tolerance of 2 and fails one of 1.
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (static_cast<u32>(std::abs(d)) > tolerance)
            return false;
    }
    return true;
}

} // namespace test
