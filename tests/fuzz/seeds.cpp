/*
 * Gives the seed writers their command line, their input files and their output files. Every
 * failure found here goes through one function that prints to stderr and exits with status 1, so
 * callers have no result to check.
 */
#include "tests/fuzz/seeds.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fuzz {

namespace {

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "seeds: %s\n", what.c_str());
    std::exit(1);
}

} // namespace

s_seed_args seed_args(int argc, char** argv)
{
    if (argc != 3)
        fail("usage: <writer> <seed folder> <repository root>");
    return {argv[1], argv[2]};
}

void write_seed(const s_seed_args& args, const std::string& name, const std::vector<u8>& bytes)
{
    const std::string path = args.folder + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One check serves the open and the write: a stream that failed to open stays failed, and
    // write does nothing on it.
    if (!out)
        fail("cannot write " + path);
}

void write_seed(const s_seed_args& args, const std::string& name, const std::string& bytes)
{
    write_seed(args, name, std::vector<u8>(bytes.begin(), bytes.end()));
}

std::vector<u8> repository_file(const s_seed_args& args, const std::string& path)
{
    // Binary mode keeps line ends and other bytes exactly as stored.
    std::ifstream in(args.root + "/" + path, std::ios::binary);
    if (!in)
        fail("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace fuzz
