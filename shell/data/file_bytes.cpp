/*
 * Opens disk files read-only and reads each whole in a single call, so the caller gets either the
 * complete contents or null.
 */
#include "shell/data/file_bytes.h"

#include <windows.h>

#include "core/memory.h"

namespace shell {

namespace {

HANDLE open_for_reading(const char* path)
{
    if (!path || !*path)
        return INVALID_HANDLE_VALUE;
    // Sharing only reads makes the open fail while another handle holds write access.
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

void* read_file_bytes(const char* path, u64* size)
{
    HANDLE file = open_for_reading(path);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    LARGE_INTEGER length{};
    void* buffer = nullptr;
    // The length must fit the DWORD count of one ReadFile: 4294967296 bytes, for example, gives
    // null and leaves *size untouched.
    if (GetFileSizeEx(file, &length) && static_cast<u64>(length.QuadPart) <= 0xFFFFFFFFu &&
        static_cast<u64>(length.QuadPart) < static_cast<SIZE_T>(-1)) {
        const DWORD bytes = static_cast<DWORD>(length.QuadPart);
        buffer = base::aligned_alloc_nothrow(bytes);
        DWORD read = 0;
        // A short read counts as failure, but *size still receives the length, so test the
        // pointer.
        if (buffer && bytes && (!ReadFile(file, buffer, bytes, &read, nullptr) || read != bytes)) {
            base::aligned_free(buffer);
            buffer = nullptr;
        }
        *size = bytes;
    }
    CloseHandle(file);
    return buffer;
}

bool file_opens(const char* path)
{
    HANDLE file = open_for_reading(path);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

} // namespace shell
