#pragma once
// byte_writer: a little-endian image under construction, for the writers of the data formats.
#include <cstring>
#include <fstream>
#include <string>

#include "core/types.h"

namespace pack {

class byte_writer {
public:
    std::size_t size() const { return bytes_.size(); }
    const std::string& bytes() const { return bytes_; }
    std::string take() { return std::move(bytes_); }

    void put_u32(u32 v) { put_le(v, 4); }
    void put_u64(u64 v) { put_le(v, 8); }
    void put_bytes(const void* data, std::size_t n) { bytes_.append(static_cast<const char*>(data), n); }
    void put_zeros(std::size_t n) { bytes_.append(n, '\0'); }
    // text cut to width - 1 characters and padded with zeros to width bytes.
    void put_fixed(const std::string& text, std::size_t width)
    {
        const std::size_t n = text.size() < width ? text.size() : width - 1;
        bytes_.append(text, 0, n);
        put_zeros(width - n);
    }
    // text and its NUL.
    void put_cstr(const std::string& text) { bytes_.append(text.c_str(), text.size() + 1); }
    // Zeros up to the next multiple of alignment.
    void align(std::size_t alignment)
    {
        while (bytes_.size() % alignment)
            bytes_.push_back('\0');
    }
    void patch_u32(std::size_t at, u32 v) { patch_le(at, v, 4); }
    void patch_u64(std::size_t at, u64 v) { patch_le(at, v, 8); }

private:
    void put_le(u64 v, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes_.push_back(static_cast<char>(v >> (8 * i)));
    }
    void patch_le(std::size_t at, u64 v, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes_[at + i] = static_cast<char>(v >> (8 * i));
    }

    std::string bytes_;
};

// The slot count of a hashed index for count keys: a power of two of at least 2 and 2 x count.
inline u32 hash_size_for(u32 count)
{
    u32 n = 2;
    while (n < 2 * count)
        n *= 2;
    return n;
}

// Writes bytes to path, replacing the file.
inline bool write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace pack
