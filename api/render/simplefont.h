#pragma once
// i_simplefont: screen text with bitmap fonts, linked as "i_simplefont":"simplefont". A font is a
// font map ("QKFN": glyph table, character map, texture name) found at "generate" among the
// loose files and the archive entries of type "fontmap"; font ids count in load order from 0.
//
// Drawing and state changes are recorded and replayed at flush (and at every "render"), once per
// pass of the effect "font". Positions are pixels with the origin at the top-left of the back
// buffer; a text's (x, y) is its top-left corner. A scale below 0.0001 counts as 1.0. Byte codes 1
// to 8 in a laid-out text select palette entry code - 1 for the rest of the line; a line feed
// breaks the line; a tab moves to the next tab stop (or by one tab width for centred and right-
// aligned text). The palette holds 8 ARGB colours; entry 0 is the current text colour.
#include "core/array.h"
#include "core/object.h"

class h_text;
class h_script_registry;

// A run of laid-out text of one colour and one pair of stretch factors.
struct s_text_piece {
    const char* text;
    u32 first;
    u32 last; // inclusive; first - 1 when empty
    i32 x;
    i32 y;
    u32 colour;
    float space_factor;
    float char_factor;
    bool fixed_tabs;
};

namespace text_align {
inline constexpr u32 left = 0;
inline constexpr u32 centre = 1;
inline constexpr u32 right = 2;
inline constexpr u32 justified = 3;
} // namespace text_align

class i_simplefont : public base::i_object {
public:
    using base::i_object::i_object;

    // The font textures stay with the texture manager's records.
    ~i_simplefont() override = default;

    // Palette entry index (< 8) takes argb when the command replays; entry 0 at once as well.
    virtual void set_color(u32 argb, u32 index) = 0;
    // factor stretches characters and spaces (below 0.95 it narrows them). keep_reference keeps
    // the caller's pointer, which must then stay valid until the next flush.
    virtual void draw_text(i32 x, i32 y, const char* text, float scale, bool shadow, float factor,
                           bool keep_reference) = 0;
    // rect = {0, 0, width, height} in the current font; length 0xFFFFFFFF up to the NUL. Returns
    // the height.
    virtual i32 measure_text(i32 rect[4], const char* text, float scale, float factor, u32 length) = 0;
    // Lays text out in rect (left, top, right, bottom) with a text_align mode, up to the first line
    // that would pass the bottom; returns the number of characters laid out.
    virtual u32 draw_text_in_rect(const i32 rect[4], const char* text, float scale, u32 mode, bool shadow,
                                  bool keep_reference) = 0;
    // Sets the tab width: 100 * value widths of "0".
    virtual void set_spacing(float value) = 0;
    // 0 for an empty or unknown name.
    virtual u32 get_font_id(const char* name) = 0;
    virtual void select_font(u32 id) = 0;
    virtual void select_font_by_name(const char* name) = 0;
    // {0, 0, back-buffer width, back-buffer height}.
    virtual void get_screen_rect(i32 out[4]) = 0;
    // Draws and forgets every recorded command.
    virtual void flush() = 0;
    // The layout of draw_text_in_rect with no height limit, appended to pieces.
    virtual void measure_text_in_rect(base::h_array<s_text_piece>* pieces, const i32 rect[4], const char* text,
                                      float scale, u32 mode) = 0;
    // Records the pieces moved by (dx, dy).
    virtual void draw_text_lines(const s_text_piece* pieces, u32 count, float scale, bool shadow, i32 dx, i32 dy,
                                 bool keep_reference) = 0;
    // Entries first .. first + count - 1 (within 8), at once.
    virtual void set_palette(const u32* colours, u32 first, u32 count) = 0;
    // The text's view-projection: back-buffer pixels (y down) to clip space; row vectors.
    virtual void build_screen_matrix(float out[16]) = 0;
    virtual u32 get_palette_color(u32 index) = 0;
    // "commit_text", "text_color", "text", "font" and "text_scale".
    virtual void register_commands(h_script_registry* registry) = 0;
    // The transform of the "text" script command's rectangle.
    virtual void set_transform(const float m[16]) = 0;
    // The table that the "text" command asks first; null for none. Returns provider.
    virtual h_text* set_text_provider(h_text* provider) = 0;
    // A backing rectangle of this colour behind the following texts; 0 for none.
    virtual void set_under_color(u32 argb) = 0;
    // The script commands' text scale, at least 0.0001.
    virtual void set_text_scale(float scale) = 0;
};
