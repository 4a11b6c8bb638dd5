#pragma once
// effect_view: the checked reading of one compiled effect (fx_2_0) before its bytes reach D3DX,
// whose loader trusts them. Layout, all words little-endian u32: 0xFEFF0901, the pool's size in
// bytes, the pool (strings, types and values, addressed by offsets from its first byte), then the
// tables: parameter count, technique count, a word, object count; the parameters (type, value,
// flags, annotation count, then the annotations as type and value pairs); the techniques (name,
// annotation count, pass count, annotations, passes); each pass (name, annotation count, state
// count, annotations, states of operation, index, type, value); then the string count and the
// resource count, the strings (object id and blob) and the resources (technique, pass or
// parameter, element, state, usage, then a blob). A blob is its byte length and the bytes padded
// to 4; a string is a blob that holds its NUL.
//
// attach refuses an image when anything that the loader reads lies outside it or contradicts
// itself: an offset or length outside the pool or the file, a count larger than the bytes left
// could hold, a string without its NUL, a type of unknown class or of a class that its type
// cannot have, an object id at or past the object count, a resource naming a technique, pass,
// parameter, element or state that is not there, and a shader whose tokens (comments and
// instructions) run past its blob, that lacks its end token, or whose constant table reaches
// outside its comment. Once attached, what the view hands out lies inside the image.
//
// Plain C++ over bytes: no platform header, so it also builds natively for fuzzing.
#include <span>

#include "core/types.h"

namespace render {

inline constexpr u32 effect_magic = 0xFEFF0901;

// The image starts as a compiled effect does; anything else is effect source for the compiler.
bool is_compiled_effect(std::span<const u8> image);

class effect_view {
public:
    // False (and empty) for an image that is not a sound compiled effect.
    bool attach(std::span<const u8> image);

    bool empty() const { return image_.empty(); }
    u32 parameter_count() const { return parameter_count_; }
    u32 technique_count() const { return technique_count_; }
    u32 shader_count() const { return shader_count_; }
    // The NUL-ended name of technique i (empty when it has none); null past the count.
    const char* technique_name(u32 i) const;

private:
    std::span<const u8> image_;
    u32 parameter_count_ = 0;
    u32 technique_count_ = 0;
    u32 shader_count_ = 0;
    u32 techniques_at_ = 0; // file offset of the first technique record
};

} // namespace render
