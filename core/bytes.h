#pragma once
// Words of stored images, read in place at whatever alignment the image puts them.
#include <cstring>

#include "core/types.h"

namespace base {

inline u32 load_u32(const void* p)
{
    u32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace base
