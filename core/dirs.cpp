/*
 * Wraps Win32 calls for folder chains, recursive searches and whole-file replacement. Creating and
 * removing share one list of folder prefixes, walked forwards to create and backwards to remove. A
 * search runs in two passes: the folder tree is gathered into a string list, then its folders are
 * listed for files. No state is kept between calls.
 */
#include "core/dirs.h"

#include <windows.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/text.h"

namespace base {

namespace {

// The prefixes drive\a\, drive\a\b\, ... of path's folder part.
std::vector<std::string> folder_prefixes(const char* path)
{
    std::vector<std::string> prefixes;
    std::string drive, folder;
    split_path(path, &drive, &folder, nullptr, nullptr);
    std::string prefix = drive;
    std::string token;
    u32 pos = 0;
    const u32 len = static_cast<u32>(folder.size());
    while (next_path_token(&token, &pos, len, folder.c_str())) {
        if (token.empty()) {
            if (prefixes.empty() && prefix == drive)
                prefix += '\\'; // a leading backslash: the root itself is not created
            continue;
        }
        prefix += token;
        prefix += '\\';
        prefixes.push_back(prefix);
    }
    return prefixes;
}

bool is_dot_entry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

template <class Visit> void list_folder(const std::string& pattern, Visit&& visit)
{
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(pattern.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        visit(found);
    } while (FindNextFileA(h, &found));
    FindClose(h);
}

std::string as_folder(const char* dir)
{
    // Null or empty stays empty, so a pattern built from it refers to the current folder.
    std::string folder = dir ? dir : "";
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

} // namespace

void create_dirs(const char* path)
{
    // A parent must exist before its child, hence the front-to-back walk. The result is ignored
    // because the call also fails for a folder that already exists.
    for (const std::string& prefix : folder_prefixes(path))
        CreateDirectoryA(prefix.c_str(), nullptr);
}

void remove_dir_chain(const char* path)
{
    if (!path || !*path)
        return;
    const std::vector<std::string> prefixes = folder_prefixes(path);
    // A folder can go only once it is empty, so the first failure ends the walk: the parents still
    // contain that folder.
    for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) {
        if (!RemoveDirectoryA(it->c_str()))
            return;
    }
}

bool test_path_rw(const char* folder)
{
    const std::string file = as_folder(folder) + "___test_path_rw___.test_path_rw";
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    DeleteFileA(file.c_str());
    return true;
}

void collect_dirs(h_strlist* out, const char* dir, const char* mask)
{
    out->add_dir(dir);
    const std::string folder = as_folder(dir);
    list_folder(folder + (mask ? mask : "*.*"), [&](const WIN32_FIND_DATAA& found) {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !is_dot_entry(found.cFileName))
            collect_dirs(out, (folder + found.cFileName).c_str(), mask);
    });
}

u32 find_files_in_dirs(const h_strlist* dirs, const char* mask, h_strlist* out)
{
    for (u32 i = 0; i < dirs->count(); ++i) {
        const std::string folder = as_folder(dirs->get(i));
        list_folder(folder + (mask ? mask : "*.*"), [&](const WIN32_FIND_DATAA& found) {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                return;
            const u32 index = out->add_joined(folder.c_str(), found.cFileName, 0);
            to_lower(out->get_mutable(index));
        });
    }
    return out->count();
}

u32 find_files(const char* dir, const char* mask, h_strlist* out)
{
    h_strlist dirs;
    // Subfolders are gathered whatever their names; passing mask here would descend only into
    // folders whose own names match it.
    collect_dirs(&dirs, dir, "*.*");
    return find_files_in_dirs(&dirs, mask, out);
}

bool replace_file(const std::string& path, std::string_view bytes, bool as_text)
{
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, as_text ? std::ios::out | std::ios::trunc
                                             : std::ios::out | std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Closing flushes, so this one test catches a failed open, write or flush. The stream must
        // be closed before the file is deleted or moved.
        if (!out) {
            DeleteFileA(temporary.c_str());
            return false;
        }
    }
    if (MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileA(temporary.c_str());
    return false;
}

std::string current_directory()
{
    const DWORD n = GetCurrentDirectoryA(0, nullptr);
    if (n == 0)
        return {};
    std::string out(n, '\0');
    const DWORD written = GetCurrentDirectoryA(n, out.data());
    // The first call counts the terminator, the second does not: for c:\game, n is 8 and written
    // 7. If the folder changed to a longer one in between, written is at least n and the result is
    // empty.
    out.resize(written < n ? written : 0);
    return out;
}

} // namespace base
