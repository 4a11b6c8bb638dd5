#include "shell/manager/channels.h"

#include "core/text.h"

namespace shell {

void split_object_spec(const std::string& spec, std::string* iface, std::string* name)
{
    iface->clear();
    name->clear();
    const std::size_t colon = spec.find(':');
    if (colon == std::string::npos) {
        *iface = spec;
        base::trim(iface);
        return;
    }
    *iface = spec.substr(0, colon);
    const std::size_t comma = spec.find(',', colon + 1);
    *name = spec.substr(colon + 1, comma == std::string::npos ? std::string::npos : comma - colon - 1);
    base::trim(iface);
    base::trim(name);
}

const std::vector<s_channel_entry>* channel_map::get(const char* channel) const
{
    auto it = channels_.find(fixed_string(channel));
    return it == channels_.end() ? &none_ : &it->second;
}

bool channel_map::has(const char* channel) const
{
    return channels_.count(fixed_string(channel)) != 0;
}

std::vector<s_channel_entry>& channel_map::reset(const char* channel)
{
    std::vector<s_channel_entry>& list = channels_[fixed_string(channel)];
    list.clear();
    return list;
}

void channel_map::append_if_handles(std::vector<s_channel_entry>& list, base::i_object* obj, const char* message)
{
    if (!obj)
        return;
    if (base::msg_handler handler = obj->find_handler(message))
        list.push_back({obj, handler});
}

void channel_map::set(const char* channel, const char* message, const std::vector<std::string>* specs)
{
    if (!message)
        return;
    std::vector<s_channel_entry>& list = reset(channel);
    if (!specs) {
        for (base::i_object* obj : objects_.objects())
            append_if_handles(list, obj, message);
        return;
    }
    std::string iface, name;
    for (const std::string& spec : *specs) {
        split_object_spec(spec, &iface, &name);
        const base::s_object_key key{iface.c_str(), name.c_str()};
        append_if_handles(list, objects_.find(&key), message);
    }
}

void channel_map::set_by_keys(const char* channel, const char* message, const std::vector<base::s_object_key>* keys)
{
    if (!message)
        return;
    std::vector<s_channel_entry>& list = reset(channel);
    if (!keys)
        return;
    for (const base::s_object_key& key : *keys)
        append_if_handles(list, objects_.find(&key), message);
}

void channel_map::broadcast(base::h_message* msg, const char* channel)
{
    if (channel) {
        for (const s_channel_entry& entry : *get(channel))
            entry.handler(entry.object, msg);
        return;
    }
    const base::h_array<base::i_object*>& objects = objects_.objects();
    for (u32 i = 0; i < objects.size(); ++i)
        objects[i]->handle_message(msg);
}

} // namespace shell
