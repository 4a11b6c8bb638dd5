#pragma once
// base::h_factory: a module's table from interface name to creator. Each class registers one
// creator from a static initialiser; the module hands the factory out through GetFactory2. A
// single-instance object makes the factory drop its creator, so a module builds at most one object
// of such an interface.
#include <cstring>
#include <map>
#include <new>

#include "core/message.h"
#include "core/object.h"

namespace base {

// Allocates a class's object (16-byte aligned) and runs its constructor; null when out of memory.
using creator_fn = i_object* (*)(h_mes_objdesc* desc);

struct byte_less {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

class h_factory {
public:
    h_factory() = default;
    h_factory(const h_factory&) = delete;
    h_factory& operator=(const h_factory&) = delete;
    // Not virtual: the factory's slots are its three operations, and only its own module (through
    // GetFactory2's static) ever destroys it.
    ~h_factory() = default;

    // Null when no creator is registered for iface or the creator failed.
    virtual i_object* create(const char* iface, h_mes_objdesc* desc);
    // Replaces an earlier creator of the same name; always true. iface must be a static literal.
    virtual bool add_creator(const char* iface, creator_fn fn);
    // out null: the number of creators. Else the index-th name in byte-wise order: 1, or 0 past
    // the end.
    virtual u32 enum_interfaces(u32 index, const char** out);

private:
    std::map<const char*, creator_fn, byte_less> creators_;
};

// The creator of a class constructed from its descriptor.
template <class T> i_object* make_object(h_mes_objdesc* desc)
{
    return new (std::nothrow) T(desc);
}

} // namespace base

// Every module exports this; the first call builds the module's factory.
extern "C" __declspec(dllexport) base::h_factory* GetFactory2();

namespace base {

// register_class<T>("i_name") from a static initialiser registers T's creator in this module.
template <class T> bool register_class(const char* iface)
{
    return GetFactory2()->add_creator(iface, &make_object<T>);
}

} // namespace base
