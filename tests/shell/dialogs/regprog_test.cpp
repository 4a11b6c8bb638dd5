// The real program-selection dialog, shown by the shell inside this process and driven from a
// second thread with window messages: it counts down and starts, starts on a click, or is closed
// without starting; the settings are written back in every case. The dialog is saved as a picture
// ("regprog_dialog.bmp" beside the test program) to be looked at.
#include <windows.h>

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <thread>

#include "core/dirs.h"
#include "core/text.h"
#include "shell/data/timer.h"
#include "shell/dialogs/regprog.h"
#include "shell/manager/services.h"
#include "tests/shell/startup/installation.h"
#include "tests/support/stub_objman.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string settings(const char* auto_start)
{
    return std::string("i_objman:objman()\r\n{\r\n\tlocale\t= loc_eng;\r\n"
                       "\tprogram\t= root\\programs\\other.progpack;\r\n\tauto_start\t= ") +
           auto_start +
           ";\r\n\tbut_locales\t= Choose a program, Start, Keep, Stop, Add..., Language:, Recent;\r\n"
           "\tdata_path\t= data;\r\n"
           "\tprograms()\r\n\t{\r\n"
           "\t\troot\\programs\\game.progpack, Test game, Tests;\r\n"
           "\t\troot\\programs\\missing.progpack, Gone, Tests;\r\n"
           "\t\troot\\programs\\other.progpack, Other game, More;\r\n"
           "\t}\r\n"
           "\tlocales()\r\n\t{\r\n\t\tloc_eng, English;\r\n\t\tloc_rus, Russian;\r\n\t}\r\n"
           "}\r\n";
}

void prepare(const test::installation& install, const char* auto_start)
{
    install.write_settings(settings(auto_start));
    test::program_desc game;
    install.add_program_pack("game", game);
    test::program_desc other = game;
    other.name = "Other game";
    install.add_program_pack("other", other);
}

// The dialog window of this process, or null.
HWND find_dialog()
{
    struct search {
        HWND found = nullptr;
        static BOOL CALLBACK visit(HWND window, LPARAM self)
        {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            char cls[64] = {};
            GetClassNameA(window, cls, sizeof cls);
            if (process == GetCurrentProcessId() && std::string(cls) == "#32770") {
                reinterpret_cast<search*>(self)->found = window;
                return FALSE;
            }
            return TRUE;
        }
    } s;
    EnumWindows(&search::visit, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

std::string title_of(HWND window)
{
    char title[256] = {};
    GetWindowTextA(window, title, sizeof title);
    return title;
}

// Saves what the screen shows of window as a 24-bit BMP.
void save_picture(HWND window, const std::string& path)
{
    RECT r;
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER info{sizeof info, w, h, 1, 24, BI_RGB};
    const int stride = (w * 3 + 3) & ~3;
    std::string pixels(static_cast<std::size_t>(stride) * h, '\0');
    GetDIBits(memory, bitmap, 0, h, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof file + sizeof info + pixels.size()), 0, 0,
                          sizeof file + sizeof info};
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(&info, sizeof info, 1, out);
        std::fwrite(pixels.data(), 1, pixels.size(), out);
        std::fclose(out);
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

// Watches the dialog from another thread: notes every title it shows and, once it is visible,
// hands it to act. Ends when the dialog is gone (or after 30 seconds).
class driver {
public:
    explicit driver(std::function<void(HWND)> act) : act_(std::move(act)), thread_([this] { watch(); }) {}
    ~driver() { finish(); }

    // Waits for the watch to end; the titles seen, in order.
    const std::vector<std::string>& finish()
    {
        if (thread_.joinable())
            thread_.join();
        return titles_;
    }

private:
    void watch()
    {
        bool seen = false;
        for (int i = 0; i < 3000; ++i) {
            HWND dialog = find_dialog();
            if (!dialog && seen)
                return;
            if (dialog) {
                const std::string title = title_of(dialog);
                if (!title.empty() && (titles_.empty() || titles_.back() != title))
                    titles_.push_back(title);
                if (!seen && IsWindowVisible(dialog)) {
                    seen = true;
                    if (act_)
                        act_(dialog);
                }
            }
            Sleep(10);
        }
    }

    std::function<void(HWND)> act_;
    std::vector<std::string> titles_;
    std::thread thread_;
};

std::string run_line(const test::installation& install)
{
    for (const std::string& line : install.lines("out\\common_engine.log"))
        if (line.find("run:") != std::string::npos)
            return line;
    return {};
}

void click(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The folder that the test program runs in, which keeps what it makes; taken at start, since a
// run inside an installation moves the current folder there.
const std::string test_folder = base::current_directory() + "\\";

std::string in_test_folder(const char* name)
{
    return test_folder + name;
}

TEST(ProgramDialog, CountsDownAndStartsTheDefaultProgram)
{
    test::installation install;
    prepare(install, "2");
    driver watch(nullptr);
    EXPECT_EQ(install.run_in_process(""), 0);
    const std::vector<std::string>& titles = watch.finish();

    EXPECT_THAT(titles, ::testing::IsSupersetOf({"Choose a program -    2", "Choose a program -    1"}));
    EXPECT_THAT(run_line(install), HasSubstr("locale loc_eng"));
    EXPECT_EQ(install.lines("root\\engine.txt").back(), "Other game  1.0  loc_eng");
    const std::string written = install.read("root\\default.engcfg");
    EXPECT_THAT(written, HasSubstr("\tauto_start\t= 2.00;\r\n"));
    EXPECT_THAT(written, HasSubstr("\tprogram\t= root\\programs\\other.progpack;\r\n"));
    EXPECT_THAT(written, HasSubstr("\trecent()\r\n\t{\r\n\t\troot\\programs\\other.progpack, Other game, More;\r\n"
                                   "\t}// end of recent\r\n"));
    EXPECT_THAT(written, Not(HasSubstr("missing.progpack"))); // a pack that is gone is dropped
}

TEST(ProgramDialog, SettingsFromTheDefaultDescriptionAreNotWrittenBack)
{
    test::installation install;
    prepare(install, "1");
    const std::string description = install.read("root\\default.engcfg");
    DeleteFileA((install / "root\\default.engcfg").c_str());
    install.write_flatdata({}, description);
    driver watch(nullptr);
    EXPECT_EQ(install.run_in_process(""), 0);
    watch.finish();
    EXPECT_THAT(run_line(install), HasSubstr("locale loc_eng"));
    EXPECT_FALSE(install.exists("root\\default.engcfg"));
}

TEST(ProgramDialog, StartsOnAClickWithTheChosenLocale)
{
    test::installation install;
    prepare(install, "30");
    driver watch([](HWND dialog) {
        SendMessageA(GetDlgItem(dialog, 0x416), CB_SETCURSEL, 1, 0);
        Sleep(500); // let it paint
        save_picture(dialog, in_test_folder("regprog_dialog.bmp"));
        click(dialog, 0x504);
    });
    EXPECT_EQ(install.run_in_process(""), 0);
    watch.finish();

    EXPECT_THAT(run_line(install), HasSubstr("locale loc_rus"));
    const std::string written = install.read("root\\default.engcfg");
    EXPECT_THAT(written, HasSubstr("\tlocale\t= loc_rus;\r\n"));
    EXPECT_THAT(written, HasSubstr("\tauto_start\t= 30.00;\r\n"));
}

TEST(ProgramDialog, StoppedAndClosedItStartsNothingButKeepsTheSettings)
{
    test::installation install;
    prepare(install, "1.5");
    std::string stopped_title;
    driver watch([&stopped_title](HWND dialog) {
        click(dialog, 0x507);
        Sleep(2500); // past the countdown: nothing may start now
        stopped_title = title_of(dialog);
        PostMessageA(dialog, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(install.run_in_process(""), 0);
    watch.finish();

    EXPECT_EQ(stopped_title, "Choose a program");
    EXPECT_EQ(run_line(install), "");
    EXPECT_FALSE(install.exists("root\\engine.txt") && install.lines("root\\engine.txt").size() > 6);
    const std::string written = install.read("root\\default.engcfg");
    EXPECT_THAT(written, HasSubstr("\tauto_start\t= 1.50;\r\n"));
    EXPECT_THAT(written, HasSubstr("\trecent()\r\n\t{\r\n\t}// end of recent\r\n"));
}

// The dialog on its own, built from the template that this test program carries, with a manager
// that lends a real timer.
class dialog_manager : public test::stub_objman {
public:
    h_timer* get_timer() override { return &timer_; }
    int find_program(const string_list* list, u32 token, const std::string& name) override
    {
        return shell::find_list_entry(list, token, name);
    }

private:
    shell::timer_service timer_;
};

struct dialog_case {
    i_objman::string_list programs{"p0.progpack, P0, Games"};
    i_objman::string_list recent;
    i_objman::string_list locales{"loc_eng, English", "loc_rus, Russian"};
    std::string texts = "Pick, Start, Keep, Stop, Add, Language, Recent";
    std::string program;
    std::string locale = "loc_rus";
    float auto_start = 0.3f;

    // Shows the dialog until it closes; whether it reported a start.
    bool run(std::function<void(HWND)> act = nullptr)
    {
        dialog_manager manager;
        dialogs::h_dlg_regprog dialog(&manager, &programs, &recent, &locales, texts.c_str(), &program, &locale,
                                      auto_start);
        driver watch(std::move(act));
        if (!dialog.create(dialogs::regprog_ids::dialog, nullptr))
            return false;
        dialog.run(0);
        watch.finish();
        return dialog.started();
    }
};

TEST(ProgramDialogAlone, AcceptingMovesTheChoiceToTheFrontOfTheRecentList)
{
    dialog_case c;
    c.recent = {"r0.progpack, R0", "r1.progpack, R1", "r2.progpack, R2"};
    c.program = "r2.progpack";
    EXPECT_TRUE(c.run());
    EXPECT_EQ(c.program, "r2.progpack");
    EXPECT_EQ(c.locale, "loc_rus");
    EXPECT_THAT(c.recent, ::testing::ElementsAre("r2.progpack, R2", "r0.progpack, R0", "r1.progpack, R1"));

    dialog_case full;
    full.recent = {"r0.progpack, R0", "r1.progpack, R1", "r2.progpack, R2", "r3.progpack, R3"};
    full.program = "p0.progpack";
    full.locale = "loc_none"; // not offered: the first locale
    EXPECT_TRUE(full.run());
    EXPECT_EQ(full.locale, "loc_eng");
    EXPECT_THAT(full.recent, ::testing::ElementsAre("p0.progpack, P0, Games", "r0.progpack, R0", "r1.progpack, R1",
                                                    "r2.progpack, R2"));
}

TEST(ProgramDialogAlone, WithoutLocalesTheCountdownChangesNothing)
{
    dialog_case c;
    c.locales.clear();
    c.program = "p0.progpack";
    c.locale = "loc_eng";
    EXPECT_FALSE(c.run([](HWND dialog) {
        Sleep(1000); // well past the countdown
        PostMessageA(dialog, WM_CLOSE, 0, 0);
    }));
    EXPECT_EQ(c.program, "p0.progpack");
    EXPECT_EQ(c.locale, "loc_eng");
    EXPECT_TRUE(c.recent.empty());
}

TEST(ProgramDialogAlone, WithoutProgramsThereIsNoCountdownAndNothingToStart)
{
    dialog_case c;
    c.programs.clear();
    c.texts = "Only a title, Go";
    std::string title, keep_caption, go_caption;
    bool start_enabled = true, stop_enabled = true;
    EXPECT_FALSE(c.run([&](HWND dialog) {
        Sleep(600);
        title = title_of(dialog);
        go_caption = title_of(GetDlgItem(dialog, dialogs::regprog_ids::start));
        keep_caption = title_of(GetDlgItem(dialog, dialogs::regprog_ids::keep));
        start_enabled = IsWindowEnabled(GetDlgItem(dialog, dialogs::regprog_ids::start));
        stop_enabled = IsWindowEnabled(GetDlgItem(dialog, dialogs::regprog_ids::stop));
        click(dialog, dialogs::regprog_ids::keep); // nothing selected: nothing accepted, it stays
        Sleep(200);
        PostMessageA(dialog, WM_CLOSE, 0, 0);
    }));
    EXPECT_EQ(title, "Only a title");
    EXPECT_EQ(go_caption, "Go");
    EXPECT_EQ(keep_caption, ""); // fewer than seven texts: the rest are empty
    EXPECT_FALSE(start_enabled);
    EXPECT_FALSE(stop_enabled);
    EXPECT_TRUE(c.recent.empty());
}

} // namespace
