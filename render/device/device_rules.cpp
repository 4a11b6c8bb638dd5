/*
 * Works out device settings and colour corrections from plain values, so the results depend on the
 * arguments alone. The mode choice rewrites the caller's request in place, first the size and then
 * the refresh rate at that size. The gamma functions share one set of parameter limits: the ramp
 * evaluates the curve for each entry, while the recolouring can trade precision for a small table.
 */
#include "render/device/device_rules.h"

#include <cstdlib>

#include "core/maths.h"

namespace render {

namespace {

// Subtracts the smaller from the larger, as an unsigned difference would otherwise wrap to a huge
// value.
u32 distance(u32 a, u32 b)
{
    return a > b ? a - b : b - a;
}

// max(min(v, high), low), as every clamp of the curve.
float clamp(float v, float low, float high)
{
    return base::max_f(base::min_f(v, high), low);
}

u32 truncate_to_u32(float v)
{
    return static_cast<u32>(base::float_to_int(v));
}

} // namespace

bool choose_mode(const display_mode* modes, u32 count, display_mode* request)
{
    bool size_found = false;
    // Stays false when the size is missing and a rate was asked for, so the rate is then chosen
    // among the modes of the substitute size.
    bool exact = request->refresh == 0;
    for (u32 i = 0; i < count; ++i) {
        if (modes[i].width != request->width || modes[i].height != request->height)
            continue;
        size_found = true;
        if (modes[i].refresh == request->refresh)
            exact = true;
    }
    if (!size_found) {
        // The request is left untouched here.
        if (count == 0)
            return false;
        u32 best = 0;
        u32 best_distance = 0xFFFFFFFFu;
        for (u32 i = 0; i < count; ++i) {
            const u32 d = distance(modes[i].width, request->width) + distance(modes[i].height, request->height);
            // The largest start value lets the first mode in, and <= lets a later tie win. For
            // 1000 x 700, the mode 800 x 600 scores 300 and 1024 x 768 scores 92, so the second is
            // taken.
            if (d <= best_distance) {
                best = i;
                best_distance = d;
            }
        }
        request->width = modes[best].width;
        request->height = modes[best].height;
    }
    if (!exact) {
        u32 best_refresh = request->refresh;
        u32 best_distance = 0xFFFFFFFFu;
        for (u32 i = 0; i < count; ++i) {
            // The request now holds a size that exists in the list, so at least one mode gets past
            // this test.
            if (modes[i].width != request->width || modes[i].height != request->height)
                continue;
            const u32 d = distance(modes[i].refresh, request->refresh);
            if (d <= best_distance) {
                best_refresh = modes[i].refresh;
                best_distance = d;
            }
        }
        request->refresh = best_refresh;
    }
    return true;
}

bool keeps_window_mode(u32 width, u32 height, bool full_desktop, const D3DDISPLAYMODE& desktop)
{
    return width == 0 || full_desktop || (width == desktop.Width && height == desktop.Height);
}

u32 clamp_multisample_quality(u32 quality, u32 levels)
{
    if (quality < levels)
        return quality;
    // Valid qualities run from 0 to levels - 1, so 7 with 4 levels becomes 3. The test for zero
    // keeps the subtraction from wrapping.
    return levels ? levels - 1 : 0;
}

u32 behaviour_flags(u32 flags, u32 vertex_processing, bool multithreaded)
{
    const u32 processing = vertex_processing == 1   ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                           : vertex_processing == 2 ? D3DCREATE_MIXED_VERTEXPROCESSING
                                                    : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    // The mask clears the software, hardware and mixed bits together, because Direct3D accepts
    // exactly one of them; the caller's other flags survive.
    flags = (flags & ~0xE0u) | processing;
    if (multithreaded)
        flags |= D3DCREATE_MULTITHREADED;
    return flags;
}

u32 forced_video_megabytes(u32 force_vram)
{
    // Needed before the subtraction below, which would wrap for 0 and end up as 1024.
    if (force_vram == 0)
        return 0;
    const u32 step = force_vram - 1 < 2 ? force_vram - 1 : 2;
    return 256u << step;
}

bool has_stencil(D3DFORMAT depth_format)
{
    switch (depth_format) {
    case D3DFMT_D24S8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D24FS8:
    case D3DFMT_D15S1:
        return true;
    default:
        return false;
    }
}

u32 clear_flags(u32 flags, D3DFORMAT depth_format)
{
    if (flags == 0)
        flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    // Direct3D fails a clear that names a stencil the surface lacks. A request for the stencil
    // alone therefore comes back as 0.
    if (!has_stencil(depth_format))
        flags &= ~static_cast<u32>(D3DCLEAR_STENCIL);
    return flags;
}

float gamma_curve(const gamma_params& p, u32 i)
{
    const float c = clamp(p.contrast, 0.25f, 1.0f);
    const float t = static_cast<float>(i) * c * (1.0f / 255.0f);
    const float b = clamp(p.bright, 0.25f, 0.75f);
    // Brightness shifts the input by 2b - 1: nothing at 0.5, up by a half at 0.75 and down by a
    // half at 0.25.
    const float x = 2.0f * b - 1.0f + t;
    // The lower limit also keeps 1 / g finite.
    const float g = clamp(p.gamma, 0.25f, 3.5f);
    return clamp(base::fast_pow(x, 1.0f / g), 0.0f, 1.0f);
}

void gamma_ramp(const gamma_params& p, WORD out[256])
{
    for (u32 i = 0; i < 256; ++i)
        out[i] = static_cast<WORD>(truncate_to_u32(gamma_curve(p, i) * 65535.0f));
}

void apply_gamma(const gamma_params& p, u32* argb, u32 count, bool exact)
{
    u8 table[101];
    const float c = clamp(p.contrast, 0.25f, 1.0f);
    const float b = clamp(p.bright, 0.25f, 0.75f);
    if (!exact) {
        const float g = clamp(p.gamma, 0.25f, 3.5f);
        // The table holds only the power step, so it depends on gamma alone; contrast and
        // brightness are applied at each lookup. It is filled only for the inexact path, the one
        // that reads it.
        for (u32 k = 0; k <= 100; ++k)
            table[k] = static_cast<u8>(
                truncate_to_u32(255.0f * clamp(base::fast_pow(static_cast<float>(k) * 0.01f, 1.0f / g), 0.0f, 1.0f)));
    }
    auto channel = [&](u32 v) -> u32 {
        if (exact)
            return truncate_to_u32(gamma_curve(p, v) * 255.0f);
        // The clamp to 0..1 keeps the index within 0 to 100. With default parameters 128 and 130
        // both land on entry 50, which is the precision given up.
        const float x = clamp(static_cast<float>(v) * c / 255.0f + 2.0f * b - 1.0f, 0.0f, 1.0f);
        return table[truncate_to_u32(100.0f * x)];
    };
    for (u32 i = 0; i < count; ++i) {
        const u32 v = argb[i];
        argb[i] =
            (v & 0xFF000000u) | channel((v >> 16) & 0xFF) << 16 | channel((v >> 8) & 0xFF) << 8 | channel(v & 0xFF);
    }
}

u32 anisotropy_level(float t, u32 max_anisotropy)
{
    t = clamp(t, 0.0f, 1.0f);
    // Runs linearly from 1 at t = 0 to the maximum at t = 1: 16 with t = 0.5 gives 8.5, truncated
    // to 8.
    const float level_f = static_cast<float>(max_anisotropy) * t + (1.0f - t);
    u32 level = truncate_to_u32(level_f);
    if (level > max_anisotropy)
        level = max_anisotropy;
    // Lifts the result back to 1 when the maximum itself is 0.
    return level < 1 ? 1 : level;
}

} // namespace render
