#pragma once
// Bytes placed so that they end right where an inaccessible page begins, and read-only while
// placed: a reader that runs past the end of an image, or writes to it, faults at once.
#include <string>

#include "core/types.h"

namespace test {

class guarded_image {
public:
    // Room for images of up to capacity bytes.
    explicit guarded_image(std::size_t capacity);
    ~guarded_image();
    guarded_image(const guarded_image&) = delete;
    guarded_image& operator=(const guarded_image&) = delete;

    // Copies the first size bytes of bytes against the guard page; returns their address.
    const void* place(const std::string& bytes, std::size_t size);

private:
    u8* base_ = nullptr;
    std::size_t committed_ = 0;
};

} // namespace test
