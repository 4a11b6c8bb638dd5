/*
 * Keeps a table of handle lists by sound name and group, whose cursors are rewound before a
 * reading, moved on by lookups and then used to cut off the surplus.
 */
#include "cockpit/animation/key_sounds.h"

#include <algorithm>

#include "api/outside/audioman.h"

namespace cockpit {

void key_sounds::begin_reading()
{
    for (entry& e : entries_)
        e.taken = 0;
}

i32 key_sounds::sound(const char* name, const char* group)
{
    if (!audioman_ || !name || !*name)
        return -1;
    auto e = std::find_if(entries_.begin(), entries_.end(),
                          [&](const entry& x) { return x.name == name && x.group == group; });
    if (e == entries_.end())
        e = entries_.insert(entries_.end(), entry{name, group, {}, 0});
    // taken never passes handles.size(), so equality means the list is used up; a -1 from
    // create_sound is stored too and keeps its rank.
    if (e->taken == e->handles.size())
        e->handles.push_back(audioman_->create_sound(name, group, 0));
    return e->handles[e->taken++];
}

void key_sounds::release_unnamed()
{
    for (entry& e : entries_) {
        for (std::size_t i = e.taken; i < e.handles.size(); ++i)
            if (e.handles[i] != -1 && audioman_)
                audioman_->release_sound(e.handles[i]);
        e.handles.resize(e.taken);
    }
    std::erase_if(entries_, [](const entry& e) { return e.taken == 0; });
}

} // namespace cockpit
