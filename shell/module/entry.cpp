// The shell module's entry point: the host calls ShellStart once; it returns when the program that
// the engine assembled has ended.
#include <malloc.h>

#include "shell/manager/objman.h"

extern "C" int __stdcall ShellStart(const char* command_line, const char* code_root)
{
    _set_sbh_threshold(1016);
    shell::h_objman manager(command_line, code_root);
    base::h_message run("run");
    if (base::msg_handler handler = manager.find_handler("run"))
        handler(&manager, &run);
    return 0; // the destructor's shutdown runs before the host sees this
}
