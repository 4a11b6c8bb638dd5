#pragma once
// Where the bytes of a text configuration come from: a file block handed in (a disk buffer, or an
// archive entry mapped here on first use) or a disk file read whole.
#include <string>

#include "shell/config/preprocessor.h"

struct s_file_data;

namespace config {

struct file_text {
    const char* data = nullptr;
    std::size_t length = 0;
};

// The bytes of file. An archive entry that holds no data yet is mapped into file first, with its
// size taken from the archive's directory; the holder releases file as usual.
file_text map_file_text(s_file_data* file);

// The whole disk file at path; false when it cannot be opened or read.
bool read_disk_text(const std::string& path, std::string* out);

// The engine's include source: an included file through the source's loader when it has one (the
// block it hands out is released again), else from disk.
bool read_included_text(const include_source& source, const std::string& path, std::string* text);
inline constexpr include_source engine_includes(loader_fn loader, void* context)
{
    return {read_included_text, loader, context};
}

} // namespace config
