#pragma once
// 16-byte aligned storage: objects and engine arrays live in it so that the SSE maths can use
// aligned loads and stores on them.
#include <malloc.h>

#include <cstddef>
#include <new>

namespace base {

inline constexpr std::size_t engine_alignment = 16;

// Null when the request cannot be met.
inline void* aligned_alloc_nothrow(std::size_t bytes) noexcept
{
    return _aligned_malloc(bytes == 0 ? 1 : bytes, engine_alignment);
}

inline void* aligned_alloc_or_throw(std::size_t bytes)
{
    void* p = aligned_alloc_nothrow(bytes);
    if (!p)
        throw std::bad_alloc();
    return p;
}

inline void aligned_free(void* p) noexcept
{
    _aligned_free(p);
}

// Byte size of n elements of the given size, or false when it does not fit in a size_t.
inline bool checked_bytes(std::size_t n, std::size_t element_size, std::size_t* bytes) noexcept
{
    if (element_size != 0 && n > static_cast<std::size_t>(-1) / element_size)
        return false;
    *bytes = n * element_size;
    return true;
}

} // namespace base
