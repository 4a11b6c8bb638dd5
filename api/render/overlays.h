#pragma once
// The renderer's screen overlays. Each answers the render device's "render" message:
//   i_begineff   "i_begineff":"begineff"   clears the frame and loads the camera's transforms
//   i_backviewer "i_backviewer":"backviewer" a background picture across the screen
//   i_fader      "i_fader":"fader"         fades the screen to or from a colour
//   i_imgstore   "i_imgstore":"imgstore"   pictures from image files, drawn on request
//   i_reninfo    "i_reninfo":"reninfo"     the frame rate in a corner of the screen
//   i_scrshoteff "i_scrshoteff":"scrshoteff" screenshots to BMP, JPEG or PNG files
// Colours are ARGB.
#include "core/object.h"

class i_begineff : public base::i_object {
public:
    using base::i_object::i_object;
    virtual void set_clear_colour(u32 argb) = 0;
};

class i_backviewer : public base::i_object {
public:
    using base::i_object::i_object;
    // Releases the picture held, then takes the named texture (with the environment's texture
    // variant); an empty or null name only releases.
    virtual void set_image(const char* texture_name) = 0;
    // Multiplies the picture.
    virtual void set_colour(u32 argb) = 0;
    virtual void set_visible(bool visible) = 0;
};

class i_fader : public base::i_object {
public:
    using base::i_object::i_object;
    // towards_colour: from the scene to argb in seconds, staying there; else from argb back to the
    // scene. A duration of 0 goes straight to the end.
    virtual void start_fade(float seconds, u32 argb, bool towards_colour) = 0;
    // One full-screen quad, blended or (modulate) multiplied.
    virtual void draw_colour(u32 argb, bool modulate) = 0;
};

class i_imgstore : public base::i_object {
public:
    using base::i_object::i_object;
    // Shared by file name; m places the unit quad in back-buffer pixels (y down) and is kept from
    // the first acquisition only. The id stays valid until its last release.
    virtual u32 acquire_image(const char* file, const float m[16]) = 0;
    virtual void release_image(u32 id) = 0;
    virtual void set_image_transform(u32 id, const float m[16]) = 0;
    // Tinted by argb; an image that failed to load draws an untextured quad.
    virtual void draw_image(u32 id, u32 argb) = 0;
};

// No operations of its own: it works in its message handlers.
class i_reninfo : public base::i_object {
public:
    using base::i_object::i_object;
};

namespace shot_format {
inline constexpr u32 bmp = 0;
inline constexpr u32 jpeg = 1;
inline constexpr u32 png = 2;
} // namespace shot_format

class i_scrshoteff : public base::i_object {
public:
    using base::i_object::i_object;
    // Now, from the front buffer under the discard swap effect, else the back buffer. A null name
    // takes a generated one ("shot_<date and time>_<counter>").
    virtual void take_screenshot(const char* file_name) = 0;
    // In the next "render", from the back buffer, with the cursor hidden when so set.
    virtual void request_screenshot(const char* file_name) = 0;
    virtual bool is_pending() = 0;
    // A format of 3 or more is ignored; size 0 copies unfiltered.
    virtual void set_format(u32 format, u32 size) = 0;
    // The next "render" captures the frame without writing a file.
    virtual void request_capture() = 0;
};
