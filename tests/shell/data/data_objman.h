#pragma once
// The object manager as the data services see it: a locale that the test can change, the shared
// folder name, and the services it lends. Everything else stays neutral.
#include <string>

#include "tests/support/stub_objman.h"

namespace test {

class data_objman : public stub_objman {
public:
    std::string locale = "loc_eng";
    h_arcman* arcman = nullptr;

    const char* get_locale() override { return locale.c_str(); }
    h_arcman* get_arcman() override { return arcman; }
};

} // namespace test
