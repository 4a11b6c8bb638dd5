/*
 * Turns text and one font's tables into sizes, lines, placed pieces and vertex quads. layout_lines
 * scans text into line records, pieces_from_lines places those records in a rectangle, and
 * text_quads gives the corners to draw for one run; backing_quad builds its rectangle from the
 * same quads. Nothing is kept between calls, so pieces_from_lines needs the same parameters as
 * layout_lines, or positions will not match the scanned widths. Output arrays are appended to, not
 * cleared.
 */
#include "render/font/text_layout.h"

#include <cmath>
#include <cstring>

namespace font {

namespace {

bool is_break_point(u8 c)
{
    return (c >= 10 && c <= 13) || c == 0x20;
}

u32 text_length(const char* text, u32 length)
{
    if (!text)
        return 0;
    // With none_u32 the search includes the terminator, so it is found. Otherwise the first zero
    // byte or the length wins, whichever comes first: "ab" with length 5 gives 2, with length 1
    // gives 1.
    const void* nul = std::memchr(text, 0, length == none_u32 ? std::strlen(text) + 1 : length);
    return nul ? u32(static_cast<const char*>(nul) - text) : length;
}

// Whole pixels of a measure that may not fit an i32 (a damaged font's glyph of 1e30 pixels): the
// nearest i32, and 0 for a NaN.
i32 pixels(float v)
{
    constexpr float limit = 2147483648.0f; // 2^31, the first float past the i32 range
    if (!(v == v))
        return 0;
    // The range tests come before the cast, since converting a float outside the i32 range is
    // undefined. -2^31 itself fits, hence < on the lower side.
    if (v >= limit)
        return 2147483647;
    if (v < -limit)
        return -2147483647 - 1;
    return i32(v);
}

// base moved by whole pixels of v, kept inside the i32 range.
i32 moved_by(i32 base, float v)
{
    const i64 sum = i64{base} + pixels(v);
    return sum > 2147483647 ? 2147483647 : sum < -2147483647 - 1 ? -2147483647 - 1 : i32(sum);
}

s_font_vertex vertex(float x, float y, u32 colour, u16 u, u16 v, float backing)
{
    return {x, y, colour, i16(u), i16(v), backing};
}

} // namespace

u32 glyph_index_of(const s_font_face& face, u8 code)
{
    if (code >= face.map_count)
        return none_u32;
    const u32 index = face.char_map[code];
    return index < face.glyph_count ? index : none_u32;
}

const s_glyph* glyph_of(const s_font_face& face, u8 code)
{
    const u32 index = glyph_index_of(face, code);
    return index == none_u32 ? nullptr : &face.glyphs[index];
}

float round_half_away(float v)
{
    return std::round(v);
}

float tab_width(const s_font_face& face, float spacing, float scale)
{
    const s_glyph* zero = glyph_of(face, '0');
    const float digit = zero ? round_half_away(zero->advance) : 0.0f;
    const float width = round_half_away(digit * spacing * scale * 100.0f);
    return width > 0.0f ? width : 0.0f; // also 0 for a NaN
}

float pen_after_tab(float pen, float origin, float width, bool fixed)
{
    // A zero, negative or NaN width leaves the pen alone and never reaches the division below.
    if (!(width > 0.0f))
        return pen;
    if (fixed)
        return pen + width;
    // A pen exactly on a stop still moves on. With origin 100 and width 20, a pen at 130 gives
    // trunc(1.5) + 1 = 2 stops, so 140; a pen at 140 gives 160.
    return (std::trunc((pen - origin) / width) + 1.0f) * width + origin;
}

s_text_size measure_text(const s_font_face& face, const char* text, u32 length, float scale, float factor,
                         float spacing)
{
    const u32 n = text_length(text, length);
    const float tab = tab_width(face, spacing, scale);
    float width = 0.0f, height = 0.0f;
    for (u32 i = 0; i < n; ++i) {
        const u8 c = u8(text[i]);
        const s_glyph* g = glyph_of(face, c);
        // The tab is the character code, as in drawing and layout, whatever glyph the map gives it.
        if (c == 9)
            width = pen_after_tab(width, 0.0f, tab, false);
        else if (g)
            width += g->advance * scale * factor;
        if (g && g->cell * scale > height)
            height = g->cell * scale;
    }
    return {pixels(round_half_away(width)), pixels(round_half_away(height))};
}

void text_quads(const s_font_face& face, const s_text_run& run, base::h_array<s_font_quad>* out)
{
    const u32 n = text_length(run.text, run.length);
    float pen = run.x;
    for (u32 i = 0; i < n; ++i) {
        const u8 c = u8(run.text[i]);
        const s_glyph* g = (c < 0x20 && c != 9) ? nullptr : glyph_of(face, c);
        if (!g) {
            // The empty quad keeps quads and bytes in step: quad i belongs to byte i, which
            // backing_quad relies on.
            out->push_back(s_font_quad{});
            if (c == 9) // a tab moves the pen by the tab width, with or without a glyph of its own
                pen = pen_after_tab(pen, run.x, run.tab_width, run.fixed_tabs);
            continue;
        }
        float f = c == 0x20 ? run.space_factor : run.char_factor;
        float w = g->width * run.scale, h = g->height * run.scale, adv = g->advance * run.scale;
        // Strong narrowing shrinks the glyph with its advance; from 0.95 up only the pen step
        // changes. f becomes 1 so that the factor is not applied twice: an advance of 10 at 0.8
        // moves the pen by 8, not 6.4.
        if (f < 0.95f) {
            w *= f;
            adv *= f;
            f = 1.0f;
        }
        // Only the drawn x is cut to a whole pixel. The pen keeps its fraction, so the cuts do not
        // add up along the run.
        const float px = std::trunc(pen), y = run.y;
        out->push_back(s_font_quad{{vertex(px, y, run.colour, g->left, g->top, 0.0f),
                                    vertex(px + w, y, run.colour, g->right, g->top, 0.0f),
                                    vertex(px, y + h, run.colour, g->left, g->bottom, 0.0f),
                                    vertex(px + w, y + h, run.colour, g->right, g->bottom, 0.0f)}});
        pen = c == 9 ? pen_after_tab(pen, run.x, run.tab_width, run.fixed_tabs) : pen + adv * f;
    }
}

bool backing_quad(const s_font_face& face, const s_text_run& run, u32 colour, s_font_quad* out)
{
    base::h_array<s_font_quad> quads;
    text_quads(face, run, &quads);
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (u32 i = 0; i < quads.size(); ++i) {
        const u8 c = u8(run.text[i]);
        // The same test as in text_quads: these bytes left all-zero quads, which would drag the
        // rectangle to the origin.
        if ((c < 0x20 && c != 9) || !glyph_of(face, c))
            continue;
        for (const s_font_vertex& v : quads[i].v) {
            if (!any) {
                x0 = x1 = v.x;
                y0 = y1 = v.y;
                any = true;
            }
            x0 = std::fmin(x0, v.x), x1 = std::fmax(x1, v.x);
            y0 = std::fmin(y0, v.y), y1 = std::fmax(y1, v.y);
        }
    }
    if (!any)
        return false;
    *out = s_font_quad{{vertex(x0, y0, colour, 0, 0, 1.0f), vertex(x1, y0, colour, 0, 0, 1.0f),
                        vertex(x0, y1, colour, 0, 0, 1.0f), vertex(x1, y1, colour, 0, 0, 1.0f)}};
    return true;
}

namespace {

// What the scan of one line has gathered; copied at each break point so that a soft break can
// end the line there.
struct s_line_scan {
    float pen = 0.0f;
    float tab_pos = 0.0f;
    float after_tab = 0.0f;
    u32 spaces = 0;
    float cells = 0.0f;
    u32 colour_index = 0;
    u32 last_tab = none_u32;
};

} // namespace

// A greedy scan: once the pen passes the width, it goes back to the latest break point and starts
// the next line after it. A word too long for the width has no such point and runs over until the
// next one. When the height limit stops the scan, the lines stored so far stay in the array.
u32 layout_lines(const s_font_face& face, const char* text, const s_layout_params& p, base::h_array<s_text_line>* lines)
{
    const u32 length = text_length(text, none_u32);
    const s_glyph* space = glyph_of(face, ' ');
    const float space_cell = space ? space->cell * p.scale : 0.0f;
    const float tab = tab_width(face, p.spacing, p.scale);
    // Must agree with the fixed_tabs set by pieces_from_lines, so that tabs are drawn as wide as
    // they were scanned.
    const bool fixed = p.mode == text_align::centre || p.mode == text_align::right;
    auto line_height = [&](const s_line_scan& s) { return s.cells > space_cell ? s.cells : space_cell; };
    auto too_low = [&](float top, float height) { return p.limit_height && std::trunc(top + height) > p.height; };

    float top = 0.0f;
    u32 last_tab = none_u32; // kept from line to line
    u32 line_start = 0;
    u32 i = 0;
    s_line_scan scan, at_break;
    u32 break_index = none_u32;
    auto store = [&](u32 end, const s_line_scan& s, bool hard) {
        const float height = line_height(s);
        // An empty line adds no record but still moves top down. At the start of the text, end is
        // 0 - 1 and wraps; adding 1 brings it back to 0, so the test holds there too.
        if (end + 1 > line_start)
            lines->push_back(s_text_line{line_start, end, s.tab_pos + s.after_tab, height, top, s.tab_pos, s.after_tab,
                                         s.spaces, s.last_tab, s.colour_index, hard});
        top += height;
    };
    auto begin_line = [&](u32 at) {
        line_start = i = at;
        scan = s_line_scan{};
        scan.last_tab = last_tab;
        break_index = none_u32;
    };

    begin_line(0);
    for (;;) {
        if (i == length || text[i] == '\n') {
            if (too_low(top, line_height(scan)))
                return line_start;
            store(i - 1, scan, true);
            if (i == length)
                return length;
            last_tab = scan.last_tab;
            begin_line(i + 1);
            continue;
        }
        const u8 c = u8(text[i]);
        if (is_break_point(c)) {
            // Saved before the break character is counted, so a soft line leaves out its width and
            // does not number it among the spaces.
            at_break = scan;
            break_index = i;
        }
        if (c >= 1 && c <= 8) {
            // Codes 1 to 8 pick palette entries 0 to 7 and take no width. The last one in a line
            // colours the whole line, and each line starts again at entry 0.
            scan.colour_index = c - 1;
        } else if (c == 9) {
            scan.pen = pen_after_tab(scan.pen, 0.0f, tab, fixed);
            scan.tab_pos = scan.pen;
            scan.after_tab = 0.0f;
            scan.spaces = 0;
            scan.last_tab = i;
        } else if (const s_glyph* g = glyph_of(face, c)) {
            scan.pen += g->advance * p.scale;
            scan.after_tab += g->advance * p.scale;
            if (g->cell * p.scale > scan.cells)
                scan.cells = g->cell * p.scale;
        }
        if (is_break_point(c))
            ++scan.spaces;
        if (too_low(top, line_height(scan)))
            return line_start;
        if (scan.pen > p.width && break_index != none_u32) {
            store(break_index - 1, at_break, false);
            // Taken from the saved scan, because a tab after the break point is scanned again as
            // part of the next line.
            last_tab = at_break.last_tab;
            begin_line(break_index + 1);
            continue;
        }
        ++i;
    }
}

void pieces_from_lines(const s_font_face& face, const s_text_line* lines, u32 count, const char* text,
                       const i32 rect[4], const s_layout_params& p, const u32 palette[8],
                       base::h_array<s_text_piece>* pieces)
{
    const i32 left = rect[0], top = rect[1], right = rect[2];
    const float width = p.width;
    const s_glyph* space = glyph_of(face, ' ');
    const float space_width = space ? space->advance * p.scale : 0.0f;
    for (u32 k = 0; k < count; ++k) {
        const s_text_line& line = lines[k];
        const u32 colour = (palette[line.colour_index & 7] & 0x00FFFFFFu) | (palette[0] & 0xFF000000u);
        const i32 y = moved_by(top, line.top);
        s_text_piece piece{text, line.start, line.end, left, y, colour, 1.0f, 1.0f, false};
        switch (p.mode) {
        case text_align::centre:
            piece.x = moved_by(left, (width - line.width) * 0.5f);
            piece.fixed_tabs = true;
            break;
        case text_align::right: {
            const i32 x = moved_by(right, -line.width);
            piece.x = x > 0 ? x : 0;
            piece.fixed_tabs = true;
            break;
        }
        case text_align::justified: {
            u32 second = line.start;
            // An index before line.start is a tab of an earlier line. With a tab in this line, the
            // text up to and including it is placed unstretched, and only the rest is fitted to
            // the remaining width.
            if (line.last_tab != none_u32 && line.last_tab >= line.start) {
                s_text_piece first = piece;
                first.last = line.last_tab < line.end ? line.last_tab : line.end;
                pieces->push_back(first);
                second = line.last_tab + 1;
            }
            if (second > line.end)
                continue;
            piece.first = second;
            piece.x = moved_by(left, line.tab_pos);
            const float rest = width - line.tab_pos, used = line.after_tab;
            const float n = float(line.spaces);
            if (line.hard) {
                piece.char_factor = used > 0.0f && rest / used < 1.0f ? rest / used : 1.0f;
            } else if (line.spaces && space_width > 0.0f) {
                // The slack is shared among the spaces. With 200 pixels left, 170 used and 3
                // spaces of 5, the factor is 30 / 15 + 1 = 3. With 110 used it would be 7, so it
                // is held at 4 and the characters get (200 - 45) / 110, about 1.41.
                piece.space_factor = (rest - used) / (n * space_width) + 1.0f;
                if (piece.space_factor > 4.0f) {
                    piece.space_factor = 4.0f;
                    piece.char_factor = used > 0.0f ? (rest - 3.0f * n * space_width) / used : 1.0f;
                }
            } else {
                piece.char_factor = used > 0.0f ? rest / used : 1.0f;
            }
            break;
        }
        default:
            break;
        }
        pieces->push_back(piece);
    }
}

} // namespace font
