#pragma once
// Whole disk files in memory, in the 16-byte aligned buffers that s_file_data and the readers hold.
#include "core/types.h"

namespace shell {

// The bytes of the file at path in a new aligned buffer (freed with base::aligned_free; a file of
// length 0 still gets one), or null when it does not open, cannot be read whole or does not fit in
// memory.
void* read_file_bytes(const char* path, u64* size);

// Whether the disk file at path opens for reading.
bool file_opens(const char* path);

} // namespace shell
