#pragma once
// The overlays' rules as plain functions: fades, screen matrices, screenshot names and the
// placement of the information text.
#include <windows.h>

#include <cstdio>
#include <string>

#include "core/maths.h"
#include "core/types.h"

namespace overlays {

// How far a fade has come, 0..1; a fade without duration is at its end.
inline float fade_progress(float time, float duration)
{
    if (!(duration > 0.0f))
        return 1.0f;
    const float t = time / duration;
    return t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
}

// The colour's red, green and blue with its alpha scaled by t (truncated).
inline u32 fade_colour(u32 argb, float t)
{
    const u32 alpha = u32(float(argb >> 24) * t);
    return (argb & 0x00FFFFFFu) | (alpha > 255 ? 255u : alpha) << 24;
}

struct s_fade {
    u32 colour = 0;
    float duration = 0.0f;
    float time = 0.0f;
    bool towards = false;
    bool just_started = false;

    void start(float seconds, u32 argb, bool towards_colour)
    {
        colour = argb;
        duration = seconds;
        towards = towards_colour;
        time = towards ? 0.0f : seconds;
        just_started = true;
    }
    // The frame that shows a fade's start is not advanced by the tick before it.
    void tick(float dt)
    {
        if (!(time > 0.0f || towards) || just_started)
            return;
        const float t = towards ? time + dt : time - dt;
        time = t < 0.0f ? 0.0f : t > duration ? duration : t;
    }
    bool visible() const { return time > 0.0f || towards; }
    u32 current() const { return fade_colour(colour, fade_progress(time, duration)); }
};

// Orthographic projection of the overlays: x by m00, y by m11, z kept, z offset m32.
inline base::mat4 ortho(float m00, float m11, float m32)
{
    return {{{m00, 0, 0, 0}, {0, m11, 0, 0}, {0, 0, 1, 0}, {0, 0, m32, 1}}};
}

inline base::mat4 scaling(float x, float y, float z)
{
    return {{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}}};
}

// y mirrored, then moved by (x, y, z).
inline base::mat4 mirror_then_move(float x, float y, float z)
{
    return {{{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
}

// a x b x c.
inline base::mat4 product(const base::mat4& a, const base::mat4& b, const base::mat4& c)
{
    base::mat4 out;
    base::mat4_mul(&out, &a, &b);
    base::mat4_mul(&out, &out, &c);
    return out;
}

// The unit quad to the whole screen.
inline base::mat4 full_screen_matrix()
{
    base::mat4 out;
    const base::mat4 f = mirror_then_move(-0.5f, 0.5f, 0.0f), p = ortho(2.0f, 2.0f, 0.0f);
    base::mat4_mul(&out, &f, &p);
    return out;
}

// The unit quad placed by `place` in pixels (origin top-left, y down) on a w x h screen, at depth 0.1.
inline base::mat4 pixel_matrix(const base::mat4& place, float w, float h)
{
    return product(place, mirror_then_move(-0.5f * w, 0.5f * h, 1.1f), ortho(2.0f / w, 2.0f / h, -1.0f));
}

// The background: the full width and 0.8 x width high, centred vertically.
inline base::mat4 background_matrix(float w, float h)
{
    return product(scaling(w, 0.8f * w, 1.0f), mirror_then_move(-0.5f * w, 0.4f * w, 1.1f),
                   ortho(2.0f / w, 2.0f / h, -1.0f));
}

inline u32 shot_format_or_bmp(u32 format)
{
    return format < 3 ? format : 0;
}

inline const char* shot_extension(u32 format)
{
    static const char* const extensions[] = {".bmp", ".jpg", ".png"};
    return extensions[shot_format_or_bmp(format)];
}

// "shot_2012_03_05_09_07_02_0000".
inline std::string shot_name(const SYSTEMTIME& t, u32 counter)
{
    char name[96];
    std::snprintf(name, sizeof name, "shot_%u_%02u_%02u_%02u_%02u_%02u_%04u", unsigned(t.wYear), unsigned(t.wMonth),
                  unsigned(t.wDay), unsigned(t.wHour), unsigned(t.wMinute), unsigned(t.wSecond), counter);
    return name;
}

// The folder with one trailing backslash, or empty.
inline std::string shot_folder(const std::string& dir)
{
    return dir.empty() || dir.back() == '\\' ? dir : dir + "\\";
}

// What a front-buffer shot copies. The front buffer holds the whole screen; the client area's
// top-left corner lies at origin on it; the picture has the back buffer's size. A client area of
// another size than the back buffer is taken only while the back buffer is smaller than the
// screen both ways. The part that lies on the screen and within the picture goes from source
// (screen coordinates) to dest (picture coordinates, the same size), so a window reaching past an
// edge keeps its visible part in place; false when nothing of it is on the screen.
inline bool front_buffer_copy(POINT origin, SIZE client, SIZE picture, SIZE screen, RECT* source, RECT* dest)
{
    const bool same_size = client.cx == picture.cx && client.cy == picture.cy;
    if (!same_size && !(picture.cx < screen.cx && picture.cy < screen.cy))
        return false;
    const LONG w = client.cx < picture.cx ? client.cx : picture.cx;
    const LONG h = client.cy < picture.cy ? client.cy : picture.cy;
    source->left = origin.x > 0 ? origin.x : 0;
    source->top = origin.y > 0 ? origin.y : 0;
    source->right = origin.x + w < screen.cx ? origin.x + w : screen.cx;
    source->bottom = origin.y + h < screen.cy ? origin.y + h : screen.cy;
    if (source->right <= source->left || source->bottom <= source->top)
        return false;
    *dest = {source->left - origin.x, source->top - origin.y, source->right - origin.x, source->bottom - origin.y};
    return true;
}

// "<label> <rate right-aligned in 6 with 2 decimals>".
inline std::string fps_line(const char* label, float rate)
{
    char number[32];
    std::snprintf(number, sizeof number, "%6.2f", double(rate));
    return std::string(label ? label : "") + " " + number;
}

// The top-left of a block of text in a corner of area: pos & 3 is 0 top-left, 1 top-right,
// 2 bottom-left, 3 bottom-right.
inline void corner_origin(const RECT& area, u32 pos, i32 block_w, i32 block_h, i32* x, i32* y)
{
    pos &= 3;
    *x = (pos & 1) ? area.right - block_w : area.left;
    *y = (pos & 2) ? area.bottom - block_h : area.top;
}

} // namespace overlays
