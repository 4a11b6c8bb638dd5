// Seeds of the text pack: the tests' fixture with and without its group hash, and the sample's
// English and Russian texts in one pack.
#include <sstream>

#include "pack/textpack.h"
#include "tests/fuzz/seeds.h"
#include "tests/shell/data/fixtures.h"

int main(int argc, char** argv)
{
    const fuzz::s_seed_args args = fuzz::seed_args(argc, argv);
    fuzz::write_seed(args, "fixture_hashed", test::textpack_fixture(true));
    fuzz::write_seed(args, "fixture", test::textpack_fixture(false));
    // The sample's texts, "key = text" a line, as its installation packs them.
    pack::textpack_writer sample;
    for (const char* locale : {"loc_eng", "loc_rus"}) {
        const std::vector<u8> bytes = fuzz::repository_file(args, std::string("sample/data/texts/") + locale + ".txt");
        std::istringstream lines(std::string(bytes.begin(), bytes.end()));
        std::string line;
        while (std::getline(lines, line)) {
            const std::size_t eq = line.find(" = ");
            if (!line.empty() && line[0] != '#' && eq != std::string::npos)
                sample.add(locale, line.substr(0, eq), {line.substr(eq + 3)});
        }
    }
    fuzz::write_seed(args, "sample", sample.image());
    return 0;
}
