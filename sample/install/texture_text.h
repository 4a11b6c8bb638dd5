#pragma once
// Textures painted from a readable list of strokes, one a line, '#' starting a comment. Colours
// are ARGB in hexadecimal; later strokes paint over earlier ones.
//   size W H                        the image, powers of two
//   fill ARGB
//   noise AMOUNT SEED               each pixel's brightness moved by up to +-AMOUNT of 255
//   stripes x|y PERIOD WIDTH ARGB   lines across x (vertical lines) or y, every PERIOD pixels
//   rect X Y W H ARGB
//   rings CX CY PERIOD ARGB ARGB    concentric rings of the two colours around (CX, CY)
// The result is a mip-chain image of A8R8G8B8 levels, each the box-filtered half of the one above.
#include <string>

namespace sample_pack {

bool compile_texture(const std::string& text, std::string* image, std::string* error);

} // namespace sample_pack
