/*
 * Turns table text into a compiled configuration image in a single pass. compile_table cuts a line
 * into words, picks the statement by the first word and feeds sections, rows and parameters to a
 * cfgpack_writer, while make_cell and the two number parsers turn words into typed cells. The
 * current section and its column letters carry over from line to line, so a section must come
 * before what belongs to it, and columns before its rows. The first bad line ends the pass with a
 * message, and the caller's image is assigned only after the last line.
 */
#include "sample/install/table_text.h"

#include <sstream>
#include <vector>

#include "pack/cfgpack.h"

namespace sample_pack {

namespace {

// Splits a line into words; a word in double quotes may hold blanks.
std::vector<std::string> words_of(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        // A quote has this meaning only at the start of a word; further in it is an ordinary
        // character. The quotes themselves are dropped, so "" gives an empty word, and without a
        // closing quote the word runs to the end of the line.
        if (line[i] == '"') {
            const std::size_t end = line.find('"', i + 1);
            out.push_back(line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
            i = end == std::string::npos ? line.size() : end + 1;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        out.push_back(line.substr(i, end - i));
        i = end;
    }
    return out;
}

bool parse_u32(const std::string& word, u32* out)
{
    try {
        std::size_t used = 0;
        // Base 0 lets the prefix choose the base: 0x10 is 16 and 010 is 8.
        const unsigned long long v = std::stoull(word, &used, 0);
        *out = static_cast<u32>(v);
        // The number must fill the word: 12x stops after 2 of 3 characters and is refused. Reading
        // into 64 bits makes a value above 0xFFFFFFFF visible here; out has been written even when
        // this returns false.
        return used == word.size() && v <= 0xFFFFFFFFull;
    } catch (const std::exception&) {
        // stoull throws when the word has no digits or its number does not fit 64 bits.
        return false;
    }
}

bool parse_f32(const std::string& word, float* out)
{
    try {
        std::size_t used = 0;
        *out = std::stof(word, &used);
        return used == word.size();
    } catch (const std::exception&) {
        return false;
    }
}

// One cell of letter from words[first..]; the text of an 's' parameter is passed whole.
bool make_cell(char letter, const std::vector<std::string>& words, std::size_t first, pack::cfg_cell* out)
{
    // Asked before a word is indexed, so that a line with too few words fails instead of reading
    // past the end.
    auto need = [&](std::size_t n) { return words.size() >= first + n; };
    u32 w[4];
    float f[4];
    switch (letter) {
    case 's':
        *out = pack::cell_str(need(1) ? words[first] : "");
        return true;
    case 'u':
    case 'i':
        // Both letters go through the unsigned parser and i keeps the same 32 bits, so 0xFFFFFFFF
        // becomes -1.
        if (!need(1) || !parse_u32(words[first], &w[0]))
            return false;
        *out = letter == 'u' ? pack::cell_u32(w[0]) : pack::cell_i32(static_cast<i32>(w[0]));
        return true;
    case 'b':
        if (!need(1) || (words[first] != "0" && words[first] != "1"))
            return false;
        *out = pack::cell_bool(words[first] == "1");
        return true;
    case 'f':
        if (!need(1) || !parse_f32(words[first], &f[0]))
            return false;
        *out = pack::cell_f32(f[0]);
        return true;
    case 'v':
        // Takes four consecutive words; a missing or bad one fails the cell before f is used.
        for (int k = 0; k < 4; ++k)
            if (!need(k + 1) || !parse_f32(words[first + k], &f[k]))
                return false;
        *out = pack::cell_vec(f[0], f[1], f[2], f[3]);
        return true;
    case 'a':
        for (int k = 0; k < 4; ++k)
            if (!need(k + 1) || !parse_u32(words[first + k], &w[k]))
                return false;
        *out = pack::cell_words(w[0], w[1], w[2], w[3]);
        return true;
    default:
        return false;
    }
}

// The rest of the line after its first two words, for a text parameter.
std::string text_after_two_words(const std::string& line)
{
    // Works on the line and not on its split words, so that runs of blanks inside the text
    // survive.
    std::istringstream in(line);
    std::string skip;
    in >> skip >> skip;
    std::string rest;
    std::getline(in, rest);
    const std::size_t start = rest.find_first_not_of(" \t");
    rest = start == std::string::npos ? "" : rest.substr(start);
    // The size test keeps a lone quote from counting as both ends.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
        rest = rest.substr(1, rest.size() - 2);
    return rest;
}

} // namespace

bool compile_table(const std::string& text, std::string* image, std::string* error)
{
    pack::cfgpack_writer writer;
    u32 node = none_u32;
    std::string columns;
    std::istringstream in(text);
    std::string line;
    for (u32 number = 1; std::getline(in, line); ++number) {
        // getline stops at the line feed only. A carriage return left behind would stick to the
        // last word, and 5 followed by it would no longer parse as a number.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t hash = line.find('#');
        const std::string code = hash == std::string::npos ? line : line.substr(0, hash);
        const std::vector<std::string> words = words_of(code);
        auto fail = [&](const std::string& what) {
            *error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        if (words.empty())
            continue;
        if (words[0] == "section") {
            if (words.size() != 2)
                return fail("a section takes one name");
            node = writer.add_node(words[1], pack::cfgpack_writer::root);
            // Column letters do not pass on to the next section: a row with cells there fails
            // until it has its own columns statement.
            columns.clear();
            continue;
        }
        if (node == none_u32)
            return fail("a statement before the first section");
        if (words[0] == "columns") {
            if (words.size() != 2)
                return fail("columns takes one word of letters");
            columns = words[1];
            writer.set_columns(node, columns);
        } else if (words[0] == "row") {
            // The first word is the statement's own name, so four words make three cells. Equal
            // counts let the loop below pair column c with word c + 1.
            if (words.size() - 1 != columns.size())
                return fail("the row has " + std::to_string(words.size() - 1) + " cells for " +
                            std::to_string(columns.size()) + " columns");
            std::vector<pack::cfg_cell> cells(columns.size());
            for (std::size_t c = 0; c < columns.size(); ++c)
                if (!make_cell(columns[c], words, c + 1, &cells[c]))
                    return fail("cell " + std::to_string(c + 1) + " is not of letter " + columns[c]);
            writer.add_row(node, std::move(cells));
        } else {
            if (words.size() < 2 || words[1].size() != 1)
                return fail("a parameter is KEY LETTER VALUE");
            pack::cfg_cell cell;
            // Text is cut from the line itself to keep its blanks; the comma expression stores it
            // and yields true. Other letters start at word 2, after the key and the letter.
            const bool made = words[1][0] == 's' ? (cell = pack::cell_str(text_after_two_words(code)), true)
                                                 : make_cell(words[1][0], words, 2, &cell);
            if (!made)
                return fail("the value of " + words[0] + " is not of letter " + words[1]);
            writer.add_param(node, words[0], std::move(cell));
        }
    }
    *image = writer.image(true);
    return true;
}

} // namespace sample_pack
