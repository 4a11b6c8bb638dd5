// The settings file written back after the program-selection dialog.
#include <gmock/gmock.h>

#include <fstream>

#include "core/dirs.h"
#include "core/text.h"

#include "shell/config/text_config.h"
#include "shell/manager/settings.h"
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
    // The title holds a semicolon and braces, which are syntax in the settings file, so the entry
    // comes back whole only if writer and reader agree on the escapes.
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
    // sample() leaves both folders unset, and an unset folder is left out of the text rather than
    // written empty.
    EXPECT_THAT(plain, Not(HasSubstr("path_base")));
    EXPECT_THAT(plain, Not(HasSubstr("proj_base")));
    EXPECT_THAT(plain, HasSubstr("\t}// end of programs\n\n\t//"));
    EXPECT_TRUE(plain.ends_with("}// end of i_objman::objman\n"));

    s.path_base = "config\\mine.cfgpack";
    s.proj_base = "data\\mine.cfgpack";
    test::temp_dir dir;
    const std::string path = dir / "default.engcfg";
    ASSERT_TRUE(shell::replace_file(path, shell::settings_text(s, "common")));

    config::text_config config;
    ASSERT_TRUE(config.load_file(path.c_str()));
    u32 section = none_u32;
    ASSERT_TRUE(config.find_node("i_objman:objman", 0, &section));
    std::string shared, path_base, proj_base, program;
    float auto_start = 0;
    // Entry i of the table describes what dests[i] points to: "s" goes with a std::string and "f"
    // with a float. The count 5 given to read_params must match both arrays.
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
    // A single element shows that the semicolon in the title did not end the statement early.
    EXPECT_THAT(entries, ::testing::ElementsAre("root\\programs\\a.progpack, A; the {best}, Games"));
}

TEST(Settings, AFailedWriteLeavesTheOldFileWhole)
{
    test::temp_dir dir;
    const std::string path = dir.write("default.engcfg", "old");
    // Writing x below it makes default.engcfg.new a folder, so the new text cannot be stored under
    // that name, and replace_file has to fail with the old file still in place.
    const std::string blocker = dir.write("default.engcfg.new\\x", ""); // a folder where the new file goes
    EXPECT_FALSE(shell::replace_file(path, "new"));
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "old");
}

TEST(Settings, RelativePathsAreLowerCasedAndCutAtTheCurrentFolder)
{
    const std::string here = base::current_directory();
    // The current folder and the backslash after it are cut off and the rest is lower-cased. A
    // path outside that folder keeps its drive and folders and changes only in case.
    EXPECT_EQ(shell::relative_to_current(here + "\\Root\\Programs\\A.PROGPACK"), "root\\programs\\a.progpack");
    EXPECT_EQ(shell::relative_to_current("Z:\\Elsewhere\\B.progpack"), "z:\\elsewhere\\b.progpack");
}

} // namespace
