#pragma once
// Messages: a name (a static literal) followed by the payload of a subclass. Senders build them on
// their stack and pass them by pointer; receivers never keep them.
#include <vector>

#include "core/types.h"

class h_ac_reader;
class i_objman;

namespace base {

class h_state_buf;

class h_message {
public:
    explicit h_message(const char* message_name) : name(message_name) {}
    h_message(const h_message&) = default;
    h_message& operator=(const h_message&) = default;
    virtual ~h_message() = default;

    const char* name;
};

// "addobj": the object manager's request to create an object.
class h_mes_addobject : public h_message {
public:
    h_mes_addobject(const char* iface_, const char* object_name_, h_ac_reader* config_ = nullptr, u32 extra_ = 0)
        : h_message("addobj"), iface(iface_), object_name(object_name_), config(config_), extra(extra_)
    {
    }

    const char* iface;
    const char* object_name;
    h_ac_reader* config; // the program record whose sections hold the objects' parameters; may be null
    u32 extra;           // passed on to the descriptor; the shell sends 0
};

// "dummy": the creation descriptor that a creator hands to the class constructor.
class h_mes_objdesc : public h_message {
public:
    h_mes_objdesc(const char* object_name_, i_objman* manager_, h_ac_reader* config_ = nullptr, u32 extra_ = 0)
        : h_message("dummy"), object_name(object_name_), manager(manager_), config(config_), extra(extra_)
    {
    }

    const char* object_name;
    i_objman* manager;
    h_ac_reader* config; // parameter source or null
    u32 extra;
};

// "save": append the object's state to out.
class h_mes_save : public h_message {
public:
    explicit h_mes_save(std::vector<char>* out_) : h_message("save"), out(out_) {}
    std::vector<char>* out;
};

// "load": read the object's state from in, exactly as "save" wrote it.
class h_mes_load : public h_message {
public:
    explicit h_mes_load(h_state_buf* in_) : h_message("load"), in(in_) {}
    h_state_buf* in;
};

} // namespace base
