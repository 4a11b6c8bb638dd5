/*
 * Passes the game's state between the objects and a byte stream by broadcast, and the stream
 * between memory and a framed file. The file functions check only the frame; whether the content
 * fits the objects shows in load_game, which sends the stream out and, on failure, sends its own
 * snapshot the same way.
 */
#include "sample/module/saved_game.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "core/dirs.h"
#include "core/message.h"
#include "core/objman.h"
#include "core/state.h"

namespace sample {

namespace {

// "load" and then "loaded" with the stream; whether it was read whole without an error.
bool send_load(i_objman* manager, const std::vector<char>& stream)
{
    base::h_state_buf in(stream);
    base::h_mes_load load(&in);
    manager->broadcast(&load, nullptr);
    base::h_message loaded("loaded");
    manager->broadcast(&loaded, nullptr);
    // Judged after both messages, so "loaded" goes out after a failed read too. Bytes left over
    // fail the load just as errors do.
    return in.errors == 0 && in.remaining() == 0;
}

} // namespace

bool write_saved_game(const std::string& path, const std::vector<char>& stream)
{
    const s_saved_game_header header{static_cast<u32>(stream.size()), saved_game_layout};
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(stream.data(), stream.size());
    return base::replace_file(path, bytes);
}

bool read_saved_game(const std::string& path, std::vector<char>* out)
{
    out->clear();
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    s_saved_game_header header{};
    if (bytes.size() < sizeof header)
        return false;
    std::memcpy(&header, bytes.data(), sizeof header);
    // A file of 108 bytes must state 100. The size test above keeps this subtraction from wrapping
    // below zero.
    if (header.layout != saved_game_layout || header.byte_count != bytes.size() - sizeof header)
        return false;
    out->assign(bytes.begin() + sizeof header, bytes.end());
    return true;
}

void save_game(i_objman* manager, std::vector<char>* out)
{
    out->clear();
    base::h_mes_save save(out);
    manager->broadcast(&save, nullptr);
}

load_outcome load_game(i_objman* manager, const std::vector<char>& stream)
{
    if (stream.empty())
        return load_outcome::refused; // nothing was sent, so nothing changed
    std::vector<char> before;
    // Must come before send_load, which overwrites the objects' state in place.
    save_game(manager, &before);
    if (send_load(manager, stream))
        return load_outcome::loaded;
    return send_load(manager, before) ? load_outcome::refused : load_outcome::broken;
}

} // namespace sample
