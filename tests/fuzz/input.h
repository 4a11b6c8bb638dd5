#pragma once
// The fuzzer's bytes in a buffer of exactly their own size, so that AddressSanitizer sees every read
// past the image's end, and the check that ends a run when a reader breaks its own promise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/types.h"

namespace fuzz {

class input {
public:
    input(const u8* data, std::size_t size) : bytes_(new u8[size]), size_(size)
    {
        if (size)
            std::memcpy(bytes_.get(), data, size);
    }

    const u8* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    u32 size32() const { return static_cast<u32>(size_); }

private:
    std::unique_ptr<u8[]> bytes_;
    std::size_t size_;
};

// A broken promise of a reader is a finding like a sanitizer's.
#define FUZZ_EXPECT(condition)                                                                                         \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: expected %s\n", __FILE__, __LINE__, #condition);                              \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

} // namespace fuzz
