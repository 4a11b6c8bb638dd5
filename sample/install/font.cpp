/*
 * Draws a bitmap font with GDI and packs it as a texture and a map of glyph rectangles.
 * compile_font reads the description, draws the characters into the grid of an s_dib, then turns
 * the grey levels it finds there into alpha. One loop both draws and fills the glyph table, so
 * rectangles and pixels share the same cell arithmetic.
 */
#include "sample/install/font.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

#include "pack/fontmap.h"
#include "pack/image.h"

namespace sample_pack {

namespace {

constexpr u32 grid = 16;
constexpr u32 first_code = 32;
constexpr u32 fourcc_rgb8 = 'R' | 'G' << 8 | 'B' << 16 | '8' << 24;
// Texture coordinates are stored as 16-bit integers with 32767 for the far edge: in a 256-pixel
// texture, pixel 16 becomes 16 * 32767 / 256 = 2047, the fraction cut off.
constexpr float coordinate_one = 32767.0f;

// A GDI memory bitmap, top-down, 32 bits a pixel.
struct s_dib {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    u32* bits = nullptr;
    explicit s_dib(u32 size)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = static_cast<LONG>(size);
        // A negative height puts the top row first in memory, the order in which the pixels are
        // copied out below.
        info.bmiHeader.biHeight = -static_cast<LONG>(size);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        void* pixels = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<u32*>(pixels);
        old = SelectObject(dc, bitmap);
    }
    ~s_dib()
    {
        // GDI does not delete a bitmap while it is selected into a device context, so the earlier
        // object goes back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

} // namespace

bool compile_font(const std::string& text, s_font_files* out, std::string* error)
{
    std::string face = "Tahoma";
    u32 cell = 16;
    out->texture_name = "fonttex"; // a texture name holds no "_": what stands before one is a format key
    std::istringstream in(text);
    // A value is a single word, unknown keys are passed over, and a height that is no number makes
    // std::stoul throw.
    for (std::string key, value; in >> key >> value;) {
        if (key == "face")
            face = value;
        else if (key == "height")
            cell = static_cast<u32>(std::stoul(value));
        else if (key == "texture")
            out->texture_name = value;
    }
    if (cell < 8 || cell > 64) {
        *error = "height must lie in 8 to 64 pixels";
        return false;
    }
    const u32 size = grid * cell;
    s_dib dib(size);
    if (!dib.bits) {
        *error = "no memory bitmap";
        return false;
    }
    // A negative height sets the character height without internal leading: 11 pixels in a cell of
    // 16.
    HFONT font = CreateFontA(-static_cast<int>(cell * 11 / 16), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face.c_str());
    const HGDIOBJ old_font = SelectObject(dib.dc, font);
    SetTextColor(dib.dc, RGB(255, 255, 255));
    SetBkMode(dib.dc, TRANSPARENT);
    std::vector<pack::font_glyph> glyphs(256);
    for (u32 code = 0; code < 256; ++code) {
        const u32 col = code % grid, row = code / grid;
        pack::font_glyph& g = glyphs[code];
        // The bottom texel row stays out of the glyph, so that filtering never reaches the top of
        // the glyph in the cell below.
        g.height = static_cast<float>(cell - 1);
        g.cell = static_cast<float>(cell);
        g.left = static_cast<u16>(col * cell * coordinate_one / size);
        g.top = static_cast<u16>(row * cell * coordinate_one / size);
        g.bottom = static_cast<u16>(((row + 1) * cell - 1) * coordinate_one / size);
        g.right = g.left;
        if (code < first_code)
            continue;
        const char byte = static_cast<char>(code);
        wchar_t wide = 0;
        MultiByteToWideChar(1251, 0, &byte, 1, &wide, 1);
        SIZE extent{};
        GetTextExtentPoint32W(dib.dc, &wide, 1, &extent);
        // One column more than the text's extent, but never wider than the cell: an extent of 7
        // gives 8.
        const u32 width = std::min<u32>(cell, static_cast<u32>(extent.cx) + 1);
        TextOutW(dib.dc, static_cast<int>(col * cell), static_cast<int>(row * cell + 1), &wide, 1);
        g.width = static_cast<float>(width);
        g.advance = static_cast<float>(width);
        g.right = static_cast<u16>((col * cell + width) * coordinate_one / size);
    }
    // GDI may batch its drawing; the flush completes it before the bits are read directly.
    GdiFlush();
    SelectObject(dib.dc, old_font);
    DeleteObject(font);

    // White everywhere, the coverage as alpha; one level, so that letters stay sharp.
    std::string pixels(size * size * 4, '\0');
    for (u32 i = 0; i < size * size; ++i) {
        // White text on the zeroed bitmap leaves the coverage in each colour byte, so the lowest
        // is enough: 0x80 becomes 0x80FFFFFF.
        const u32 coverage = dib.bits[i] & 0xFF;
        const u32 argb = coverage << 24 | 0x00FFFFFFu;
        std::memcpy(&pixels[i * 4], &argb, 4);
    }
    out->texture = pack::atf_image(fourcc_rgb8, {{static_cast<u16>(size), static_cast<u16>(size), pixels}});
    out->map = pack::font_map(out->texture_name, glyphs, {});
    return true;
}

} // namespace sample_pack
