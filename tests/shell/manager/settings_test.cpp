// The settings file written back after the program-selection dialog.
#include <gmock/gmock.h>

#include <fstream>

#include "core/dirs.h"
#include "core/text.h"
#include "pack/cfgpack.h"
#include "shell/config/text_config.h"
#include "shell/data/arcman.h"
#include "shell/manager/settings.h"
#include "tests/shell/data/data_objman.h"
#include "tests/support/temp_dir.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

shell::s_user_settings sample()
{
    shell::s_user_settings s;
    s.locale = "loc_eng";
    s.program = "root\\programs\\a.progpack";
    s.auto_start = 2.5f;
    s.but_locales = "Choose, Start";
    s.data_path = "data";
    s.programs = {"root\\programs\\a.progpack, A; the {best}, Games"};
    s.recent = {"root\\programs\\a.progpack, A, Games"};
    s.locales = {"loc_eng, English"};
    return s;
}

TEST(Settings, TextReadsBackWithEscapesAndKeepsTheUsersFolders)
{
    shell::s_user_settings s = sample();
    const std::string plain = shell::settings_text(s, "common");
    EXPECT_THAT(plain, HasSubstr("\tauto_start\t= 2.50;\n"));
    EXPECT_THAT(plain, HasSubstr("\tshared\t= common;\n"));
    EXPECT_THAT(plain, Not(HasSubstr("path_base")));
    EXPECT_THAT(plain, Not(HasSubstr("proj_base")));
    EXPECT_THAT(plain, HasSubstr("\t}// end of programs\n\n\t//"));
    EXPECT_TRUE(plain.ends_with("}// end of i_objman::objman\n"));

    s.path_base = "config\\mine.cfgpack";
    s.proj_base = "data\\mine.cfgpack";
    test::temp_dir dir;
    const std::string path = dir / "default.engcfg";
    ASSERT_TRUE(base::replace_file(path, shell::settings_text(s, "common"), true));

    config::text_config config;
    ASSERT_TRUE(config.load_file(path.c_str()));
    u32 section = none_u32;
    ASSERT_TRUE(config.find_node("i_objman:objman", 0, &section));
    std::string shared, path_base, proj_base, program;
    float auto_start = 0;
    static constexpr s_param_desc table[] = {
        {"s", "shared"}, {"s", "path_base"}, {"s", "proj_base"}, {"s", "program"}, {"f", "auto_start"}};
    void* const dests[] = {&shared, &path_base, &proj_base, &program, &auto_start};
    config.read_params(section, 5, table, dests);
    EXPECT_EQ(shared, "common");
    EXPECT_EQ(path_base, "config\\mine.cfgpack");
    EXPECT_EQ(proj_base, "data\\mine.cfgpack");
    EXPECT_EQ(program, "root\\programs\\a.progpack");
    EXPECT_FLOAT_EQ(auto_start, 2.5f);
    u32 programs = none_u32;
    ASSERT_TRUE(config.find_node("programs", section, &programs));
    std::vector<std::string> entries;
    config.get_statements(programs, &entries);
    EXPECT_THAT(entries, ::testing::ElementsAre("root\\programs\\a.progpack, A; the {best}, Games"));
}

TEST(Settings, AFailedWriteLeavesTheOldFileWhole)
{
    test::temp_dir dir;
    const std::string path = dir.write("default.engcfg", "old");
    const std::string blocker = dir.write("default.engcfg.new\\x", ""); // a folder where the new file goes
    EXPECT_FALSE(base::replace_file(path, "new", true));
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "old");
}

TEST(Settings, RelativePathsAreLowerCasedAndCutAtTheCurrentFolder)
{
    const std::string here = base::current_directory();
    EXPECT_EQ(shell::relative_to_current(here + "\\Root\\Programs\\A.PROGPACK"), "root\\programs\\a.progpack");
    EXPECT_EQ(shell::relative_to_current("Z:\\Elsewhere\\B.progpack"), "z:\\elsewhere\\b.progpack");
}

// A program record with the object manager's section, or a compiled file without it.
std::string program_record(const char* name, bool with_section = true)
{
    pack::cfgpack_writer w;
    const u32 own = w.add_node(with_section ? "i_objman:objman" : "other", pack::cfgpack_writer::root);
    w.add_param(own, "name", pack::cell_str(name));
    w.add_param(own, "group", pack::cell_str("Tests"));
    return w.image(true);
}

// The check takes the archive manager's cached reader of a pack and leaves it cached: a reader
// that was lent before the check still is the manager's afterwards, not freed under its holder.
TEST(Settings, ProgramRecordCheckLeavesTheCachedReaderCached)
{
    test::temp_dir dir;
    test::data_objman manager;
    shell::archive_manager arcman(&manager);
    manager.arcman = &arcman;
    fmap::h_resmap flatdata;
    const std::string path = dir.write("game.progpack", program_record("Game"));
    h_ac_reader* lent = arcman.get_config_reader(path.c_str(), true, false, true);
    dir.write("game.progpack", program_record("Rewritten")); // only a new reader would see this

    std::string description;
    ASSERT_TRUE(shell::check_program_record(&arcman, &flatdata, path, &description));
    EXPECT_EQ(description, "Game, Tests");
    h_ac_reader* after = arcman.get_config_reader(path.c_str(), true, false, true);
    EXPECT_EQ(after, lent);
    u32 section = none_u32;
    const char* name = "";
    ASSERT_TRUE(after->find_node("i_objman:objman", 0, &section, nullptr));
    static constexpr s_param_desc table[] = {{"$", "name"}};
    void* const dests[] = {&name};
    after->read_params(section, 1, table, dests);
    EXPECT_STREQ(name, "Game");

    const std::string foreign = dir.write("other.progpack", program_record("Other", false));
    EXPECT_FALSE(shell::check_program_record(&arcman, &flatdata, foreign, nullptr));
}

} // namespace
