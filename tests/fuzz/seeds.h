#pragma once
// What the seed writers share: each writes the images of one format, made by the format's own
// writers, into the folder that ./dev fuzz starts that target's corpus from.
#include <string>
#include <vector>

#include "core/types.h"

namespace fuzz {

// The arguments every seed writer takes: the folder to fill and the repository's root.
struct s_seed_args {
    std::string folder;
    std::string root;
};

// Reads them, or ends the program with a usage line.
s_seed_args seed_args(int argc, char** argv);

// Writes one seed; a failure ends the program, so that the build notices.
void write_seed(const s_seed_args& args, const std::string& name, const std::vector<u8>& bytes);
void write_seed(const s_seed_args& args, const std::string& name, const std::string& bytes);

// The whole of a file of the repository (a path below its root); a failure ends the program.
std::vector<u8> repository_file(const s_seed_args& args, const std::string& path);

} // namespace fuzz
