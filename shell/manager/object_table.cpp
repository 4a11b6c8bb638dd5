#include "shell/manager/object_table.h"

#include <algorithm>
#include <cstring>

#include "core/objman.h"

namespace shell {

namespace {

const char* or_empty(const char* s)
{
    return s ? s : "";
}

} // namespace

object_table::object_table() : table_(&base::object_key_hash, 2, 0) {}

base::s_object_key object_table::key_of(const base::i_object* obj)
{
    return {or_empty(obj->interface_name()), or_empty(obj->name())};
}

base::i_object* object_table::find(const base::s_object_key* key)
{
    const base::s_object_key k{or_empty(key->iface), or_empty(key->name)};
    base::i_object** found = table_.find_key_pair(&k);
    return found == table_.end() ? nullptr : *found;
}

bool object_table::add(base::i_object* obj)
{
    const base::s_object_key key = key_of(obj);
    base::i_object** slot = table_.find_key_pair(&key);
    if (slot != table_.end() && *slot == obj)
        return false;
    if (slot == table_.end())
        slot = table_.insert_key_pair(&key, nullptr);
    if (slot == table_.end())
        return false;
    *slot = obj;
    return true;
}

bool object_table::remove(base::i_object* obj)
{
    const base::s_object_key key = key_of(obj);
    base::i_object** found = table_.find_key_pair(&key);
    if (found == table_.end() || *found != obj)
        return false;
    table_.erase_at(static_cast<u32>(found - table_.values().data()));
    const u32 index = obj->creation_index();
    if (index < created_.size() && created_[index] == obj)
        created_[index] = nullptr;
    return true;
}

base::i_object* object_table::create(const std::vector<base::h_factory*>& factories, const base::h_mes_addobject* msg,
                                     i_objman* manager)
{
    const base::s_object_key key{or_empty(msg->iface), or_empty(msg->object_name)};
    if (base::i_object* existing = find(&key))
        return existing;
    base::h_mes_objdesc desc(msg->object_name, manager, msg->config, msg->extra);
    for (base::h_factory* factory : factories) {
        if (!factory)
            continue;
        if (base::i_object* obj = factory->create(msg->iface, &desc)) {
            append_created(obj);
            return obj;
        }
    }
    return nullptr;
}

void object_table::append_created(base::i_object* obj)
{
    obj->set_creation_index(created_.size());
    created_.push_back(obj);
}

void object_table::release(base::i_object* obj)
{
    if (!obj)
        return;
    const base::s_object_key key = key_of(obj);
    if (find(&key) != obj)
        return;
    if (obj->refcount() == 1)
        obj->destroy(); // unregisters through the manager
    else
        obj->drop_ref();
}

void object_table::destroy_all()
{
    while (table_.size()) {
        const base::h_array<base::i_object*>& values = table_.values();
        base::i_object* lowest = values[0];
        for (base::i_object* obj : values)
            if (obj->refcount() < lowest->refcount())
                lowest = obj;
        // An object that answers to another manager would not unregister itself here: drop its
        // row while it is still alive, so the loop ends and no row outlives its object.
        if (!created_.empty() && static_cast<base::i_object*>(lowest->manager()) != created_[0])
            remove(lowest);
        lowest->destroy();
    }
}

void object_table::list_keys(std::vector<base::s_object_key>* out) const
{
    out->reserve(out->size() + table_.size());
    for (const base::s_object_key& key : table_.keys())
        out->push_back(key);
}

void object_table::release_all_except(const std::vector<base::s_object_key>* keep)
{
    // Copies, not the table's keys: those point into objects that a release may destroy.
    std::vector<std::pair<std::string, std::string>> keys;
    keys.reserve(table_.size());
    for (const base::s_object_key& key : table_.keys())
        keys.emplace_back(key.iface, key.name);
    auto kept = [keep](const std::pair<std::string, std::string>& key) {
        if (!keep)
            return false;
        return std::any_of(keep->begin(), keep->end(), [&](const base::s_object_key& k) {
            return key.first == or_empty(k.iface) && key.second == or_empty(k.name);
        });
    };
    for (const auto& key : keys) {
        if (kept(key))
            continue;
        const base::s_object_key k{key.first.c_str(), key.second.c_str()};
        release(find(&k));
    }
}

base::i_object* object_table::by_index(u32 index) const
{
    return index < created_.size() ? created_[index] : nullptr;
}

} // namespace shell
