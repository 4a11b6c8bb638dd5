#pragma once
// The shell module's activation context: its manifest asks for Common Controls version 6, and
// windows, dialogs and libraries created while the context is active bind to that version. The
// context comes from the manifest resource of the module that holds this code; where there is none
// (a test program), scopes do nothing.
#include <windows.h>

namespace shell {

class activation_scope {
public:
    activation_scope();
    ~activation_scope();
    activation_scope(const activation_scope&) = delete;
    activation_scope& operator=(const activation_scope&) = delete;

private:
    ULONG_PTR cookie_ = 0;
    bool active_ = false;
};

// The module that holds the shell's code (the shell DLL, or a test program that links it).
HMODULE shell_module();

} // namespace shell
