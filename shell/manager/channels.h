#pragma once
// Message channels: named snapshots of the objects that handle one message, so that a message
// sent every frame reaches its handlers without a name look-up per object. Any unregistration
// empties the whole map, so no list ever holds a destroyed object; users rebuild before use.
#include <map>
#include <string>
#include <vector>

#include "core/fixed_string.h"
#include "core/objman.h"
#include "shell/manager/object_table.h"

namespace shell {

class channel_map {
public:
    explicit channel_map(object_table& objects) : objects_(objects) {}

    // The channel's list, or a shared empty list; never creates a channel.
    const std::vector<s_channel_entry>* get(const char* channel) const;
    bool has(const char* channel) const;
    // specs null: every registered object that handles message, in table order. Otherwise each
    // "interface:name" spec (blanks trimmed, the name ending at a comma) that is found and handles it.
    void set(const char* channel, const char* message, const std::vector<std::string>* specs);
    void set_by_keys(const char* channel, const char* message, const std::vector<base::s_object_key>* keys);
    // To the channel's handlers (the message's own name is not looked at), or to every registered
    // object's handle_message when channel is null.
    void broadcast(base::h_message* msg, const char* channel);
    void clear() { channels_.clear(); }

private:
    std::vector<s_channel_entry>& reset(const char* channel);
    static void append_if_handles(std::vector<s_channel_entry>& list, base::i_object* obj, const char* message);

    object_table& objects_;
    std::map<fixed_string, std::vector<s_channel_entry>> channels_;
    const std::vector<s_channel_entry> none_;
};

// "i_iface:name, rest" -> {"i_iface", "name"}, each trimmed of blanks; empty parts when malformed.
void split_object_spec(const std::string& spec, std::string* iface, std::string* name);

} // namespace shell
