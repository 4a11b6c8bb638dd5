#include "api/shell/resmap.h"
#include "shell/config/file_text.h"
#include "shell/config/text_config.h"

namespace config {

void text_config::load_text(s_file_data* source, loader_fn loader, void* context)
{
    const file_text text = map_file_text(source);
    load_bytes(text.data, text.length, engine_includes(loader, context));
}

bool text_config::load_file(const char* path)
{
    std::string text;
    if (!path || !read_disk_text(path, &text))
        return false;
    set_path(path);
    load_bytes(text.data(), text.size(), engine_includes(nullptr, nullptr));
    return true;
}

} // namespace config
