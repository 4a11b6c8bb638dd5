#pragma once
// The object manager's objects: a table keyed by {interface, name} for look-ups and a vector in
// creation order for creation indexes. The manager itself is entry 0 of the vector but never in
// the table, so it is never found, broadcast to or destroyed through it.
#include <string>
#include <utility>
#include <vector>

#include "core/array.h"
#include "core/factory.h"
#include "core/hashmap.h"
#include "core/object.h"

namespace shell {

// The object table's map, under the names that its operations carry in the object manager.
class object_map : public base::h_hashmap<base::s_object_key, base::i_object*, base::object_key_policy> {
public:
    using h_hashmap::h_hashmap;
    void set_capacity_pairs(u32 n) { set_capacity(n); }
    base::i_object** find_key_pair(const base::s_object_key* key) { return find(key); }
    base::i_object** insert_key_pair(const base::s_object_key* key, base::i_object* const* value)
    {
        return insert(key, value);
    }
};

class object_table {
public:
    object_table();

    base::i_object* find(const base::s_object_key* key);
    // Registers obj under its own identity (which may differ from the one that was asked for).
    // False when it was registered already.
    bool add(base::i_object* obj);
    // Takes obj out of the table and clears its vector entry; false when it was not registered.
    bool remove(base::i_object* obj);

    // The object of the request's identity when it is registered; else the first object that a
    // factory makes, asked in order, which gets the next creation index. Null when none makes one.
    base::i_object* create(const std::vector<base::h_factory*>& factories, const base::h_mes_addobject* msg,
                           i_objman* manager);
    // Appends an object that was not made by create (the manager itself).
    void append_created(base::i_object* obj);

    // Drops one reference of a registered object; the last one destroys it.
    void release(base::i_object* obj);
    // Destroys every registered object, the lowest reference count first (the first on ties).
    void destroy_all();
    // Keys of every registered object in table order. They point into the objects' identities.
    void list_keys(std::vector<base::s_object_key>* out) const;
    // Releases every registered object whose key is not in keep.
    void release_all_except(const std::vector<base::s_object_key>* keep);

    // The object of that creation index, or null past the end or once it has been destroyed.
    base::i_object* by_index(u32 index) const;

    void reserve(u32 objects) { table_.set_capacity_pairs(objects); }
    void reserve_vector(u32 objects) { created_.reserve_exact(objects); }
    u32 size() const { return table_.size(); }
    u32 created_count() const { return created_.size(); }
    // Registered objects in table order.
    const base::h_array<base::i_object*>& objects() const { return table_.values(); }

private:
    static base::s_object_key key_of(const base::i_object* obj);

    object_map table_;
    base::h_array<base::i_object*> created_;
};

} // namespace shell
