#pragma once
// The script-command registry of the game's script module. Objects that offer commands register
// them once, by name, with a handler that the script module calls as its scripts run.
#include "core/object.h"

namespace fmap {
class h_resmap;
}

// The script that runs a command. Its data block is an archive entry that the context maps on
// demand; string arguments are indexes into the block's string table.
struct s_script_context {
    fmap::h_resmap* archive = nullptr;
    u32 entry = 0xFFFFFFFF;
    const void* block = nullptr; // the mapped entry; null until mapped
    u32 block_size = 0;
};

// self is the registering object; args points at the command's argument values, laid out as
// its table of arguments says.
using script_handler = void (*)(base::i_object* self, s_script_context* context, u32 unused, const void* args);

class h_script_registry {
public:
    virtual void register_command(const char* name, base::i_object* object, script_handler handler) = 0;

protected:
    ~h_script_registry() = default; // owned by the script module
};
