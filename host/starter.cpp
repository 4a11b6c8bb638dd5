// starter.exe: the engine's host and launcher. It loads the shell from its own folder and hands it
// the command line (everything after the program's own name) and its own path.
#include <windows.h>

#include <cstring>
#include <string>

namespace {

using shell_start_fn = int(__stdcall*)(const char* command_line, const char* code_root);

std::string own_path()
{
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The command line without the program's own name, leading blanks dropped.
const char* arguments()
{
    const char* p = GetCommandLineA();
    if (*p == '"') {
        p = std::strchr(p + 1, '"');
        p = p ? p + 1 : "";
    } else {
        while (*p && *p != ' ' && *p != '\t')
            ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// To the error stream when there is one (a console or a pipe), else in a message box.
void tell(const std::string& text)
{
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (err && err != INVALID_HANDLE_VALUE && GetFileType(err) != FILE_TYPE_UNKNOWN &&
        WriteFile(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
        return;
    MessageBoxA(nullptr, text.c_str(), "starter", MB_OK | MB_ICONERROR);
}

} // namespace

int main()
{
    const std::string path = own_path();
    const std::string shell = path.substr(0, path.find_last_of("\\/") + 1) + "corehub.codelib";
    HMODULE module = LoadLibraryA(shell.c_str());
    if (!module) {
        tell("starter: cannot load the engine shell " + shell + " (error " + std::to_string(GetLastError()) + ")\n");
        return 2;
    }
    auto start = reinterpret_cast<shell_start_fn>(reinterpret_cast<void*>(GetProcAddress(module, "ShellStart")));
    if (!start) {
        tell("starter: " + shell + " has no entry point ShellStart\n");
        FreeLibrary(module);
        return 3;
    }
    const int result = start(arguments(), path.c_str());
    FreeLibrary(module);
    return result;
}
