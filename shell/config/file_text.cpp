#include "shell/config/file_text.h"

#include <fstream>
#include <iterator>

#include "api/shell/resmap.h"

namespace config {

file_text map_file_text(s_file_data* file)
{
    if (!file)
        return {};
    if (!file->data && file->archive && file->entry != none_u32) {
        if (const fmap::s_arc_dir_entry* entry = file->archive->entry(file->entry)) {
            file->data = const_cast<void*>(file->archive->map_entry(file->entry));
            file->size = file->data ? entry->size : 0;
        }
    }
    if (!file->data || file->size > static_cast<u64>(SIZE_MAX))
        return {};
    return {static_cast<const char*>(file->data), static_cast<std::size_t>(file->size)};
}

bool read_disk_text(const std::string& path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool read_included_text(const include_source& source, const std::string& path, std::string* text)
{
    if (!source.loader)
        return read_disk_text(path, text);
    s_file_data file;
    if (!source.loader(&file, path.c_str(), source.context))
        return false;
    const file_text bytes = map_file_text(&file);
    text->assign(bytes.data ? bytes.data : "", bytes.length);
    release_file_data(&file);
    return true;
}

} // namespace config
