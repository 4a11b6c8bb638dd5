#pragma once
// Reading a device's pictures back in the renderer's tests, and saving them to look at.
#include <d3d9.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "core/types.h"

namespace test {

// Owns a reference that a creator returned. (The toolchain's ComPtr::Attach adds a reference of
// its own, unlike the original, so it must not be used for this.)
template <class T> Microsoft::WRL::ComPtr<T> adopt(T* created)
{
    Microsoft::WRL::ComPtr<T> p;
    *p.GetAddressOf() = created;
    return p;
}

// The pixels of a render target as X8R8G8B8 or A8R8G8B8 words, row after row; empty when the
// surface cannot be read.
struct picture {
    u32 width = 0;
    u32 height = 0;
    std::vector<u32> pixels;

    u32 at(u32 x, u32 y) const { return pixels[y * width + x]; }
    // The pixel with its alpha byte dropped.
    u32 rgb(u32 x, u32 y) const { return at(x, y) & 0xFFFFFF; }
};

picture read_surface(IDirect3DDevice9* device, IDirect3DSurface9* target);
// Back buffer 0 as it stands.
picture read_back_buffer(IDirect3DDevice9* device);
// Saves back buffer 0 as a PNG file; false on failure.
bool save_back_buffer(IDirect3DDevice9* device, const std::string& path);

// True when every channel of a and b differs by at most tolerance.
bool near_colour(u32 a, u32 b, u32 tolerance);

} // namespace test
