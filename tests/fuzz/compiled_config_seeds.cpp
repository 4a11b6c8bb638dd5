// Seeds of the compiled configuration: the sample's tables, and the tests' fixture (a parameter
// section of every letter, typed tables and namesakes) with and without hash tables.
#include "sample/install/table_text.h"
#include "tests/fuzz/seeds.h"
#include "tests/shell/config/fixtures.h"

int main(int argc, char** argv)
{
    const fuzz::s_seed_args args = fuzz::seed_args(argc, argv);
    for (const char* name : {"program", "materials"}) {
        const std::vector<u8> text = fuzz::repository_file(args, std::string("sample/data/") + name + ".table");
        std::string image, error;
        if (!sample_pack::compile_table(std::string(text.begin(), text.end()), &image, &error)) {
            std::fprintf(stderr, "seeds: %s: %s\n", name, error.c_str());
            return 1;
        }
        fuzz::write_seed(args, name, image);
    }
    fuzz::write_seed(args, "fixture_hashed", test::cfgpack_fixture(true));
    fuzz::write_seed(args, "fixture", test::cfgpack_fixture(false));
    return 0;
}
