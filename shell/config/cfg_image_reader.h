#pragma once
// config::cfg_image_reader: every look-up of a compiled configuration, over the checked view of its
// image, with no say over where the bytes come from: cfg_reader adds that (a file read whole, an
// archive entry mapped, bytes borrowed). An image that the view refuses reads as missing.
#include <cstdarg>

#include "api/shell/ac_reader.h"
#include "shell/config/cfg_image.h"

namespace config {

class cfg_image_reader : public h_ac_reader {
public:
    cfg_image_reader() = default;
    // Views size bytes that the caller keeps alive and unchanged while they are viewed.
    cfg_image_reader(const void* data, u32 size) { image_.attach(data, size); }
    cfg_image_reader(const cfg_image_reader&) = delete;
    cfg_image_reader& operator=(const cfg_image_reader&) = delete;
    ~cfg_image_reader() = default;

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

protected:
    cfg_image image_; // the checked view of the bytes

private:
    const void* image_data() const override { return image_.data(); }
    u32 image_size() const override { return image_.size(); }

    bool read_row_va(u32 node, u32 row, u32 first_column, const char* format, va_list args);

    s_cfg_node cut_name_copy_{}; // what node() hands out for a record whose name runs on
};

} // namespace config
