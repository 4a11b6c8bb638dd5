/*
 * Builds a throwaway engine installation on disk and runs the shell in it. The constructor copies
 * the modules found beside the test program and writes the base texts; after that a test adds
 * program records, settings or archives, which must be in place before the run that reads them.
 * Both ways of running make the installation's root the current folder, so relative paths resolve
 * inside it. The results are then read back from the files the run left. The crash report is the
 * exception: it lies in the system's temporary folder, which all installations share.
 */
#include "tests/shell/startup/installation.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "pack/archive.h"
#include "pack/cfgpack.h"
#include "pack/textpack.h"

namespace test {

namespace {

// The cut keeps the last backslash, so a file name can be appended directly: "D:\b\tests.exe"
// gives "D:\b\".
std::string bin_folder()
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    const std::string path = exe;
    return path.substr(0, path.find_last_of('\\') + 1);
}

// The list covers both word sizes: the seh library belongs to x64 and the dw2 one to x86, so one
// of them is normally absent and skipped by the constructor.
constexpr const char* shipped[] = {"starter.exe",        "corehub.codelib",    "shellui.reslib",
                                   "testgame.codelib",   "libstdc++-6.dll",    "libgcc_s_seh-1.dll",
                                   "libgcc_s_dw2-1.dll", "libwinpthread-1.dll"};

// The texts of the crash report and the dialog, in English.
std::string texts()
{
    // The crash tests compare the report with these sentences word for word, so a change here
    // needs the same change there.
    pack::textpack_writer pack;
    pack.add("loc_eng", "txt_execpt_head", {"The engine stopped because of an error."});
    pack.add("loc_eng", "txt_err_sync", {"An object could not find a required partner."});
    pack.add("loc_eng", "txt_err_failure", {"The program failed."});
    pack.add("loc_eng", "txt_err_render", {"The render device failed."});
    return pack.image();
}

// The current folder belongs to the whole process, so it is put back by the destructor, also when
// an exception leaves the scope.
class current_folder {
public:
    explicit current_folder(const std::string& folder)
    {
        char saved[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, saved);
        saved_ = saved;
        SetCurrentDirectoryA(folder.c_str());
    }
    ~current_folder() { SetCurrentDirectoryA(saved_.c_str()); }

private:
    std::string saved_;
};

} // namespace

std::string program_image(const program_desc& p)
{
    pack::cfgpack_writer w;
    const u32 own = w.add_node("i_objman:objman", pack::cfgpack_writer::root);
    w.add_param(own, "name", pack::cell_str(p.name));
    w.add_param(own, "ver", pack::cell_str(p.ver));
    w.add_param(own, "group", pack::cell_str(p.group));
    // An empty data_path or locale is left out, not written as an empty string, so the reader
    // meets a missing parameter. The tests of a missing locale depend on this.
    if (!p.data_path.empty())
        w.add_param(own, "data_path", pack::cell_str(p.data_path));
    if (!p.locale.empty())
        w.add_param(own, "locale", pack::cell_str(p.locale));
    w.add_param(own, "entry", pack::cell_str(p.entry));
    w.add_param(own, "auto_build", pack::cell_bool(p.auto_build));
    w.add_param(own, "updater", pack::cell_bool(p.updater));
    if (!p.arc_path.empty()) {
        w.add_param(own, "arc_path", pack::cell_str(p.arc_path));
        w.add_param(own, "arc_match", pack::cell_str(p.arc_match));
    }
    const u32 objects = w.add_node("obj_list", pack::cfgpack_writer::root);
    w.set_columns(objects, "s");
    // Specs go in unchecked, because tests also pass malformed ones such as "no colon" to see how
    // the shell treats them.
    for (const std::string& spec : p.objects)
        w.add_row(objects, {pack::cell_str(spec)});
    if (!p.codelibs.empty()) {
        const u32 codelibs = w.add_node("codelib_list", pack::cfgpack_writer::root);
        w.set_columns(codelibs, "s");
        for (const std::string& name : p.codelibs)
            w.add_row(codelibs, {pack::cell_str(name)});
    }
    return w.image(true);
}

installation::installation()
{
    const std::string from = bin_folder();
    for (const char* name : shipped) {
        const std::string source = from + name;
        if (GetFileAttributesA(source.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue; // the other word size's run-time library
        std::string relative = "bin\\";
        relative += name;
        // CopyFileA creates no folders, so an empty file is written first to make "bin\"; the copy
        // then replaces it, as the last argument FALSE permits.
        dir_.write(relative, "");
        if (!CopyFileA(source.c_str(), (dir_ / relative).c_str(), FALSE))
            throw std::runtime_error(std::string("cannot copy ") + name);
    }
    dir_.write("out\\.keep", "");
    dir_.write("data\\loc_eng\\.keep", "");
    dir_.write("data\\shared\\text\\base.textpack", texts());
}

void installation::add_program_pack(const std::string& name, const program_desc& program) const
{
    dir_.write("root\\programs\\" + name + ".progpack", program_image(program));
}

void installation::write_flatdata(const std::vector<std::pair<std::string, program_desc>>& programs,
                                  const std::string& default_settings) const
{
    // Unlike add_program_pack, this puts all programs as entries into one file, where the entry
    // name is what the settings' program parameter selects.
    pack::archive_writer archive;
    for (const auto& [name, program] : programs)
        archive.add(name, "program", "loc_def", program_image(program));
    if (!default_settings.empty())
        archive.add("pack_default", "progdesc", "loc_def", default_settings);
    dir_.write("root\\programs.flatdata", archive.image());
}

void installation::write_settings(const std::string& text) const
{
    dir_.write("root\\default.engcfg", text);
}

void installation::add_module(const std::string& name) const
{
    if (!CopyFileA((bin_folder() + name).c_str(), (dir_ / "bin\\" + name).c_str(), FALSE))
        throw std::runtime_error("cannot copy " + name);
}

std::string installation::read(const std::string& relative) const
{
    // A missing file reads as an empty string, just like an empty one; exists() tells them apart.
    std::ifstream in(dir_ / relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> installation::lines(const std::string& relative) const
{
    // Text mode turns "\r\n" into "\n", so the lines carry no trailing "\r".
    std::ifstream in(dir_ / relative);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

bool installation::exists(const std::string& relative) const
{
    return GetFileAttributesA((dir_ / relative).c_str()) != INVALID_FILE_ATTRIBUTES;
}

unsigned run_program(const std::string& program, const std::string& arguments, const std::string& folder)
{
    // The quotes keep a program path with blanks in one piece; the arguments follow as given, so
    // the caller must quote them where needed.
    std::string command = "\"";
    command += program;
    command += "\" ";
    command += arguments;
    // The program and whatever it starts get the null device as their standard streams, so that a
    // program left running (the text editor of a crash report) holds no pipe of the test runner.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE null = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = null;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup, &process);
    // The child has inherited its own handle by now, so closing this one does not cut off its
    // streams.
    CloseHandle(null);
    if (!started)
        throw std::runtime_error("cannot start " + program);
    // This waits for the started process alone, not for an editor it may have opened, and it has
    // no time limit.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

unsigned installation::run_starter(const std::string& command_line) const
{
    return run_program(dir_ / "bin\\starter.exe", command_line, root());
}

int installation::run_in_process(const std::string& command_line) const
{
    using shell_start_fn = int(__stdcall*)(const char*, const char*);
    // Declared before the module is loaded, so the old folder returns only after FreeLibrary, or
    // when loading throws.
    current_folder inside(root());
    const std::string starter = dir_ / "bin\\starter.exe";
    HMODULE shell = LoadLibraryA((dir_ / "bin\\corehub.codelib").c_str());
    if (!shell)
        throw std::runtime_error("cannot load corehub.codelib");
    auto start = reinterpret_cast<shell_start_fn>(reinterpret_cast<void*>(GetProcAddress(shell, "ShellStart")));
    // -1 stands for a module without ShellStart; a caller that converts the result to unsigned
    // sees 0xFFFFFFFF.
    const int result = start ? start(command_line.c_str(), starter.c_str()) : -1;
    FreeLibrary(shell);
    return result;
}

std::string take_last_bug()
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string path = temp;
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    path += "korv_temp\\last_bug.txt";
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    // Windows does not delete a file that this stream still holds open, so it is closed first.
    // Deleting it keeps one run's report from being taken for the next one's, which is why the
    // crash test also calls this before each run.
    in.close();
    DeleteFileA(path.c_str());
    return text.str();
}

} // namespace test
