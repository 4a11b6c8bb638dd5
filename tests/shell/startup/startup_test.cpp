// End to end: the real host, shell and game module in a temporary installation. A program is
// chosen, its modules loaded, its objects made, linked and run, and shut down; or the run ends in
// the crash report. On x86 child processes are unreliable under emulation, so the runs that end
// normally call ShellStart inside this process there, and the crash runs are left to x64.
#include <windows.h>
#include <tlhelp32.h>

#include <gmock/gmock.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "pack/archive.h"
#include "pack/textpack.h"
#include "tests/shell/startup/installation.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* settings_text =
    "i_objman:objman()\r\n{\r\n\tlocale\t= loc_eng;\r\n\tprogram\t= game;\r\n\tauto_start\t= 0;\r\n"
    "\tdata_path\t= data;\r\n}\r\n";

// A run that ends normally: through the host on x64, inside this process on x86.
unsigned run_normally(const test::installation& install, const std::string& command_line)
{
#if defined(__i386__)
    return static_cast<unsigned>(install.run_in_process(command_line));
#else
    return install.run_starter(command_line);
#endif
}

// The first line of the common log that holds marker.
std::string log_line(const test::installation& install, const char* marker)
{
    for (const std::string& line : install.lines("out\\common_engine.log"))
        if (line.find(marker) != std::string::npos)
            return line;
    return {};
}

std::string run_line(const test::installation& install)
{
    return log_line(install, "run:");
}

TEST(Startup, ProgramPackFromTheCommandLineIsLoadedLinkedRunAndShutDown)
{
    test::installation install;
    install.write_settings(settings_text);
    test::program_desc game;
    game.objects = {"i_app:app", "no colon", "i_part : wheel , extra", "i_nothing:x"};
    install.add_program_pack("game", game);

    EXPECT_EQ(run_normally(install, "root\\programs\\game.progpack, -x, y"), 0u);

    EXPECT_EQ(run_line(install),
              "INFO:  [i_app:app] run: synced true, part true, after_sync true, locale loc_eng, args -x, y");
    EXPECT_THAT(install.lines("out\\i_app_app.log"), ElementsAre(StartsWith("Start time: "), "INFO: own file"));
    EXPECT_THAT(install.lines("out\\bad_objects.log"), ElementsAre("i_nothing:x"));
    EXPECT_THAT(log_line(install, "after_sync:"), HasSubstr("bad objects listed false"));

    const std::vector<std::string> engine = install.lines("root\\engine.txt");
    ASSERT_EQ(engine.size(), 8u);
    EXPECT_EQ(engine[0], "Engine         : KORVANE2 ver. 5.75");
    EXPECT_THAT(engine[1], StartsWith("Authors        : "));
    EXPECT_EQ(engine[2], "Code Root      : " + install / "bin\\starter.exe");
    EXPECT_EQ(engine[3], "Build          : Oct 20 2011 11:21:24 final release");
    EXPECT_EQ(engine[4], "Assembly       : 1382");
    EXPECT_EQ(engine[5], "");
    EXPECT_EQ(engine[6], "");
    EXPECT_EQ(engine[7], "Test game  1.0  loc_eng");

    const std::vector<std::string> sysinfo = install.lines("out\\sysinfo.log");
    ASSERT_GE(sysinfo.size(), 10u);
    EXPECT_THAT(sysinfo[0], StartsWith("User name:               "));
    EXPECT_THAT(sysinfo[8], StartsWith("CPU frequency:           ~"));
    EXPECT_THAT(install.read("out\\sysinfo.log"), HasSubstr("Process list:"));
}

TEST(Startup, SettingsChooseAProgramOfTheFlatDataAndAreNotRewritten)
{
    test::installation install;
    install.write_settings(settings_text);
    test::program_desc game;
    game.auto_build = true; // the part comes from the entry's link table
    game.objects = {"i_app:app"};
    game.codelibs = {"missing.codelib", "testgame.codelib"};
    install.write_flatdata({{"other", test::program_desc{}}, {"game", game}});

    EXPECT_EQ(run_normally(install, ""), 0u);
    EXPECT_THAT(run_line(install), HasSubstr("run: synced true, part true, after_sync true, locale loc_eng, args "));
    EXPECT_FALSE(install.exists("out\\bad_objects.log"));
    EXPECT_EQ(install.read("root\\default.engcfg"), settings_text);
}

// "loc_auto", the locale of a missing setting, as the system's language names it.
std::string system_locale()
{
    char id[16] = "";
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILANGUAGE, id, sizeof id);
    const std::string language = id;
    return language == "0419" || language == "0422" || language == "0423" ? "loc_rus" : "loc_eng";
}

TEST(Startup, AMissingLocaleIsTheSystemsLanguageOnEveryPath)
{
    const struct {
        const char* what;
        const char* settings; // null: no settings file
    } cases[] = {
        {"settings without a locale", "i_objman:objman()\r\n{\r\n\tdata_path\t= data;\r\n}\r\n"},
        {"no settings at all", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::installation install;
        if (c.settings)
            install.write_settings(c.settings);
        install.add_program_pack("game", test::program_desc{});
        EXPECT_EQ(run_normally(install, "root\\programs\\game.progpack"), 0u);
        EXPECT_THAT(run_line(install), HasSubstr("locale " + system_locale() + ","));
        EXPECT_EQ(install.lines("root\\engine.txt").back(), "Test game  1.0  " + system_locale());
    }
}

// An object made while the program runs joins the channels built after it.
TEST(Startup, AnObjectMadeAtRunTimeDropsTheChannels)
{
    test::installation install;
    install.write_settings(settings_text);
    test::program_desc game;
    game.objects = {"i_spawner:spawner"};
    game.entry = "i_spawner:spawner";
    install.add_program_pack("game", game);
    EXPECT_EQ(run_normally(install, "root\\programs\\game.progpack"), 0u);
    EXPECT_THAT(log_line(install, "spawn:"), HasSubstr("channel kept false, late object reached true"));
}

// A text that lives only in an archive entry of type "text" reads as itself, although an object's
// constructor looked texts up before the program's archives were mounted.
TEST(Startup, ArchiveTextsJoinAfterALookUpInAConstructor)
{
    test::installation install;
    install.write_settings(settings_text);
    pack::textpack_writer texts;
    texts.add("loc_eng", "txt_in_archive", {"from the archive"});
    pack::archive_writer archive;
    archive.add("texts", "text", "loc_def", texts.image());
    install.write("data\\shared\\arc\\texts.qkp", archive.image());
    test::program_desc game;
    game.objects = {"i_text_reader:reader"};
    game.entry = "i_text_reader:reader";
    game.arc_path = "arc\\";
    game.arc_match = "*.qkp";
    install.add_program_pack("game", game);
    EXPECT_EQ(run_normally(install, "root\\programs\\game.progpack"), 0u);
    EXPECT_THAT(log_line(install, "texts:"), HasSubstr("texts: from the archive"));
}

std::string engine_temp_file(const char* name)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string path = temp;
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return path + "korv_temp\\" + name;
}

TEST(Startup, ShutdownDeletesQueuedAndTemporaryFilesUnlessInDeveloperMode)
{
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer ? "developer mode" : "normal");
        test::installation install;
        install.write_settings(settings_text);
        install.add_program_pack("game", test::program_desc{});
        const std::string queued = install / "out\\queued.txt";
        std::FILE* f = std::fopen(queued.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        if (developer) {
            std::FILE* flag = std::fopen((install / "root\\korvane2_dev.flag").c_str(), "wb");
            ASSERT_NE(flag, nullptr);
            std::fclose(flag);
        }
        EXPECT_EQ(run_normally(install, "root\\programs\\game.progpack"), 0u);
        EXPECT_EQ(install.exists("out\\queued.txt"), developer) << run_line(install);
        const std::string scratch = engine_temp_file("scratch.tmp");
        EXPECT_EQ(GetFileAttributesA(scratch.c_str()) != INVALID_FILE_ATTRIBUTES, developer);
        DeleteFileA(scratch.c_str());
    }
}

TEST(Startup, ShellModuleExportsItsEntryPointsAndAsksForCommonControlsSix)
{
    test::installation install;
    HMODULE shell = LoadLibraryA((install / "bin\\corehub.codelib").c_str());
    ASSERT_NE(shell, nullptr);
    EXPECT_NE(GetProcAddress(shell, "ShellStart"), nullptr);
    EXPECT_NE(GetProcAddress(shell, "GetFactory2"), nullptr);
#if defined(__i386__)
    EXPECT_EQ(GetProcAddress(shell, "_ShellStart@8"), GetProcAddress(shell, "ShellStart"));
    EXPECT_EQ(GetProcAddress(shell, "_GetFactory2@0"), GetProcAddress(shell, "GetFactory2"));
#endif
    HRSRC manifest = FindResourceA(shell, MAKEINTRESOURCEA(2), MAKEINTRESOURCEA(24));
    ASSERT_NE(manifest, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(shell, manifest)));
    EXPECT_THAT(std::string(text, SizeofResource(shell, manifest)), HasSubstr("Microsoft.Windows.Common-Controls"));
    FreeLibrary(shell);
}

TEST(Startup, NoProgramBuildsNothingAndReturnsNormally)
{
    test::installation install; // no settings, no programs
    CreateDirectoryA((install / "root").c_str(), nullptr);
    EXPECT_EQ(run_normally(install, ""), 0u);
    EXPECT_TRUE(install.exists("root\\engine.txt")); // written at every start, program or not
    EXPECT_FALSE(install.exists("out\\common_engine.log"));
}

// Under user-mode emulation of x86, child processes are unreliable and a machine fault ends the
// emulator itself: there the cases that end in a crash are left to the x64 run.
bool under_emulation()
{
    const char* mode = std::getenv("ENGINE_X86_MODE");
    return sizeof(void*) == 4 && mode && std::string(mode) == "qemu";
}

struct crash_case {
    const char* name;
    std::vector<std::string> objects;
    const char* entry;
    const char* text;
    const char* detail; // null: no detail line
};

// The ids of the running text editors.
std::set<DWORD> editor_processes()
{
    std::set<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (_stricmp(entry.szExeFile, "notepad.exe") == 0)
            ids.insert(entry.th32ProcessID);
    CloseHandle(snapshot);
    return ids;
}

// Ends the editors that a run started: those not running before it.
void end_editors_started_since(const std::set<DWORD>& before)
{
    for (DWORD id : editor_processes()) {
        if (before.count(id))
            continue;
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
            TerminateProcess(process, 0);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
}

// Waits up to ten seconds for an editor that was not running before; true when one came.
bool editor_started_since(const std::set<DWORD>& before)
{
    for (int i = 0; i < 100; ++i) {
        for (DWORD id : editor_processes())
            if (!before.count(id))
                return true;
        Sleep(100);
    }
    return false;
}

TEST(Startup, FailuresEndInTheCrashReportWithExitCodeOne)
{
    if (under_emulation())
        GTEST_SKIP() << "machine faults are tested on x64";
    const crash_case cases[] = {
        {"missing link",
         {"i_app:app", "i_needy:needy"},
         "i_app:app",
         "An object could not find a required partner.",
         "[ i_needy:needy -> i_render:render ]"},
        {"engine exception", {"i_thrower:t"}, "i_thrower:t", "The render device failed.", "[ device lost for good ]"},
        {"access violation", {"i_faulter:f"}, "i_faulter:f", "The program failed.", nullptr},
    };
    for (const crash_case& c : cases) {
        SCOPED_TRACE(c.name);
        test::take_last_bug();
        test::installation install;
        install.write_settings(settings_text);
        test::program_desc game;
        game.objects = c.objects;
        game.entry = c.entry;
        install.add_program_pack("game", game);

        const std::set<DWORD> editors = editor_processes();
        EXPECT_EQ(install.run_starter("root\\programs\\game.progpack"), 1u)
            << install.read("out\\bad_objects.log") << install.read("root\\engine.txt");
        std::vector<std::string> expected{"The engine stopped because of an error.", c.text};
        if (c.detail)
            expected.emplace_back(c.detail);
        std::vector<std::string> report;
        std::istringstream lines(test::take_last_bug());
        for (std::string line; std::getline(lines, line);)
            report.push_back(line);
        EXPECT_EQ(report, expected);
        // The report is opened in the text editor; the test ends the editor again.
        EXPECT_TRUE(editor_started_since(editors));
        end_editors_started_since(editors);
    }
}

TEST(Startup, HostWithoutTheShellSaysSoAndFails)
{
    if (under_emulation())
        GTEST_SKIP() << "child processes are tested on x64";
    test::temp_dir dir;
    dir.write("starter.exe", "");
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string bin = exe;
    bin = bin.substr(0, bin.find_last_of('\\') + 1);
    ASSERT_TRUE(CopyFileA((bin + "starter.exe").c_str(), (dir / "starter.exe").c_str(), FALSE));
    EXPECT_EQ(test::run_program(dir / "starter.exe", "game", dir.path()), 2u);
}

} // namespace
