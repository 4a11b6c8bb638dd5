// sample_install.exe SAMPLE_FOLDER INSTALLATION_FOLDER: writes the sample installation's data
// from the readable sources. Exit code 0 when everything was written.
#include <cstdio>
#include <exception>

#include "sample/install/installation.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: sample_install SAMPLE_FOLDER INSTALLATION_FOLDER\n");
        return 2;
    }
    std::string error;
    bool written = false;
    try {
        written = sample_pack::write_installation(argv[1], argv[2], &error);
    } catch (const std::exception& e) { // a number that does not read as one
        error = e.what();
    }
    if (!written) {
        std::fprintf(stderr, "sample_install: %s\n", error.c_str());
        return 1;
    }
    std::printf("sample installation written to %s\n", argv[2]);
    return 0;
}
