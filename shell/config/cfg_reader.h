#pragma once
// config::cfg_reader: the shell's reader of one compiled configuration. The archive manager makes
// one per file or archive entry, keeps it in its cache and deletes it; a default-made reader is
// the empty reader handed out for a missing file. An image that its checked view refuses counts
// as missing too: the reader then reports no data, though it still holds the bytes until released.
#include <cstdarg>
#include <istream>

#include "api/shell/ac_reader.h"
#include "shell/config/cfg_image.h"

namespace config {

class cfg_reader final : public h_ac_reader {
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

    const s_cfg_node* node(u32 node) override;
    bool find_node(const char* name, u32 parent, u32* out_node, const char* signature) override;
    bool read_row_from(u32 node, u32 row, u32 first_column, const char* format, ...) override;
    bool read_row(u32 node, u32 row, const char* format, ...) override;
    void read_params(u32 node, u32 count, const s_param_desc* table, void* const* dests) override;
    u32 node_info(u32 node) override;
    u32 column_count(u32 node) override;
    u32 row_count(u32 node) override;
    const s_cfg_cell* rows(u32 node, u32* rows) override;
    const s_cfg_cell* table(u32 node, u32* columns, u32* rows) override;
    const u32* children(u32 node, u32* count) override;
    bool check_signature(u32 node, const char* format) override;

private:
    const void* image_data() const override { return image_.data(); }
    u32 image_size() const override { return image_.size(); }

    bool read_row_va(u32 node, u32 row, u32 first_column, const char* format, va_list args);

    cfg_image image_;            // the checked view of the bytes below
    void* buffer_ = nullptr;     // owned bytes of a file, 16-byte aligned
    const void* view_ = nullptr; // mapped view of an archive entry
    fmap::h_resmap* archive_ = nullptr;
    u32 entry_ = none_u32;
    bool from_entry_ = false;
    s_cfg_node cut_name_copy_{}; // what node() hands out for a record whose name runs on
};

} // namespace config
