/*
 * Keeps a table of objects and a list of channels, and delivers messages through them. Each
 * channel caches the object and handler pairs for its message, so add_object, remove_object and
 * set_channel must all keep those entries in step with the table. A broadcast without a channel
 * name walks the table, and one with a name walks that channel's entries. Log lines, broadcasts
 * and unregistered identities are recorded for tests to check.
 */
#include "tests/support/outside/render_objman.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "core/dirs.h"
#include "core/strlist.h"
#include "shell/data/arcman.h"
#include "shell/data/text_packs.h"
#include "shell/data/timer.h"
#include "shell/manager/log.h"

namespace test {

render_objman::render_objman(const std::string& root)
    : timer_(std::make_unique<shell::timer_service>()), arcman_(std::make_unique<shell::archive_manager>(this)),
      text_(std::make_unique<shell::text_packs>(this)), temp_strings_(std::make_unique<base::h_strlist>())
{
    arcman_->set_root(root.c_str());
    arcman_->build_search_folders("config\\paths.cfgpack", (root + "\\no_paths.cfgpack").c_str(), "i_objman:objman");
    base::create_dirs("out\\");
}

// Defined here because the header only declares the shell classes, and unique_ptr needs their full
// definitions to delete them.
render_objman::~render_objman() = default;

void render_objman::add_object(base::i_object* obj)
{
    // Duplicates are not filtered: an object added twice is listed twice and gets each message
    // twice.
    objects_.push_back(obj);
    for (channel& c : channels_)
        if (base::msg_handler handler = obj->find_handler(c.message.c_str()))
            c.entries.push_back({obj, handler});
}

void render_objman::remove_object(base::i_object* obj)
{
    objects_.erase(std::remove(objects_.begin(), objects_.end(), obj), objects_.end());
    // The channels hold raw pointers too, so an entry left here would outlive its object.
    for (channel& c : channels_)
        c.entries.erase(std::remove_if(c.entries.begin(), c.entries.end(),
                                       [obj](const s_channel_entry& e) { return e.object == obj; }),
                        c.entries.end());
}

void render_objman::sync_all()
{
    base::h_message sync("sync");
    // Walks a copy, since a handler that adds or removes objects would invalidate iterators into
    // objects_.
    for (base::i_object* obj : std::vector<base::i_object*>(objects_))
        obj->handle_message(&sync);
}

void render_objman::send(const char* name)
{
    base::h_message msg(name);
    broadcast(&msg, nullptr);
}

bool render_objman::logged(const std::string& format) const
{
    return std::any_of(log_lines.begin(), log_lines.end(), [&](const log_line& l) { return l.format == format; });
}

base::i_object* render_objman::find_object(const base::s_object_key* key)
{
    for (base::i_object* obj : objects_)
        if (!base::object_key_differs({obj->interface_name(), obj->name()}, *key))
            return obj;
    return nullptr;
}

void render_objman::unregister_object(base::i_object* obj)
{
    unregistered.push_back(obj->identity());
    remove_object(obj);
}

void render_objman::log(base::i_object*, u32 flags, const char* format, va_list args)
{
    std::ostringstream text;
    shell::write_log_text(text, format, args);
    // The unexpanded format is kept beside the text so that logged can match a line whatever its
    // arguments were.
    log_lines.push_back({flags, format ? format : "", text.str()});
}

const std::vector<s_channel_entry>* render_objman::get_channel(const char* name)
{
    for (channel& c : channels_)
        if (c.name == name)
            return &c.entries;
    // An unknown name gives an empty list and not null, because broadcast dereferences the result
    // unchecked.
    static const std::vector<s_channel_entry> none;
    return &none;
}

void render_objman::set_channel(const char* name, const char* message, const string_list*)
{
    channel c{name, message, {}};
    for (base::i_object* obj : objects_)
        if (base::msg_handler handler = obj->find_handler(message))
            c.entries.push_back({obj, handler});
    // A channel of the same name is replaced where it stands, which keeps names unique and drops
    // the entries cached for its former message.
    for (channel& old : channels_)
        if (old.name == name) {
            old = std::move(c);
            return;
        }
    channels_.push_back(std::move(c));
}

int render_objman::broadcast(base::h_message* msg, const char* name)
{
    broadcasts.emplace_back(msg->name);
    if (!name) {
        for (base::i_object* obj : std::vector<base::i_object*>(objects_))
            obj->handle_message(msg);
        return 0;
    }
    // Copied because a handler may call set_channel or remove_object, and either can change or
    // move the list being walked.
    const std::vector<s_channel_entry> entries = *get_channel(name);
    for (const s_channel_entry& e : entries)
        e.handler(e.object, msg);
    return 0;
}

h_arcman* render_objman::get_arcman()
{
    return arcman_.get();
}

h_text* render_objman::get_text()
{
    return text_.get();
}

h_timer* render_objman::get_timer()
{
    return timer_.get();
}

base::h_strlist* render_objman::begin_temp_strings()
{
    // Marks stack up so that calls can nest: with 3 strings at the outer call and 5 at the inner
    // one, the ends truncate to 5, then to 3.
    temp_marks_.push_back(temp_strings_->count());
    return temp_strings_.get();
}

void render_objman::end_temp_strings()
{
    if (temp_marks_.empty())
        return;
    temp_strings_->truncate(temp_marks_.back());
    temp_marks_.pop_back();
}

bool render_objman::query_has_channel(const char* name)
{
    return std::any_of(channels_.begin(), channels_.end(), [&](const channel& c) { return c.name == name; });
}

} // namespace test
