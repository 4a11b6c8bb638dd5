#pragma once
// Object state for saved games: raw little-endian bytes with no header. A class lists the members
// that make up its state once, as {size, offset} rows; save_state and load_state copy exactly those
// members, in table order. The reader must ask for exactly what the writer wrote.
#include <vector>

#include "core/types.h"

// One member of an object's state layout; a row of size 0 is skipped.
struct s_state_field {
    u32 size;
    u32 offset; // from the start of the object
};

namespace base {

class iObject;

// The input stream of "load". A read that asks for more than is left counts one error, yields
// zeros and leaves the position, so a later, smaller read can still succeed.
class h_state_buf {
public:
    h_state_buf() = default;
    explicit h_state_buf(std::vector<char> data) : bytes(std::move(data)) {}

    u32 remaining() const { return position <= bytes.size() ? static_cast<u32>(bytes.size() - position) : 0; }

    std::vector<char> bytes;
    u32 position = 0;
    u32 errors = 0;
};

void write_bytes(std::vector<char>* out, const void* src, u32 n);
bool read_bytes(h_state_buf* in, void* dst, u32 n);

void save_state(std::vector<char>* out, iObject* obj);
void load_state(h_state_buf* in, iObject* obj);

// Typed forms of the byte functions for plain values.
template <class T> void write_value(std::vector<char>* out, const T& value)
{
    write_bytes(out, &value, sizeof(T));
}

template <class T> bool read_value(h_state_buf* in, T* value)
{
    return read_bytes(in, value, sizeof(T));
}

} // namespace base
