#include "shell/config/cfg_reader.h"

#include "api/shell/resmap.h"
#include "core/memory.h"

namespace config {

bool cfg_reader::read_stream(std::istream& in)
{
    release();
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (length < 0 || static_cast<u64>(length) > 0xFFFFFFFFu)
        return false;
    if (length == 0)
        return true;
    const auto size = static_cast<u32>(length);
    buffer_ = base::aligned_alloc_nothrow(size);
    if (!buffer_)
        return false;
    if (!in.read(static_cast<char*>(buffer_), length)) {
        release();
        return false;
    }
    image_.attach(buffer_, size);
    return true;
}

void cfg_reader::map_entry(fmap::h_resmap* archive, u32 entry)
{
    release();
    archive_ = archive;
    entry_ = entry;
    from_entry_ = true;
    const fmap::s_arc_dir_entry* record = archive ? archive->entry(entry) : nullptr;
    if (!record)
        return;
    view_ = archive->map_entry(entry);
    if (view_)
        image_.attach(view_, static_cast<u32>(record->size)); // the low 32 bits, as stored files expect
}

void cfg_reader::borrow(const void* data, u32 size)
{
    release();
    image_.attach(data, size);
}

void cfg_reader::release()
{
    if (view_ && archive_)
        archive_->unmap_view(view_);
    base::aligned_free(buffer_);
    image_.detach();
    buffer_ = nullptr;
    view_ = nullptr;
    archive_ = nullptr;
    entry_ = none_u32;
    from_entry_ = false;
}

} // namespace config
