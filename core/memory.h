#pragma once
// 16-byte aligned storage: objects and engine arrays live in it so that the SSE maths can use
// aligned loads and stores on them. The engine's one portability point: the modules use the Windows
// run-time's aligned heap, the native fuzz build the C library's.
#if defined(_WIN32)
#include <malloc.h>
#endif

#include <cstddef>
#include <cstdlib>
#include <new>

namespace base {

inline constexpr std::size_t engine_alignment = 16;

// Null when the request cannot be met.
inline void* aligned_alloc_nothrow(std::size_t bytes) noexcept
{
#if defined(_WIN32)
    return _aligned_malloc(bytes == 0 ? 1 : bytes, engine_alignment);
#else
    if (bytes > static_cast<std::size_t>(-1) - engine_alignment)
        return nullptr;
    // The C library asks for a whole number of alignment units.
    const std::size_t units = bytes == 0 ? 1 : (bytes + engine_alignment - 1) / engine_alignment;
    return std::aligned_alloc(engine_alignment, units * engine_alignment);
#endif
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
#if defined(_WIN32)
    _aligned_free(p);
#else
    std::free(p);
#endif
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
