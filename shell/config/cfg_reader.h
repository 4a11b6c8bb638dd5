#pragma once
// config::cfg_reader: the shell's reader of one compiled configuration. The archive manager makes
// one per file or archive entry, keeps it in its cache and deletes it; a default-made reader is
// the empty reader handed out for a missing file. An image that its checked view refuses counts
// as missing too: the reader then reports no data, though it still holds the bytes until released.
#include <istream>

#include "shell/config/cfg_image_reader.h"

namespace config {

class cfg_reader final : public cfg_image_reader {
public:
    cfg_reader() = default;
    cfg_reader(const cfg_reader&) = delete;
    cfg_reader& operator=(const cfg_reader&) = delete;
    ~cfg_reader() { release(); }

    // Reads the whole of a stream opened without text translation into an owned, 16-byte aligned
    // buffer. A stream of length 0 leaves the reader empty. False when the stream cannot be read.
    bool read_stream(std::istream& in);
    // Views entry of archive through a new mapping, released with the reader.
    void map_entry(fmap::h_resmap* archive, u32 entry);
    // Views bytes that the caller keeps alive and unchanged for the reader's life.
    void borrow(const void* data, u32 size);
    // Gives the bytes back (unmaps the entry's view or frees the buffer); the reader is empty after.
    void release();

    fmap::h_resmap* archive() const { return archive_; }
    u32 entry() const { return entry_; }
    bool from_entry() const { return from_entry_; }

private:
    void* buffer_ = nullptr;     // owned bytes of a file, 16-byte aligned
    const void* view_ = nullptr; // mapped view of an archive entry
    fmap::h_resmap* archive_ = nullptr;
    u32 entry_ = none_u32;
    bool from_entry_ = false;
};

} // namespace config
