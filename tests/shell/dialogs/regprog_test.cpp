// The real program-selection dialog, shown by the shell inside this process and driven from a
// second thread with window messages: it counts down and starts, starts on a click, or is closed
// without starting; the settings are written back in every case. The dialog is saved as a picture
// ("regprog_dialog.bmp" beside the test program) to be looked at.
#include <windows.h>

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <thread>

#include "tests/shell/startup/installation.h"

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

std::string beside_test_program(const char* name)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    const std::string path = exe;
    return path.substr(0, path.find_last_of('\\') + 1) + name;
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

TEST(ProgramDialog, StartsOnAClickWithTheChosenLocale)
{
    test::installation install;
    prepare(install, "30");
    driver watch([](HWND dialog) {
        SendMessageA(GetDlgItem(dialog, 0x416), CB_SETCURSEL, 1, 0);
        Sleep(500); // let it paint
        save_picture(dialog, beside_test_program("regprog_dialog.bmp"));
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

} // namespace
