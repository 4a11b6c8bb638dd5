#pragma once
// The engine log: one entry per call, the file opened, written and closed again so that a log
// survives a crash up to its last entry. The first entry of a run into a file truncates it.
#include <cstdarg>
#include <iosfwd>
#include <set>
#include <string>

#include "core/objman.h"

namespace shell {

// Writes the UTC time of day: hours right-aligned in 2 with blanks, then ":" minutes, ":"
// seconds, "." milliseconds with zeros; leaves the stream left-aligned with a blank fill.
void write_log_time(std::ostream& out);

// Sets the stream to the text defaults (precision 3, fixed, blank fill, left, decimal, base shown,
// booleans as words), then runs format through the log's format language. Every variable argument
// is the address of a value.
void write_log_text(std::ostream& out, const char* format, va_list args);

class h_log {
public:
    void set_level(u8 level) { level_ = level; }
    u8 level() const { return level_; }
    bool wants(u32 flags) const { return (flags & log_flags::level_mask) >= level_; }

    // "common_engine.log", "<interface>.log" or "<interface>_<name>.log".
    static std::string file_name(const base::i_object* sender, u32 flags);

    // Writes one entry to path (the out path of file_name); entries below the level are dropped.
    void write(const std::string& path, const base::i_object* sender, u32 flags, const char* format, va_list args);

private:
    u8 level_ = 0;
    std::set<std::string> files_; // paths written to in this run
};

} // namespace shell
