#pragma once
// Text measuring, quads and layout in rectangles over one font's tables: plain functions, no
// device. Positions are pixels, y down. A byte code beyond the character map, or mapped past the
// glyph table, has no glyph: it has no width and draws an empty quad.
#include "api/render/simplefont.h"
#include "core/array.h"
#include "render/font/fontmap_view.h"

namespace font {

struct s_font_face {
    const s_glyph* glyphs = nullptr;
    u32 glyph_count = 0;
    const u32* char_map = nullptr;
    u32 map_count = 0;
};

// Null when the byte has no glyph.
const s_glyph* glyph_of(const s_font_face& face, u8 code);
// A glyph index of the map, or none_u32.
u32 glyph_index_of(const s_font_face& face, u8 code);

// Half away from zero.
float round_half_away(float v);

// max(R(width of "0" x spacing x scale x 100), 0); 0 means tabs do not move the pen.
float tab_width(const s_font_face& face, float spacing, float scale);
// The pen after a tab at pen (fixed: by one width; else to the next stop counted from origin).
float pen_after_tab(float pen, float origin, float width, bool fixed);

struct s_text_size {
    i32 width;
    i32 height;
};
// Advances x scale x factor summed (a tab moves to the next tab stop from 0), and the largest
// cell height x scale; both rounded. A tab is the byte 9 here as in drawing and layout, whether or
// not the map gives it a glyph.
s_text_size measure_text(const s_font_face& face, const char* text, u32 length, float scale, float factor,
                         float spacing);

struct s_font_vertex {
    float x, y;
    u32 colour;
    i16 u, v;
    float backing; // 0 for glyph quads, 1 for the backing rectangle
};
static_assert(sizeof(s_font_vertex) == 20);

struct s_font_quad {
    s_font_vertex v[4]; // top-left, top-right, bottom-left, bottom-right
};

struct s_text_run {
    const char* text;
    u32 length;
    float x, y; // top-left of the first quad
    float scale;
    float char_factor;
    float space_factor;
    bool fixed_tabs;
    float tab_width;
    u32 colour;
};
// One quad per byte; bytes below 0x20 other than tab, and bytes without a glyph, give an empty
// quad (all zero) and do not move the pen, except a tab, which always moves it.
void text_quads(const s_font_face& face, const s_text_run& run, base::h_array<s_font_quad>* out);
// The rectangle around the run's drawn quads, as a quad of backing colour; false when none.
bool backing_quad(const s_font_face& face, const s_text_run& run, u32 colour, s_font_quad* out);

struct s_text_line {
    u32 start;
    u32 end; // inclusive; start - 1 when empty
    float width;
    float height;
    float top;
    float tab_pos;   // pen after the line's last tab; 0 without one
    float after_tab; // width after that tab
    u32 spaces;      // break points after the tab
    u32 last_tab;    // index of the last tab scanned so far, none_u32 before the first
    u32 colour_index;
    bool hard;
};

struct s_layout_params {
    float width, height; // of the rectangle
    float scale;
    u32 mode; // text_align
    float spacing;
    bool limit_height;
};
// Scans text into lines; returns the characters laid out (where the first line that did not fit
// began, or the text's length).
u32 layout_lines(const s_font_face& face, const char* text, const s_layout_params& p,
                 base::h_array<s_text_line>* lines);

// The pieces of laid-out lines in rect (left, top, right, bottom). Colours take red, green and
// blue from palette[line colour index] and alpha from palette[0].
void pieces_from_lines(const s_font_face& face, const s_text_line* lines, u32 count, const char* text,
                       const i32 rect[4], const s_layout_params& p, const u32 palette[8],
                       base::h_array<s_text_piece>* pieces);

} // namespace font
