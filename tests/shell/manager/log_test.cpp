// The log: routing, prefixes, the first-write truncation and the format language.
#include <gmock/gmock.h>

#include <cstdarg>
#include <fstream>
#include <regex>
#include <sstream>

#include "shell/manager/log.h"
#include "tests/support/stub_objman.h"
#include "tests/support/temp_dir.h"

namespace {

std::string text_of(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::ostringstream out;
    shell::write_log_text(out, format, args);
    va_end(args);
    return out.str();
}

void write(shell::h_log& log, const std::string& path, const base::i_object* sender, u32 flags, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    log.write(path, sender, flags, format, args);
    va_end(args);
}

bool matches(const std::string& text, const char* pattern)
{
    return std::regex_match(text, std::regex(pattern));
}

std::vector<std::string> lines_of(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(LogFormat, ValueAndStreamCodes)
{
    const float f = 1.23456f;
    const double d = 2.5;
    const i32 i = -42, forty_two = 42;
    const u32 u = 255;
    const i64 l = -5000000000ll;
    const u16 w = 65535;
    const char c = 'Z';
    const u8 yes = 1;
    const std::string s = "std";
    const char* text = "ptr";
    const float v[4] = {1, 2, 3, 4};
    const u32 fourcc = 0x31545844; // the bytes D, X, T, 1

    EXPECT_EQ(text_of("%H%u", &u), "0xff");
    EXPECT_EQ(text_of("%H%U%u", &u), "0XFF");
    EXPECT_EQ(text_of("%H%-B%u", &u), "ff");
    EXPECT_EQ(text_of("%O%u %D%u", &u, &u), "0377 255");
    EXPECT_EQ(text_of("%P2%f", &f), "1.23");
    EXPECT_EQ(text_of("%f %d", &f, &d), "1.235 2.500");
    EXPECT_EQ(text_of("%S%P0x2%d", &d), "2.50e+00");
    EXPECT_EQ(text_of("%#*%W5%i|", &forty_two), "42***|");
    EXPECT_EQ(text_of("%R%W4%i", &i), " -42");
    EXPECT_EQ(text_of("%v", v), "1.000, 2.000, 3.000, 4.000");
    EXPECT_EQ(text_of("%4", &fourcc), "DXT1");
    EXPECT_EQ(text_of("%b %-A%b", &yes, &yes), "true 1");
    EXPECT_EQ(text_of("%l %w %c", &l, &w, &c), "-5000000000 65535 Z");
    EXPECT_EQ(text_of("%s %$ %C", &s, &text, "lit"), "std ptr lit");
    EXPECT_EQ(text_of("100%%"), "100%");
    EXPECT_EQ(text_of("a%zb%-Xc"), "abc"); // unknown codes write nothing
    EXPECT_EQ(text_of("%Pq1"), "1");       // no digits: the next character is consumed
    EXPECT_EQ(text_of("end%"), "end");     // a code cut by the end of the text
    EXPECT_EQ(text_of("end%#"), "end");
    EXPECT_EQ(text_of("end%P"), "end");
    EXPECT_EQ(text_of("end%-"), "end");
}

TEST(Log, RoutesPrefixesAndTruncatesOnlyOnTheFirstWrite)
{
    test::temp_dir dir;
    test::stub_objman manager;
    struct texman : base::i_object {
        using base::i_object::i_object;
    } textures(&manager, "i_texman", "textures");
    const base::i_object* sender = &textures;
    EXPECT_EQ(shell::h_log::file_name(sender, 0x10001), "common_engine.log");
    EXPECT_EQ(shell::h_log::file_name(sender, 0x110001), "common_engine.log");
    EXPECT_EQ(shell::h_log::file_name(sender, 0x100001), "i_texman.log");
    EXPECT_EQ(shell::h_log::file_name(sender, 0x1), "i_texman_textures.log");

    const std::string common = dir / "common_engine.log";
    dir.write("common_engine.log", "from an earlier run\n");
    shell::h_log log;
    write(log, common, sender, 0x10001, "Loading of all textures finished!");
    write(log, common, sender, 0x10001 | 0x20000 | 0x40000, "alone");
    write(log, common, sender, 0x10003 | 0x200000, "no end ");
    write(log, common, sender, 0x10000 | 0x80000 | 0x20000, "stamped");
    const std::vector<std::string> lines = lines_of(common);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(matches(lines[0], "Start time: [ 0-9][0-9]:[0-9][0-9]:[0-9][0-9]\\.[0-9][0-9][0-9]")) << lines[0];
    EXPECT_EQ(lines[1], "INFO:  [i_texman:textures] Loading of all textures finished!");
    EXPECT_EQ(lines[2], "alone");
    EXPECT_TRUE(matches(lines[3], "ERROR!  \\[i_texman:textures\\] no end [ 0-9][0-9]:.*stamped")) << lines[3];

    const std::string own = dir / "i_texman_textures.log";
    write(log, own, sender, 0x1, "own");
    EXPECT_EQ(lines_of(own).at(1), "INFO: own");

    const std::string quiet = dir / "quiet.log";
    log.set_level(3);
    write(log, quiet, sender, 0x10002, "dropped");
    EXPECT_EQ(GetFileAttributesA(quiet.c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace
