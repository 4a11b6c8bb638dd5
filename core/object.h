#pragma once
// The engine object: identity, reference count, named-message dispatch and a static table of
// links to other objects that "sync" resolves by name through the object manager.
#include <cstdarg>
#include <cstddef>
#include <new>

#include "core/hashmap.h"
#include "core/message.h"
#include "core/types.h"

class i_objman;
struct s_state_field;

namespace base {

class i_object;

// The key by which the object manager finds an object; null strings read as empty.
struct s_object_key {
    const char* iface;
    const char* name;
};

// The object table's hash: str_hash over the interface, continued over the name (the multiplier
// restarts for each string).
u32 object_key_hash(const s_object_key* key, u32 m);
// True when the interfaces or the names differ, byte-wise.
bool object_key_differs(const s_object_key& a, const s_object_key& b);

struct object_key_policy {
    static bool equal(const s_object_key& a, const s_object_key& b) { return !object_key_differs(a, b); }
};

// A message handler is called with the receiving object first.
using msg_handler = void (*)(i_object* self, h_message* msg);

// One row of a class's static message table.
struct s_msg_entry {
    const char* name;
    msg_handler handler;
};

namespace link_flags {
inline constexpr u32 required = 1; // a missing target fails "sync"
inline constexpr u32 hold = 2;     // the holder keeps a reference on the target
} // namespace link_flags

namespace object_flags {
inline constexpr u32 synced = 1;          // links resolved by the last "sync"
inline constexpr u32 single_instance = 2; // the factory drops the creator after this object
} // namespace object_flags

// Reaches the member that receives a link's target in a given object. Rows name members, not
// addresses, so every object of a class resolves its links into its own members.
struct link_member {
    i_object* (*get)(i_object& self);
    void (*set)(i_object& self, i_object* target);
};

// One row of a class's static link table.
struct s_link {
    const char* iface;
    const char* name;
    link_member target;
    u32 flags; // link_flags
};

namespace detail {
template <class> struct member_traits;
template <class C, class T> struct member_traits<T * C::*> {
    using owner = C;
    using target = T;
};
template <class C, class M> struct member_traits<void (C::*)(M*)> {
    using owner = C;
    using message = M;
};
} // namespace detail

// link_to<&my_class::render_> names the member that receives a link's target.
template <auto Member>
inline constexpr link_member link_to = {
    [](i_object& self) -> i_object* {
        using traits = detail::member_traits<decltype(Member)>;
        return static_cast<typename traits::owner&>(self).*Member;
    },
    [](i_object& self, i_object* target) {
        using traits = detail::member_traits<decltype(Member)>;
        static_cast<typename traits::owner&>(self).*Member = static_cast<typename traits::target*>(target);
    },
};

// on<&my_class::on_tick> adapts a member function taking its message type to a message handler.
template <auto Method> void on(i_object* self, h_message* msg)
{
    using traits = detail::member_traits<decltype(Method)>;
    (static_cast<typename traits::owner*>(self)->*Method)(static_cast<typename traits::message*>(msg));
}

// The root interface of every engine object. Slot order is shared by all modules.
class iObject {
public:
    virtual ~iObject() = default;
    // The members saved and loaded with a game; none by default.
    virtual const s_state_field* get_state_layout(u32* count);
    virtual void spare_2();
    virtual void spare_3();
    virtual void handle_message(h_message* msg) = 0;
};

class i_object : public iObject {
public:
    // iface must be a static literal: the object keeps the pointer.
    i_object(i_objman* manager, const char* iface, const char* name);
    i_object(const i_object&) = delete;
    i_object& operator=(const i_object&) = delete;
    ~i_object() override;

    // Objects live in 16-byte aligned memory and are freed by the module that made them.
    static void* operator new(std::size_t bytes);
    static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept;
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, const std::nothrow_t&) noexcept;

    // identity = at most 31 characters of iface, ':', at most 31 characters of name.
    void set_identity(const char* iface, const char* name);
    // Fills the message map from a class table; "sync" always resolves the links.
    void set_message_table(const s_msg_entry* table, u32 count);
    void set_link_table(const s_link* table, u32 count);

    // The "sync" handler: resolves every link row through the object manager.
    static void resolve_links(i_object* self, h_message* msg);

    // Raises the count of this object and, first, of everything it holds.
    u32 add_ref();
    // Destroys what only this object holds, releases the rest, unregisters and frees this object.
    u32 destroy();

    void handle_message(h_message* msg) override;
    // The handler of a message name, or null.
    msg_handler find_handler(const char* message) const;

    // Every variable argument is the address of a value; the log's format codes say of what.
    void log_message(u32 flags, const char* format, ...);

    const char* identity() const { return identity_; }
    const char* interface_name() const { return interface_; }
    const char* name() const { return name_; }
    i_objman* manager() const { return manager_; }
    u32 refcount() const { return refcount_; }
    // Lowers the count without destroying; the object manager's release decides when to destroy.
    u32 drop_ref() { return refcount_ ? --refcount_ : 0; }
    u32 creation_index() const { return creation_index_; }
    void set_creation_index(u32 index) { creation_index_ = index; }
    u32 flags() const { return flags_; }
    void set_flags(u32 flags) { flags_ = flags; }
    const s_link* links() const { return links_; }
    u32 link_count() const { return link_count_; }

protected:
    char identity_[64];
    const char* interface_;
    const char* name_;
    const char* author_;
    i_objman* manager_;
    u32 state_ = 0;
    u32 refcount_ = 1;
    u32 creation_index_ = 0;
    h_hashmap<const char*, msg_handler> messages_;
    const s_link* links_ = nullptr;
    u32 link_count_ = 0;
    u32 flags_ = object_flags::single_instance;
};

} // namespace base
