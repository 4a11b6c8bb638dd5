/*
 * Paints a picture in memory from text and packs it with its chain of smaller levels.
 * for_each_statement hands the strokes one by one to a lambda in compile_texture, which changes a
 * single shared canvas, so their order decides the result. A size has to come first, because an
 * empty pixel array is the sign that there is no canvas yet. Once the text has been read, half_of
 * derives the levels one from another down to 1 x 1, and atf_image builds the result from them.
 */
#include "sample/install/texture_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "pack/image.h"
#include "sample/install/statements.h"

namespace sample_pack {

namespace {

// The first letter sits in the lowest byte, so that on a little-endian machine the bytes in memory
// read R, G, B, 8.
constexpr u32 fourcc_rgb8 = 'R' | 'G' << 8 | 'B' << 16 | '8' << 24;

struct s_canvas {
    u32 width = 0, height = 0;
    std::vector<u32> pixels; // ARGB
    // Rows lie one after another from y = 0. There is no range check, so callers keep x below
    // width and y below height.
    u32& at(u32 x, u32 y) { return pixels[y * width + x]; }
};

// Adds delta to the three colour bytes, holds each within 0 to 255 and leaves alpha alone:
// 0xFF10F080 with delta 32 gives 0xFF30FFA0, the green having stopped at 255.
u32 scale_rgb(u32 argb, int delta)
{
    u32 out = argb & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int c = std::clamp(static_cast<int>((argb >> shift) & 0xFF) + delta, 0, 255);
        out |= static_cast<u32>(c) << shift;
    }
    return out;
}

// The box-filtered half of level, at least 1 x 1.
s_canvas half_of(const s_canvas& level)
{
    s_canvas out;
    out.width = std::max(1u, level.width / 2);
    out.height = std::max(1u, level.height / 2);
    out.pixels.resize(out.width * out.height);
    for (u32 y = 0; y < out.height; ++y) {
        for (u32 x = 0; x < out.width; ++x) {
            u32 sum[4] = {};
            for (u32 k = 0; k < 4; ++k) {
                // Bit 0 of k steps right and bit 1 steps down, which visits a 2 x 2 block. In a
                // level one pixel wide or high the min takes the same pixel again, so the divisor
                // stays 4.
                const u32 sx = std::min(level.width - 1, 2 * x + (k & 1));
                const u32 sy = std::min(level.height - 1, 2 * y + (k >> 1));
                const u32 p = level.pixels[sy * level.width + sx];
                for (int c = 0; c < 4; ++c)
                    sum[c] += (p >> (8 * c)) & 0xFF;
            }
            u32 p = 0;
            for (int c = 0; c < 4; ++c)
                p |= ((sum[c] + 2) / 4) << (8 * c);
            out.pixels[y * out.width + x] = p;
        }
    }
    return out;
}

u32 hex(const std::string& word)
{
    return static_cast<u32>(std::stoul(word, nullptr, 16));
}

} // namespace

bool compile_texture(const std::string& text, std::string* image, std::string* error)
{
    s_canvas canvas;
    const bool read =
        for_each_statement(text, error, [&](const std::string& what, std::istringstream& words, std::string* why) {
            auto fail = [&](const std::string& reason) {
                *why = reason;
                return false;
            };
            if (what == "size") {
                // has_single_bit also refuses 0. Powers of two halve without remainder until they
                // reach 1.
                if (!(words >> canvas.width >> canvas.height) || !std::has_single_bit(canvas.width) ||
                    !std::has_single_bit(canvas.height) || canvas.width > 1024 || canvas.height > 1024)
                    return fail("size W H, powers of two up to 1024");
                // Starts as opaque black; a second size statement discards what was painted before
                // it.
                canvas.pixels.assign(canvas.width * canvas.height, 0xFF000000u);
                return true;
            }
            if (canvas.pixels.empty())
                return fail("a stroke before the size");
            std::string c1, c2;
            // A fill without a colour fails this condition and ends in the last branch as an
            // incomplete stroke.
            if (what == "fill" && words >> c1) {
                std::fill(canvas.pixels.begin(), canvas.pixels.end(), hex(c1));
            } else if (what == "noise") {
                int amount = 0;
                u32 seed = 0;
                if (!(words >> amount >> seed))
                    return fail("noise AMOUNT SEED");
                std::mt19937 random(seed);
                std::uniform_int_distribution<int> delta(-amount, amount);
                // One draw per pixel shifts its three colours alike, and the sequence starts from
                // the given seed.
                for (u32& p : canvas.pixels)
                    p = scale_rgb(p, delta(random));
            } else if (what == "stripes") {
                std::string axis;
                u32 period = 0, width = 0;
                // period is checked here because it divides below. With PERIOD 8 and WIDTH 2,
                // columns 0, 1, 8 and 9 are painted and those between keep their colour.
                if (!(words >> axis >> period >> width >> c1) || period == 0 || (axis != "x" && axis != "y"))
                    return fail("stripes x|y PERIOD WIDTH ARGB");
                for (u32 y = 0; y < canvas.height; ++y)
                    for (u32 x = 0; x < canvas.width; ++x)
                        if ((axis == "x" ? x : y) % period < width)
                            canvas.at(x, y) = hex(c1);
            } else if (what == "rect") {
                u32 x0, y0, w, h;
                if (!(words >> x0 >> y0 >> w >> h >> c1))
                    return fail("rect X Y W H ARGB");
                // The min clips at the canvas edge: on a canvas 64 wide, X 60 and W 10 paint
                // columns 60 to 63.
                for (u32 y = y0; y < std::min(canvas.height, y0 + h); ++y)
                    for (u32 x = x0; x < std::min(canvas.width, x0 + w); ++x)
                        canvas.at(x, y) = hex(c1);
            } else if (what == "rings") {
                float cx, cy, period;
                if (!(words >> cx >> cy >> period >> c1 >> c2) || period <= 0)
                    return fail("rings CX CY PERIOD ARGB ARGB");
                for (u32 y = 0; y < canvas.height; ++y)
                    for (u32 x = 0; x < canvas.width; ++x) {
                        // Distance is taken from the pixel's centre, hence the half. With PERIOD
                        // 10 a distance of 12.5 falls in ring 1, which is odd and gets the second
                        // colour.
                        const float r = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                        canvas.at(x, y) = static_cast<u32>(r / period) % 2 ? hex(c2) : hex(c1);
                    }
            } else {
                return fail("unknown or incomplete stroke " + what);
            }
            return true;
        });
    // for_each_statement has already written the error.
    if (!read)
        return false;
    // Reached when the text holds no statement, since a stroke without a canvas has failed above.
    if (canvas.pixels.empty()) {
        *error = "no size";
        return false;
    }
    std::vector<pack::image_level> levels;
    // An 8 x 2 canvas gives 8 x 2, 4 x 1, 2 x 1 and 1 x 1; the test for the last comes after its
    // push, so it is included.
    for (s_canvas level = canvas;; level = half_of(level)) {
        pack::image_level out{static_cast<u16>(level.width), static_cast<u16>(level.height), {}};
        out.data.assign(reinterpret_cast<const char*>(level.pixels.data()), level.pixels.size() * 4);
        levels.push_back(std::move(out));
        if (level.width == 1 && level.height == 1)
            break;
    }
    *image = pack::atf_image(fourcc_rgb8, levels);
    return true;
}

} // namespace sample_pack
