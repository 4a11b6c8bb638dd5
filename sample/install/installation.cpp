/*
 * Turns a folder of readable sources into the data files of an installation. write_installation
 * normalises both folders and hands them to a writer, whose run goes through the kinds of data one
 * after another. Most steps read a source, compile it in memory and write the result with put; the
 * cockpit step lets a helper write its files and then looks for them. The first step that returns
 * false ends the run, with its reason in the caller's error string, and files written before it
 * stay.
 */
#include "sample/install/installation.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "core/dirs.h"
#include "pack/archive.h"
#include "pack/effect.h"
#include "pack/mesh.h"
#include "pack/textpack.h"
#include "sample/install/font.h"
#include "sample/install/mesh_text.h"
#include "sample/install/table_text.h"
#include "sample/install/texture_text.h"
#include "tests/support/tank/tank.h"

namespace sample_pack {

namespace {

constexpr const char* shared = "data\\shared\\";
constexpr const char* locales[] = {"loc_eng", "loc_rus"};
constexpr const char* cockpit_table = "tabs\\cocpits.cfgpack";

// Binary mode keeps the bytes as they are, line ends included. An empty file gives an empty string
// and counts as read; only a file that does not open fails.
bool read_file(const std::string& path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    *out = bytes.str();
    return true;
}

bool write_file(const std::string& path, const std::string& bytes)
{
    // Creating the folder here lets callers name a target in a folder that does not exist yet. A
    // path without a backslash gives an empty folder name, because npos + 1 is 0.
    base::create_dirs(path.substr(0, path.find_last_of('\\') + 1).c_str()); // the folder, with its backslash
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The names (without folder) of the files of folder that match mask, in the order found.
std::vector<std::string> files_in(const std::string& folder, const char* mask)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + mask).c_str(), &found);
    // No match and a folder that is absent look the same here: both give an empty list, not an
    // error.
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.emplace_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

std::string stem(const std::string& name)
{
    // Only the last extension goes: "a.b.mesh" gives "a.b". A name without a dot is returned
    // whole, since npos takes the full length.
    return name.substr(0, name.find_last_of('.'));
}

// UTF-8 text in the engine's 8-bit code page.
std::string to_1251(const std::string& utf8)
{
    // Each conversion runs twice, first to measure and then to fill. The lengths are passed
    // explicitly, so no terminating zero is counted or written.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    const int m = WideCharToMultiByte(1251, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    std::string out(m, '\0');
    WideCharToMultiByte(1251, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
    return out;
}

// "key = text" lines of one locale's file into the pack's group of that locale.
bool add_texts(const std::string& path, const char* locale, pack::textpack_writer* texts, std::string* error)
{
    std::string utf8;
    if (!read_file(path, &utf8)) {
        *error = "cannot read " + path;
        return false;
    }
    // The whole file is converted before it is split, so keys and texts both reach the pack in
    // code page 1251.
    std::istringstream in(to_1251(utf8));
    for (std::string line; std::getline(in, line);) {
        // The file was read in binary mode, so a Windows line end leaves its carriage return on
        // the line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The first "=" divides the line, so a text may itself contain more of them. Lines without
        // one are skipped without an error, like comments and empty lines.
        const std::size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos)
            continue;
        // In "greeting = Hello" the "=" is at 9: the key "greeting " loses its trailing blank, and
        // the text starts at 11. Blanks at the end of the text are kept; a line with nothing after
        // the "=" adds an empty text.
        std::string key = line.substr(0, eq);
        key.erase(key.find_last_not_of(" \t") + 1);
        const std::size_t start = line.find_first_not_of(" \t", eq + 1);
        texts->add(locale, key, {start == std::string::npos ? "" : line.substr(start)});
    }
    return true;
}

// Holds the folders, each ending in a backslash, so that paths are made by plain joining. The
// error string belongs to the caller and must outlive the writer.
class writer {
public:
    writer(const std::string& sources, const std::string& folder, std::string* error)
        : data_(sources + "data\\"), sources_(sources), folder_(folder), error_(error)
    {
    }

    bool run()
    {
        base::create_dirs((folder_ + "out\\").c_str()); // the logs are written only into a folder that exists
        return settings() && program() && table("materials.table", "tabs\\materials.cfgpack") && texts() && effects() &&
               cockpit() && archive();
    }

private:
    // The result is false so that a step can write "attempt || fail(reason)" and return the whole
    // expression.
    bool fail(const std::string& what)
    {
        *error_ = what;
        return false;
    }
    bool put(const std::string& relative, const std::string& bytes)
    {
        return write_file(folder_ + relative, bytes) || fail("cannot write " + folder_ + relative);
    }
    bool source(const std::string& path, std::string* out)
    {
        return read_file(path, out) || fail("cannot read " + path);
    }

    bool settings()
    {
        std::string text;
        return source(data_ + "settings.engcfg", &text) && put("root\\default.engcfg", text);
    }

    bool compiled_table(const std::string& name, std::string* image)
    {
        std::string text, why;
        if (!source(data_ + name, &text))
            return false;
        // The compiler's reason gets the source's name in front, because a reason alone would not
        // tell which table it concerns.
        return compile_table(text, image, &why) || fail(name + ": " + why);
    }

    bool program()
    {
        std::string record;
        if (!compiled_table("program.table", &record))
            return false;
        pack::archive_writer flatdata;
        flatdata.add("sample", "program", "loc_def", record);
        return put("root\\programs.flatdata", flatdata.image());
    }

    bool table(const std::string& name, const std::string& target)
    {
        std::string image;
        return compiled_table(name, &image) && put(shared + target, image);
    }

    bool texts()
    {
        // Both locales go into one pack, so it is written only after both files have been read.
        pack::textpack_writer pack;
        for (const char* locale : locales)
            if (!add_texts(data_ + "texts\\" + locale + ".txt", locale, &pack, error_))
                return false;
        for (const char* locale : locales)
            put("data\\" + std::string(locale) + "\\.keep", "");
        return put(std::string(shared) + "text\\sample.textpack", pack.image());
    }

    // The test tank's layered cockpit description: its body in each language's folder, the layer
    // above it in the shared folder. Its meshes are the sample's own, in the archive.
    bool cockpit()
    {
        const std::string upper = folder_ + shared;
        base::create_dirs((upper + "tabs\\").c_str());
        for (const char* locale : locales) {
            const std::string lower = folder_ + "data\\" + locale + "\\";
            base::create_dirs((lower + "tabs\\").c_str());
            test::write_tank_cockpit(lower, upper);
            // The helper's call gives no result to test, so success is judged by the file being
            // there. The shared folder is the same in both passes and is looked at once, after the
            // loop.
            if (GetFileAttributesA((lower + cockpit_table).c_str()) == INVALID_FILE_ATTRIBUTES)
                return fail("cannot write " + lower + cockpit_table);
        }
        return GetFileAttributesA((upper + cockpit_table).c_str()) != INVALID_FILE_ATTRIBUTES ||
               fail("cannot write " + upper + cockpit_table);
    }

    // The shared effects of the sample folder and the sample's own.
    bool effects()
    {
        // Both folders write to the same target folder, so an effect in the second replaces one of
        // the same name from the first.
        for (const std::string& dir : {sources_ + "effects\\", data_ + "effects\\"}) {
            for (const std::string& name : files_in(dir, "*.effect")) {
                std::string text, compiled, why;
                if (!source(dir + name, &text))
                    return false;
                if (!pack::compile_effect(text, &compiled, &why))
                    return fail(name + ": " + why);
                if (!put(std::string(shared) + "effects\\" + stem(name) + ".fxo", compiled))
                    return false;
            }
        }
        return true;
    }

    bool archive()
    {
        pack::archive_writer arc;
        const std::string meshes = data_ + "meshes\\", textures = data_ + "textures\\";
        for (const std::string& name : files_in(meshes, "*.mesh")) {
            std::string text, why;
            pack::mesh_source mesh;
            if (!source(meshes + name, &text))
                return false;
            if (!compile_mesh(text, &mesh, &why))
                return fail(name + ": " + why);
            arc.add(stem(name), "mesh", "loc_def", pack::mesh_image(mesh));
        }
        for (const std::string& name : files_in(textures, "*.tex")) {
            std::string text, image, why;
            if (!source(textures + name, &text))
                return false;
            if (!compile_texture(text, &image, &why))
                return fail(name + ": " + why);
            arc.add(stem(name), "texture", "loc_def", image);
        }
        std::string text, why;
        s_font_files font;
        if (!source(data_ + "font.txt", &text))
            return false;
        if (!compile_font(text, &font, &why))
            return fail("font.txt: " + why);
        // The texture is stored under the name that was also given to the font map, so the two
        // must stay the same.
        arc.add(font.texture_name, "texture", "loc_def", font.texture);
        return put(std::string(shared) + "fonts\\sample.qkfn", font.map) &&
               put(std::string(shared) + "packs\\sample.qkp", arc.image());
    }

    std::string data_;
    std::string sources_;
    std::string folder_;
    std::string* error_;
};

// The full path, backslashed, ending in a backslash.
std::string as_folder(std::string path)
{
    char full[MAX_PATH];
    const DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    // On success n is the length without the terminating zero; a buffer too small gives the size
    // needed instead, which is at least MAX_PATH. In that case, or on failure (0), the path stays
    // as it was given.
    if (n > 0 && n < MAX_PATH)
        path = full;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    // An empty path stays empty, so names joined to it are relative to the current directory.
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return path;
}

} // namespace

// A number that cannot be read in a source may throw out of here instead of returning false; error
// is then not set.
bool write_installation(const std::string& sources, const std::string& folder, std::string* error)
{
    return writer(as_folder(sources), as_folder(folder), error).run();
}

} // namespace sample_pack
