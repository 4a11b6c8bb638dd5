// The renderer under the real shell: the host's ShellStart loads the modules, makes the device,
// the effect manager and the camera from a program record, and a small game runs frames on them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "pack/cfgpack.h"
#include "tests/shell/startup/installation.h"

namespace {

constexpr const char* settings_text =
    "i_objman:objman()\r\n{\r\n\tlocale\t= loc_eng;\r\n\tprogram\t= game;\r\n\tauto_start\t= 0;\r\n"
    "\tdata_path\t= data;\r\n}\r\n";

std::string render_program()
{
    pack::cfgpack_writer w;
    const u32 own = w.add_node("i_objman:objman", pack::cfgpack_writer::root);
    w.add_param(own, "name", pack::cell_str("Render game"));
    w.add_param(own, "ver", pack::cell_str("1.0"));
    w.add_param(own, "group", pack::cell_str("Tests"));
    w.add_param(own, "entry", pack::cell_str("i_app:app"));
    const u32 objects = w.add_node("obj_list", pack::cfgpack_writer::root);
    w.set_columns(objects, "s");
    for (const char* spec : {"i_window:window", "i_env:env", "i_render:render", "i_effman:effman", "i_camera:camera",
                             "i_probe:probe", "i_app:app"})
        w.add_row(objects, {pack::cell_str(spec)});
    // The environment hands out this record: a video section without "img_res" keeps the window.
    const u32 video = w.add_node("i_render:render", pack::cfgpack_writer::root);
    w.add_param(video, "gamma", pack::cell_f32(1.0f));
    return w.image(true);
}

std::string bin_folder()
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    const std::string path = exe;
    return path.substr(0, path.find_last_of('\\') + 1);
}

TEST(end_to_end, frames_through_the_real_object_manager)
{
    test::installation install;
    for (const char* module : {"lumacore.codelib", "rendergame.codelib"})
        ASSERT_TRUE(CopyFileA((bin_folder() + module).c_str(), (install / "bin\\" + module).c_str(), FALSE)) << module;
    install.write_settings(settings_text);
    CreateDirectoryA((install / "root\\programs").c_str(), nullptr);
    std::FILE* f = std::fopen((install / "root\\programs\\game.progpack").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string program = render_program();
    std::fwrite(program.data(), 1, program.size(), f);
    std::fclose(f);

    EXPECT_EQ(install.run_in_process("root\\programs\\game.progpack"), 0) << test::take_last_bug();

    std::string report;
    for (const std::string& line : install.lines("out\\common_engine.log"))
        if (line.find("frames ") != std::string::npos)
            report = line;
    EXPECT_NE(report.find("frames 4, renres 1, width 320, centre 0x3366cc"), std::string::npos) << report;
    EXPECT_TRUE(install.exists("out\\render_info.log"));
    EXPECT_TRUE(install.lines("out\\bad_objects.log").empty());
}

} // namespace
