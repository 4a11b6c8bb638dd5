// The cockpit module under the real shell: the host's ShellStart loads armorcab, the renderer and
// the test tank's game, creates and links the cockpit by name, and the game plays a short scene on
// the tank read from two layered data folders.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "core/dirs.h"
#include "pack/cfgpack.h"
#include "tests/render/font/font_rig.h"
#include "tests/shell/startup/installation.h"
#include "tests/support/tank/standins.h"
#include "tests/support/tank/tank.h"

namespace {

constexpr const char* settings_text =
    "i_objman:objman()\r\n{\r\n\tlocale\t= loc_eng;\r\n\tprogram\t= game;\r\n\tauto_start\t= 0;\r\n"
    "\tdata_path\t= data;\r\n}\r\n";

// Used twice by the test: each name becomes a library file in the installation and a row of the
// program's "codelib_list", so a module added here reaches both places at once.
constexpr const char* modules[] = {"armorcab.codelib", "lumacore.codelib", "rendergame.codelib", "tankgame.codelib"};

// Builds the program file in memory, as root nodes written one after the other: the object manager
// with its parameters, the libraries, the objects and the renderer's settings. Both lists have one
// string column, so each row holds exactly one cell.
std::string tank_program()
{
    pack::cfgpack_writer w;
    // The node carries the same spec as the section in settings_text. Its "entry" parameter names
    // i_tankgame:game, which must also be a row of "obj_list" below.
    const u32 own = w.add_node("i_objman:objman", pack::cfgpack_writer::root);
    w.add_param(own, "name", pack::cell_str("Tank game"));
    w.add_param(own, "ver", pack::cell_str("1.0"));
    w.add_param(own, "group", pack::cell_str("Tests"));
    w.add_param(own, "entry", pack::cell_str("i_tankgame:game"));
    const u32 libraries = w.add_node("codelib_list", pack::cfgpack_writer::root);
    w.set_columns(libraries, "s");
    for (const char* module : modules)
        w.add_row(libraries, {pack::cell_str(module)});
    const u32 objects = w.add_node("obj_list", pack::cfgpack_writer::root);
    w.set_columns(objects, "s");
    // The cockpit is created from its row "i_cocpits:cocpits", next to last, like the objects
    // around it; no code of this test names its class. A new object needs a row here, and its
    // library an entry in modules.
    for (const char* spec : {"i_window:window",         "i_env:env",
                             "i_render:render",         "i_effman:effman",
                             "i_texman:texman",         "i_simplefont:simplefont",
                             "i_camera:camera",         "i_gobjects:gobjects",
                             "i_fader:fader",           "i_scenecplx:scenecplx",
                             "i_divisions:divisions",   "i_sightman:sightman",
                             "i_meshbase:meshbase",     "i_addins:addins",
                             "i_audioman:audioman",     "i_defrender:defrender",
                             "i_lights:lights",         "i_defglobal:defglobal",
                             "i_redef:redef",           "i_animch:animch",
                             "i_weatherman:weatherman", "i_coldet:coldet",
                             "i_sides:sides",           "i_cursor:cursor",
                             "i_scenespr:scenespr",     "i_landbase:landbase",
                             "i_formation:formation",   "i_target:target",
                             "i_gamespec:gamespec",     "i_statistic:statistic",
                             "i_select:select",         "i_mapeff:mapeff",
                             "i_landmarks:landmarks",   "i_deflocal:deflocal",
                             "i_helper:helper",         "i_sighteff:sighteff",
                             "i_intereff:intereff",     "i_subs:subs",
                             "i_cocpits:cocpits",       "i_tankgame:game"})
        w.add_row(objects, {pack::cell_str(spec)});
    const u32 video = w.add_node("i_render:render", pack::cfgpack_writer::root);
    w.add_param(video, "gamma", pack::cell_f32(1.0f));
    return w.image(true);
}

TEST(cockpit_module, the_tank_through_the_real_object_manager)
{
    // Everything the run reads has to be on disk before run_in_process: libraries, settings,
    // program, both data folders, effects and meshes.
    test::installation install;
    for (const char* module : modules)
        install.add_module(module);
    install.write_settings(settings_text);
    install.write("root\\programs\\game.progpack", tank_program());

    // Both folders lie under the "data" that settings_text gives as data_path, and the first bears
    // the name of its locale, loc_eng. The cockpit description is split over the two, while meshes
    // and effects go into the shared one.
    const std::string first = install / "data\\loc_eng\\", second = install / "data\\shared\\";
    base::create_dirs((first + "tabs\\").c_str());
    base::create_dirs((second + "tabs\\").c_str());
    test::write_tank_cockpit(first, second);
    for (const char* effect : {"font", "sh_fader"})
        install.write(std::string("data\\shared\\effects\\") + effect + ".fxo", test::compiled_sample_effect(effect));
    test::write_tank_meshes(second);

    // The test needs the exit code 0; the last bug report is printed with a failure, since the
    // code alone would not tell what went wrong inside the run.
    EXPECT_EQ(install.run_in_process("root\\programs\\game.progpack"), 0) << test::take_last_bug();

    std::string report;
    // A later match overwrites an earlier one, so the last report in the log counts. Without a
    // match the report stays empty and the check below fails.
    for (const std::string& line : install.lines("out\\common_engine.log"))
        if (line.find("cockpit vehicles") != std::string::npos)
            report = line;
    // Two vehicles are the tank and one without a cockpit of its own to show; 0x1f has bits 0 to 4
    // set, one for each crew place. The text is matched up to "stream ", so the value after it may
    // vary.
    EXPECT_NE(report.find("cockpit vehicles 2, places 0x1f, sight 11, stream "), std::string::npos) << report;
    EXPECT_TRUE(install.lines("out\\bad_objects.log").empty());
}

} // namespace
