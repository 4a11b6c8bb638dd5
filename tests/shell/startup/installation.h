#pragma once
// A temporary installation of the engine for the start-up tests: the real starter.exe, shell,
// resource module and test game in "bin\", and the data files a program needs, written with the
// format writers. Runs the shell through the host (a child process) or inside the test process.
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace test {

// One program record: the object manager's parameters and the object list.
struct program_desc {
    std::string name = "Test game";
    std::string ver = "1.0";
    std::string data_path;
    std::string locale;
    std::string entry = "i_app:app";
    bool auto_build = false;
    bool updater = false;
    std::string arc_path; // empty: no archives are mounted
    std::string arc_match = "*.*";
    std::vector<std::string> objects{"i_app:app", "i_part:wheel"};
    std::vector<std::string> codelibs; // empty: no "codelib_list"
    std::string group = "Tests";
};

class installation {
public:
    installation();

    const std::string& root() const { return dir_.path(); }
    std::string operator/(const std::string& relative) const { return dir_ / relative; }

    // root\programs\<name>.progpack
    void add_program_pack(const std::string& name, const program_desc& program) const;
    // root\programs.flatdata with program entries and, when given, the default settings text.
    void write_flatdata(const std::vector<std::pair<std::string, program_desc>>& programs,
                        const std::string& default_settings = {}) const;
    void write_settings(const std::string& text) const;
    // bytes into the file at relative, with its folders.
    void write(const std::string& relative, const std::string& bytes) const { dir_.write(relative, bytes); }
    // Copies a module of the test program's own folder into "bin\".
    void add_module(const std::string& name) const;
    std::string read(const std::string& relative) const;
    std::vector<std::string> lines(const std::string& relative) const;
    bool exists(const std::string& relative) const;

    // starter.exe with command_line in the installation's folder; the exit code.
    unsigned run_starter(const std::string& command_line) const;
    // ShellStart of bin\corehub.codelib, called inside this process; its result.
    int run_in_process(const std::string& command_line) const;

private:
    temp_dir dir_;
};

// The compiled record of a program.
std::string program_image(const program_desc& program);

// Runs program with arguments in folder and waits for its exit code.
unsigned run_program(const std::string& program, const std::string& arguments, const std::string& folder);

// The crash report of the last failed run, read and removed; empty when there is none.
std::string take_last_bug();

} // namespace test
