// Seeds of the archive file: the tests' fixture and a larger archive of the sample's sources, each
// with a hashed directory and with one searched in order.
#include <cstring>

#include "pack/archive.h"
#include "tests/fuzz/seeds.h"
#include "tests/shell/data/fixtures.h"

int main(int argc, char** argv)
{
    const fuzz::s_seed_args args = fuzz::seed_args(argc, argv);
    fuzz::write_seed(args, "fixture_hashed", test::archive_fixture(true));
    fuzz::write_seed(args, "fixture", test::archive_fixture(false));
    pack::archive_writer w;
    for (const char* name : {"settings.engcfg", "program.table", "materials.table", "font.txt"}) {
        const std::vector<u8> bytes = fuzz::repository_file(args, std::string("sample/data/") + name);
        const std::string stem(name, std::strchr(name, '.'));
        w.add(stem, "config", "loc_def", std::string(bytes.begin(), bytes.end()));
        w.add(stem, "text", stem.size() % 2 ? "loc_eng" : "loc_rus", std::string(bytes.begin(), bytes.begin() + 8));
    }
    fuzz::write_seed(args, "sample_hashed", w.image());
    fuzz::write_seed(args, "sample", w.image(0));
    return 0;
}
