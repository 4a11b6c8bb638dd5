// The sample's saved games: the framed file, refused unless whole and of this layout, and a load
// that goes back to the game from before when its stream does not read whole.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/message.h"
#include "core/state.h"
#include "sample/module/saved_game.h"
#include "tests/support/outside/render_objman.h"
#include "tests/support/temp_dir.h"

namespace {

// An object whose state is two values, read one after the other as the engine's objects read
// theirs: a short stream leaves the first read and zeros the second.
class two_values final : public base::i_object {
public:
    two_values(i_objman* manager, const char* name) : base::i_object(manager, "i_values", name)
    {
        static constexpr base::s_msg_entry messages[] = {{"save", &base::on<&two_values::on_save>},
                                                         {"load", &base::on<&two_values::on_load>}};
        set_message_table(messages, 2);
    }

    u32 first = 0, second = 0;

private:
    void on_save(base::h_mes_save* msg)
    {
        base::write_value(msg->out, first);
        base::write_value(msg->out, second);
    }
    void on_load(base::h_mes_load* msg)
    {
        base::read_value(msg->in, &first);
        base::read_value(msg->in, &second);
    }
};

std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void put_file(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(saved_game, a_load_that_fails_leaves_the_game_as_it_was)
{
    test::temp_dir dir;
    test::render_objman manager(dir.path().substr(0, dir.path().size() - 1));
    two_values a(&manager, "a"), b(&manager, "b");
    manager.add_object(&a);
    manager.add_object(&b);
    a.first = 1, a.second = 2, b.first = 3, b.second = 4;
    std::vector<char> saved;
    sample::save_game(&manager, &saved);
    ASSERT_EQ(saved.size(), 16u);

    // Play goes on, then a stream cut short is loaded: every object would read a part of it.
    a.first = 5, a.second = 6, b.first = 7, b.second = 8;
    const std::vector<char> cut(saved.begin(), saved.begin() + 10);
    EXPECT_EQ(sample::load_game(&manager, cut), sample::load_outcome::refused);
    EXPECT_EQ(std::vector<u32>({a.first, a.second, b.first, b.second}), std::vector<u32>({5, 6, 7, 8}));
    std::vector<char> longer = saved;
    longer.push_back(0);
    EXPECT_EQ(sample::load_game(&manager, longer), sample::load_outcome::refused);
    EXPECT_EQ(std::vector<u32>({a.first, a.second, b.first, b.second}), std::vector<u32>({5, 6, 7, 8}));

    EXPECT_EQ(sample::load_game(&manager, saved), sample::load_outcome::loaded);
    EXPECT_EQ(std::vector<u32>({a.first, a.second, b.first, b.second}), std::vector<u32>({1, 2, 3, 4}));
    manager.remove_object(&a);
    manager.remove_object(&b);
}

TEST(saved_game, the_file_is_refused_unless_whole_and_of_this_layout)
{
    test::temp_dir dir;
    const std::string path = dir / "quick.sav";
    const std::vector<char> stream = {'s', 't', 'a', 't', 'e', 0, 1};
    ASSERT_TRUE(sample::write_saved_game(path, stream));
    EXPECT_FALSE(GetFileAttributesA((path + ".new").c_str()) != INVALID_FILE_ATTRIBUTES);
    const std::string whole = file_bytes(path);
    ASSERT_EQ(whole.size(), sizeof(sample::s_saved_game_header) + stream.size());
    std::vector<char> read;
    ASSERT_TRUE(sample::read_saved_game(path, &read));
    EXPECT_EQ(read, stream);

    std::string other_layout = whole;
    other_layout[4] = static_cast<char>(sample::saved_game_layout + 1);
    const struct {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"cut short", whole.substr(0, whole.size() - 1)},
        {"longer than its count", whole + "x"},
        {"shorter than its header", whole.substr(0, 5)},
        {"empty", ""},
        {"of another layout", other_layout},
    };
    for (const auto& c : refused) {
        put_file(path, c.bytes);
        read = {'x'};
        EXPECT_FALSE(sample::read_saved_game(path, &read)) << c.what;
        EXPECT_TRUE(read.empty()) << c.what;
    }
    EXPECT_FALSE(sample::read_saved_game(dir / "missing.sav", &read));
}

} // namespace
