#pragma once
// The first stage of loading a text configuration: source text becomes a stream of
// NUL-terminated strings, each a statement, "{" (the next string names a new block) or "}".
// It strips comments, resolves $ escapes, runs the directives and substitutes %NAME% defines.
//
// Line ends are CR or CR LF; a LF alone neither separates words nor ends a line comment or a
// directive. Files the system writes itself use CR LF.
#include <map>
#include <string>
#include <vector>

#include "api/shell/config.h"
#include "core/fixed_string.h"

namespace config {

using define_map = std::map<fixed_string, std::string>; // names cut to 61 characters

// Texts that begin with these four characters hold an already preprocessed stream from offset 5.
inline constexpr char preprocessed_magic[4] = {'Q', 'K', 'P', 'P'};

// Where included texts come from: read fills text with the whole text of path, or gives false. The
// loader and its context are the configuration caller's, handed to read unchanged (file_text.h has
// the engine's reader: through the loader when there is one, else from disk).
struct include_source {
    bool (*read)(const include_source& source, const std::string& path, std::string* text) = nullptr;
    loader_fn loader = nullptr;
    void* context = nullptr;
};

class preprocessor {
public:
    // path: the text's own file, beside which includes are looked for (may be empty).
    preprocessor(const std::string& path, const include_source& includes);

    // Preprocesses length bytes of text and appends the result to the stream.
    void run(const char* text, std::size_t length);

    const std::string& stream() const { return stream_; }
    const define_map& defines() const { return defines_; }

    // Includes deeper than this are dropped, so that a cycle through differently spelled paths
    // ends too; includes beyond the total end files that include others many times over.
    static constexpr std::size_t max_include_depth = 32;
    static constexpr u32 max_includes = 4096;
    // Substitutions in one statement beyond these bounds are not made: defines that expand into
    // several others, level after level, would otherwise grow a statement without end.
    static constexpr u32 max_substitutions = 65536;
    static constexpr std::size_t max_statement_length = 1 << 20;

private:
    struct s_lexer {
        char prev = 0;          // the previous character as the rules see it; NUL after a statement
        bool block = false;     // inside /* */
        bool line = false;      // inside // up to the end of the line
        bool directive = false; // a # was read on this line
        std::string pending;
    };

    // An included text: shares the includer's source and the chain of open files, and starts
    // from a copy of its defines.
    preprocessor(const std::string& path, const preprocessor& includer);

    void feed(s_lexer* lex, char c);
    void end_statement(s_lexer* lex, char ended_at);
    void run_directive(const std::string& text);
    void include(std::string name);
    void substitute(std::string* text) const;
    void emit(const std::string& s);

    std::string path_;
    include_source source_;
    define_map defines_;
    std::vector<u32> directive_stack_; // the skip depth saved by each open #ifdef or #ifndef
    u32 skip_depth_ = 0;               // above 0 inside a region a directive switched off
    std::string stream_;
    // What all texts of one load share: the chain of files being preprocessed, outermost first,
    // and the number of includes made so far.
    struct s_includes {
        std::vector<std::string> open;
        u32 made = 0;
    };
    s_includes* includes_;
    s_includes own_includes_;
};

} // namespace config
