/*
 * Gives engine objects an identity text, a table from message names to handlers, links to other
 * objects and a reference count. handle_message looks up the name and runs the handler; "sync"
 * leads to resolve_links, which asks the manager for each linked object and stores the result
 * through the link row. The link table therefore has to be set before "sync" arrives. add_ref and
 * destroy walk the same rows, passing reference changes on to the targets of hold links.
 */
#include "core/object.h"

#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/memory.h"
#include "core/objman.h"

namespace base {

namespace {

const char* or_empty(const char* s)
{
    return s ? s : "";
}

// Longest part kept of each name, in bytes; two parts, the colon and the terminator need at most
// 64.
constexpr u32 identity_part = 31;
constexpr const char* author_text = "engine core library";

} // namespace

// The hash of iface seeds that of name. Null counts as empty here and in object_key_differs, so
// keys that compare equal also hash equal.
u32 object_key_hash(const s_object_key* key, u32 m)
{
    return str_hash_continue(or_empty(key->name), m, str_hash_continue(or_empty(key->iface), m, 0));
}

bool object_key_differs(const s_object_key& a, const s_object_key& b)
{
    return std::strcmp(or_empty(a.iface), or_empty(b.iface)) != 0 ||
           std::strcmp(or_empty(a.name), or_empty(b.name)) != 0;
}

const s_state_field* iObject::get_state_layout(u32* count)
{
    if (count)
        *count = 0;
    return nullptr;
}

void iObject::spare_2() {}
void iObject::spare_3() {}

i_object::i_object(i_objman* manager, const char* iface, const char* name)
    : interface_(iface), name_(nullptr), author_(author_text), manager_(manager), messages_(&str_hash, 2, 0)
{
    set_identity(iface, name);
    // A class without messages of its own still resolves its links.
    const char* sync = "sync";
    const msg_handler resolve = &i_object::resolve_links;
    // The map is still empty, so inserting without a find cannot create a duplicate.
    messages_.insert(&sync, &resolve);
}

i_object::~i_object() = default;

void* i_object::operator new(std::size_t bytes)
{
    return aligned_alloc_or_throw(bytes);
}

void* i_object::operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    return aligned_alloc_nothrow(bytes);
}

void i_object::operator delete(void* p) noexcept
{
    aligned_free(p);
}

void i_object::operator delete(void* p, const std::nothrow_t&) noexcept
{
    aligned_free(p);
}

void i_object::set_identity(const char* iface, const char* name)
{
    // The zero fill supplies the terminator, since the copies below leave it out.
    std::memset(identity_, 0, sizeof identity_);
    const std::size_t iface_len = strnlen(or_empty(iface), identity_part);
    const std::size_t name_len = strnlen(or_empty(name), identity_part);
    std::memcpy(identity_, or_empty(iface), iface_len);
    identity_[iface_len] = ':';
    std::memcpy(identity_ + iface_len + 1, or_empty(name), name_len);
    name_ = identity_ + iface_len + 1;
}

void i_object::set_message_table(const s_msg_entry* table, u32 count)
{
    messages_.set_capacity(count + 1);
    auto set = [this](const char* name, msg_handler handler) {
        name = or_empty(name);
        msg_handler* slot = messages_.find(&name);
        // insert does not look for an existing key, so a known name has its handler overwritten
        // instead.
        if (slot == messages_.end())
            slot = messages_.insert(&name, nullptr);
        *slot = handler;
    };
    // A later row replaces an earlier one of the same name, and "sync" is set last so that no row
    // can displace resolve_links.
    for (u32 i = 0; i < count; ++i)
        set(table[i].name, table[i].handler);
    set("sync", &i_object::resolve_links);
}

void i_object::set_link_table(const s_link* table, u32 count)
{
    links_ = table;
    link_count_ = table ? count : 0;
    for (u32 i = 0; i < link_count_; ++i)
        links_[i].target.set(*this, nullptr);
}

void i_object::resolve_links(i_object* self, h_message*)
{
    // The flag returns only after the last row, so an object whose required link is missing stays
    // unsynced when the exception leaves.
    self->flags_ &= ~object_flags::synced;
    for (u32 i = 0; i < self->link_count_; ++i) {
        const s_link& row = self->links_[i];
        const s_object_key key{row.iface, row.name};
        i_object* target = self->manager_->find_object(&key);
        if (target && (row.flags & link_flags::hold))
            target->add_ref();
        // Stored even when null: an optional link that finds nothing ends up cleared.
        row.target.set(*self, target);
        if (!target && (row.flags & link_flags::required))
            throw errors::h_except_sync(std::string(self->identity_) + " -> " + or_empty(row.iface) + ":" +
                                        or_empty(row.name));
    }
    self->flags_ |= object_flags::synced;
}

u32 i_object::add_ref()
{
    // The targets' own add_ref passes the reference further down, so the recursion needs hold
    // links without a cycle.
    for (u32 i = 0; i < link_count_; ++i) {
        if (!(links_[i].flags & link_flags::hold))
            continue;
        if (i_object* target = links_[i].target.get(*this))
            target->add_ref();
    }
    return ++refcount_;
}

u32 i_object::destroy()
{
    for (u32 i = 0; i < link_count_; ++i) {
        if (!(links_[i].flags & link_flags::hold))
            continue;
        i_object* target = links_[i].target.get(*this);
        if (!target)
            continue;
        // A target held only by this link is destroyed, which releases its own holds in turn; a
        // count of 3 just drops to 2.
        if (target->refcount_ == 1) {
            target->destroy();
            links_[i].target.set(*this, nullptr);
        } else {
            --target->refcount_;
        }
    }
    // Unregistering comes before the delete, while the object still exists; a manager that is its
    // own manager skips it.
    if (manager_ && manager_ != this)
        manager_->unregister_object(this);
    delete this;
    return 0;
}

void i_object::handle_message(h_message* msg)
{
    // A message without a handler is ignored.
    if (msg_handler handler = find_handler(msg->name))
        handler(this, msg);
}

msg_handler i_object::find_handler(const char* message) const
{
    message = or_empty(message);
    const msg_handler* handler = messages_.find(&message);
    return handler == messages_.end() ? nullptr : *handler;
}

void i_object::log_message(u32 flags, const char* format, ...)
{
    if (!manager_)
        return;
    va_list args;
    va_start(args, format);
    manager_->log(this, flags, format, args);
    va_end(args);
}

} // namespace base
