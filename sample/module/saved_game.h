#pragma once
// The sample's saved games. Every object writes its part of one stream on "save" and reads it back
// on "load"; the stream has no header of its own, so a load cannot tell a damaged stream from a
// good one until every object has read from it. The sample therefore frames the stream it keeps
// in a file, and keeps the state from before a load to take back when the load fails.
//
// File: a header of two little-endian u32, the byte count of the stream that follows and the
// layout version of the stream, then the stream.
#include <string>
#include <vector>

#include "core/types.h"

class i_objman;

namespace sample {

// Goes up whenever an object's saved layout changes, so that an older file is refused whole.
inline constexpr u32 saved_game_layout = 1;

struct s_saved_game_header {
    u32 byte_count; // of the stream after the header
    u32 layout;     // saved_game_layout of the program that wrote it
};
static_assert(sizeof(s_saved_game_header) == 8);

// Writes the framed stream to path + ".new" and moves it over path, so that a failed write leaves
// the old file as it was. False when anything failed.
bool write_saved_game(const std::string& path, const std::vector<char>& stream);
// The stream of the file at path; false, with out empty, for a missing file, a foreign layout or a
// byte count that is not the rest of the file.
bool read_saved_game(const std::string& path, std::vector<char>* out);

// Every object's state through "save".
void save_game(i_objman* manager, std::vector<char>* out);
enum class load_outcome : u8 {
    loaded,  // the stream was read whole without an error
    refused, // it was not (or it was empty), and the game is as it was before the load
    broken,  // the state from before did not load back whole either
};

// Sends "load" and "loaded" with the stream. A stream that is not read whole leaves each object
// with a part of it and zeros for the rest, so the state saved just before is loaded back and play
// goes on as it was. An empty stream is not sent.
load_outcome load_game(i_objman* manager, const std::vector<char>& stream);

} // namespace sample
