#include "shell/manager/cleanup.h"

#include <windows.h>

#include <algorithm>
#include <array>

#include "core/dirs.h"
#include "core/types.h"

namespace shell {

namespace {

// Windows-1251 bytes 0x80 to 0xFF in code page 866; 0 marks a character that 866 lacks. The
// Cyrillic letters are two runs; the rest is looked up.
constexpr std::array<u8, 128> make_cp866_table()
{
    std::array<u8, 128> t{};
    for (u32 c = 0xC0; c <= 0xEF; ++c)
        t[c - 0x80] = static_cast<u8>(c - 0x40); // А to п
    for (u32 c = 0xF0; c <= 0xFF; ++c)
        t[c - 0x80] = static_cast<u8>(c - 0x10); // р to я
    const std::pair<u8, u8> others[] = {{0xA0, 0xFF}, {0xA1, 0xF6}, {0xA2, 0xF7}, {0xA4, 0xFD}, {0xA8, 0xF0},
                                        {0xAA, 0xF2}, {0xAF, 0xF4}, {0xB0, 0xF8}, {0xB7, 0xFA}, {0xB8, 0xF1},
                                        {0xB9, 0xFC}, {0xBA, 0xF3}, {0xBF, 0xF5}};
    for (const auto& [from, to] : others)
        t[from - 0x80] = to;
    return t;
}

constexpr std::array<u8, 128> cp866 = make_cp866_table();

bool is_folder(const std::string& path)
{
    return !path.empty() && path.back() == '\\';
}

std::string quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

} // namespace

std::optional<std::string> batch_path(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    for (char ch : path) {
        const auto c = static_cast<u8>(ch);
        if (c < 0x20 || c == '"')
            return std::nullopt;
        if (c < 0x80) {
            if (c == '%')
                out += '%';
            out += ch;
            continue;
        }
        const u8 mapped = cp866[c - 0x80];
        if (!mapped)
            return std::nullopt;
        out += static_cast<char>(mapped);
    }
    return out;
}

std::string uninstall_batch(const std::vector<std::string>& remembered)
{
    std::string text = "@echo off\n";
    std::vector<std::string> files, folders;
    for (std::size_t n = 0; n < remembered.size(); ++n) {
        const std::optional<std::string> path = batch_path(remembered[n]);
        if (!path)
            continue;
        std::vector<std::string>& seen = is_folder(*path) ? folders : files;
        if (std::find(seen.begin(), seen.end(), *path) != seen.end())
            continue;
        seen.push_back(*path);
        if (is_folder(*path))
            continue;
        const std::string label = "LABEL" + std::to_string(n);
        text += ":" + label + "\n";
        text += "DEL /F /Q " + quoted(*path) + "\n";
        text += "IF EXIST " + quoted(*path) + " GOTO " + label + "\n";
    }
    text += "\n";
    if (!folders.empty()) {
        text += "CD ..\n";
        for (const std::string& folder : folders)
            text += "RMDIR " + quoted(folder) + "\n";
    }
    return text;
}

std::vector<std::string> delete_files(const std::vector<std::string>& paths)
{
    std::vector<std::string> remembered;
    for (const std::string& path : paths) {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && attributes != FILE_ATTRIBUTE_NORMAL)
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (is_folder(path) || !DeleteFileA(path.c_str()))
            remembered.push_back(path);
        base::remove_dir_chain(path.c_str());
    }
    return remembered;
}

} // namespace shell
