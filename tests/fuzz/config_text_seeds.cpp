// Seeds of the text configuration: the sample's settings, the tests' fixture as text, with the
// includes that the target serves, and in the stored "QKPP" form that the preprocessor itself makes.
#include "shell/config/preprocessor.h"
#include "tests/fuzz/seeds.h"
#include "tests/shell/config/fixtures.h"

int main(int argc, char** argv)
{
    const fuzz::s_seed_args args = fuzz::seed_args(argc, argv);
    fuzz::write_seed(args, "settings", fuzz::repository_file(args, "sample/data/settings.engcfg"));
    const std::string text = test::config_text_fixture();
    fuzz::write_seed(args, "fixture", text);
    fuzz::write_seed(args, "includes",
                     "#include inc.cfg\r\n#include \"nest.cfg\"\r\n#include self.cfg\r\n#include fuzz.cfg\r\n" + text);
    config::preprocessor pre("", {});
    pre.run(text.data(), text.size());
    fuzz::write_seed(args, "stored", std::string(config::preprocessed_magic, 4) + '\x01' + pre.stream());
    return 0;
}
