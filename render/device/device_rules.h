#pragma once
// The render device's rules that are plain computations: display-mode choice, multisample
// fall-back, creation flags, the gamma curve and the anisotropy level. None touches a device.
#include <d3d9.h>

#include "core/types.h"

namespace render {

struct display_mode {
    u32 width;
    u32 height;
    u32 refresh; // Hz
};

// The full-screen mode nearest to the requested one, in enumeration order. A missing size takes
// the mode with the smallest |dw| + |dh|, a missing refresh rate the nearest one at that size;
// ties go to the later mode. A requested refresh of 0 is taken as it stands. False when there are
// no modes at all (the device then stays windowed).
bool choose_mode(const display_mode* modes, u32 count, display_mode* request);

// Windowed mode survives only without a back-buffer size, with full_desktop, or at the desktop size.
bool keeps_window_mode(u32 width, u32 height, bool full_desktop, const D3DDISPLAYMODE& desktop);

// The quality clamped to the levels that the adapter reports (0 when it reports none).
u32 clamp_multisample_quality(u32 quality, u32 levels);

// The D3DCREATE flags: vertex processing 1 hardware, 2 mixed, anything else software.
u32 behaviour_flags(u32 flags, u32 vertex_processing, bool multithreaded);

// "force_vram" 1, 2, 3 or more as 256, 512 or 1024 megabytes; 0 when none is forced.
u32 forced_video_megabytes(u32 force_vram);

// True for the depth formats that hold a stencil.
bool has_stencil(D3DFORMAT depth_format);
// The clear flags that the depth format allows; 0 means all three.
u32 clear_flags(u32 flags, D3DFORMAT depth_format);

struct gamma_params {
    float gamma = 1.0f;
    float bright = 0.5f;
    float contrast = 1.0f;
};

// The curve at i / 255, in 0..1, with the parameters clamped to their ranges.
float gamma_curve(const gamma_params& p, u32 i);
// One channel of the device's ramp: truncate(curve(i) * 65535) for i = 0..255.
void gamma_ramp(const gamma_params& p, WORD out[256]);
// Rewrites ARGB colours in place, alpha kept. Exact runs the curve; otherwise a 101-step table.
void apply_gamma(const gamma_params& p, u32* argb, u32 count, bool exact);

// The level between 1 and max_anisotropy that the fraction t (clamped to 0..1) selects.
u32 anisotropy_level(float t, u32 max_anisotropy);

} // namespace render
