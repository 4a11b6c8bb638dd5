/*
 * Copies the members listed in an object's layout table to and from a byte stream, taking the rows
 * in the same order both ways. No sizes or tags go into the stream, so a row that is added,
 * resized or moved shifts every later value when earlier bytes are loaded.
 */
#include "core/state.h"

#include <cstring>

#include "core/object.h"

namespace base {

void write_bytes(std::vector<char>* out, const void* src, u32 n)
{
    // A null src is acceptable with n 0, because memcpy is never reached.
    if (n == 0)
        return;
    const std::size_t old = out->size();
    out->resize(old + n);
    std::memcpy(out->data() + old, src, n);
}

bool read_bytes(h_state_buf* in, void* dst, u32 n)
{
    if (n == 0)
        return true;
    if (n <= in->remaining()) {
        std::memcpy(dst, in->bytes.data() + in->position, n);
        in->position += n;
        return true;
    }
    // With 3 bytes left, a read of 4 zeroes all 4 bytes of dst and consumes none.
    ++in->errors;
    std::memset(dst, 0, n);
    return false;
}

void save_state(std::vector<char>* out, iObject* obj)
{
    u32 count = 0;
    const s_state_field* layout = obj->get_state_layout(&count);
    if (!layout)
        return;
    for (u32 i = 0; i < count; ++i) {
        if (layout[i].size)
            write_bytes(out, reinterpret_cast<const char*>(obj) + layout[i].offset, layout[i].size);
    }
}

void load_state(h_state_buf* in, iObject* obj)
{
    u32 count = 0;
    const s_state_field* layout = obj->get_state_layout(&count);
    if (!layout)
        return;
    // A short read does not stop the loop; the caller learns of it only from in->errors.
    for (u32 i = 0; i < count; ++i) {
        if (layout[i].size)
            read_bytes(in, reinterpret_cast<char*>(obj) + layout[i].offset, layout[i].size);
    }
}

} // namespace base
