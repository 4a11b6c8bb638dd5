/*
 * Looks creators up by the text of the interface name, with null read as the empty name, and runs
 * the one found.
 */
#include "core/factory.h"

#include <iterator>

namespace base {

i_object* h_factory::create(const char* iface, h_mes_objdesc* desc)
{
    auto it = creators_.find(iface ? iface : "");
    if (it == creators_.end())
        return nullptr;
    i_object* obj = it->second(desc);
    if (obj && (obj->flags() & object_flags::single_instance))
        creators_.erase(it);
    return obj;
}

bool h_factory::add_creator(const char* iface, creator_fn fn)
{
    creators_[iface ? iface : ""] = fn;
    return true;
}

u32 h_factory::enum_interfaces(u32 index, const char** out)
{
    if (!out)
        return static_cast<u32>(creators_.size());
    if (index >= creators_.size())
        return 0;
    *out = std::next(creators_.begin(), index)->first;
    return 1;
}

} // namespace base

base::h_factory* GetFactory2()
{
    // Built on first use, so static initialisers can register creators in whatever order they run.
    static base::h_factory factory;
    return &factory;
}
