#include "cockpit/animation/key_sounds.h"

#include <algorithm>

#include "api/outside/audioman.h"

namespace cockpit {

void key_sounds::begin_reading()
{
    for (entry& e : entries_)
        e.named = false;
}

i32 key_sounds::sound(const char* name, const char* group)
{
    if (!audioman_ || !name || !*name)
        return -1;
    for (entry& e : entries_)
        if (e.name == name && e.group == group) {
            e.named = true;
            return e.handle;
        }
    const i32 handle = audioman_->create_sound(name, group, 0);
    entries_.push_back({name, group, handle, true});
    return handle;
}

void key_sounds::release_unnamed()
{
    for (const entry& e : entries_)
        if (!e.named && e.handle != -1 && audioman_)
            audioman_->release_sound(e.handle);
    std::erase_if(entries_, [](const entry& e) { return !e.named; });
}

} // namespace cockpit
