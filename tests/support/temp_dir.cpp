/*
 * Creates a separately named folder under the system's temporary path, writes files into it and
 * removes the tree when the object is destroyed. Paths are joined as plain strings, so every
 * folder name carries its trailing backslash.
 */
#include "tests/support/temp_dir.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

#include "core/dirs.h"

namespace test {

namespace {

void remove_tree(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            // Following these two entries would recurse into the folder itself or its parent.
            if (name == "." || name == "..")
                continue;
            const std::string path = folder + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                remove_tree(path + "\\");
            } else {
                // DeleteFileA refuses read-only files, so the attributes are reset first.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}

} // namespace

temp_dir::temp_dir()
{
    // Process id and counter together separate the names: process 1234 makes engine_test_1234_0,
    // then engine_test_1234_1.
    static std::atomic<unsigned> counter{0};
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    char name[64];
    std::snprintf(name, sizeof name, "engine_test_%lu_%u\\", GetCurrentProcessId(), counter++);
    path_ = std::string(base) + name;
    // Process ids are reused, so an old folder may hold this name, and CreateDirectoryA fails if
    // it exists.
    remove_tree(path_);
    if (!CreateDirectoryA(path_.c_str(), nullptr))
        throw std::runtime_error("cannot create " + path_);
}

temp_dir::~temp_dir()
{
    remove_tree(path_);
}

std::string temp_dir::write(const std::string& relative, const std::string& bytes) const
{
    const std::string path = path_ + relative;
    base::create_dirs(path.c_str());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

} // namespace test
