/*
 * One address range is reserved up front, all of it committed except the last page, and each image
 * is copied so that its last byte is the last committed byte. Every place call reuses the same
 * room, so it overwrites the image returned before.
 */
#include "tests/shell/sweep/guarded_image.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

namespace test {

guarded_image::guarded_image(std::size_t capacity)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const std::size_t page = info.dwPageSize;
    committed_ = (capacity + page - 1) / page * page;
    if (committed_ == 0)
        committed_ = page;
    // The page after the committed part stays reserved: touching it faults.
    base_ = static_cast<u8*>(VirtualAlloc(nullptr, committed_ + page, MEM_RESERVE, PAGE_NOACCESS));
    if (!base_ || !VirtualAlloc(base_, committed_, MEM_COMMIT, PAGE_READWRITE))
        throw std::runtime_error("cannot reserve the guarded image");
}

guarded_image::~guarded_image()
{
    VirtualFree(base_, 0, MEM_RELEASE);
}

const void* guarded_image::place(const std::string& bytes, std::size_t size)
{
    if (size > committed_ || size > bytes.size())
        throw std::length_error("image larger than its guarded room");
    DWORD old = 0;
    // The previous call left these pages read-only, so the copy would fault without this.
    VirtualProtect(base_, committed_, PAGE_READWRITE, &old);
    // With 4096-byte pages and capacity 5000, committed_ is 8192 and a 123-byte image starts at
    // offset 8069. Size 0 yields the address of the guard page itself.
    u8* at = base_ + committed_ - size;
    std::memcpy(at, bytes.data(), size);
    VirtualProtect(base_, committed_, PAGE_READONLY, &old);
    return at;
}

} // namespace test
