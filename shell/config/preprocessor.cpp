#include "shell/config/preprocessor.h"

#include <algorithm>
#include <cstring>

#include "core/text.h"

namespace config {

namespace {

// The name by which a file is recognised in the chain of open includes.
std::string chain_key(const std::string& path)
{
    std::string key = path;
    base::to_lower(&key);
    return key;
}

// The first word of a directive's argument: the text up to the first blank.
std::string first_word(const std::string& s, std::string* rest = nullptr)
{
    const std::size_t blank = s.find_first_of(base::blanks);
    if (rest) {
        *rest = blank == std::string::npos ? std::string() : s.substr(blank);
        base::trim(rest);
    }
    return s.substr(0, blank);
}

// The byte that $c stands for, or 0 when c escapes nothing.
char escaped(char c)
{
    if (c >= '1' && c <= '8')
        return static_cast<char>(c - '0');
    if (c == 'n')
        return '\n';
    if (c == 't')
        return '\t';
    return 0;
}

void drop_last(std::string* s, char c)
{
    if (!s->empty() && s->back() == c)
        s->pop_back();
}

} // namespace

preprocessor::preprocessor(const std::string& path, const include_source& includes)
    : path_(path), source_(includes), includes_(&own_includes_)
{
    if (!path.empty())
        own_includes_.open.push_back(chain_key(path));
}

preprocessor::preprocessor(const std::string& path, const preprocessor& includer)
    : path_(path), source_(includer.source_), defines_(includer.defines_), includes_(includer.includes_)
{
}

void preprocessor::run(const char* text, std::size_t length)
{
    if (length > sizeof preprocessed_magic && std::memcmp(text, preprocessed_magic, sizeof preprocessed_magic) == 0) {
        const std::size_t start = sizeof preprocessed_magic + 1;
        stream_.append(text + start, length - start);
        if (length > start && text[length - 1] != 0)
            stream_.push_back(0); // its last string may lack the terminator
        return;
    }
    s_lexer lex;
    for (std::size_t i = 0; i < length; ++i)
        feed(&lex, text[i]);
    feed(&lex, '\r');
    end_statement(&lex, 0);
}

void preprocessor::feed(s_lexer* lex, char c)
{
    const bool in_comment = lex->block || lex->line;
    std::string& pending = lex->pending;
    char prev = c; // what the next character will see
    bool ended = false;
    switch (c) {
    case ' ':
    case '\t':
        if (!in_comment && lex->prev != ' ' && lex->prev != '\t' && lex->prev != 0) {
            pending.push_back(' ');
            prev = ' ';
        }
        break;
    case '\n':
        prev = ' ';
        break;
    case '\r':
    case '\0':
        ended = (lex->directive && !lex->block) || c == 0;
        lex->line = false;
        lex->directive = false;
        break;
    case '#':
        if (!in_comment) {
            lex->directive = true;
            pending.push_back(c);
        }
        break;
    case '*':
        if (!in_comment && lex->prev == '/') {
            lex->block = true;
            drop_last(&pending, '/');
        } else if (!in_comment) {
            pending.push_back(c);
        }
        break;
    case '/':
        if (!in_comment && lex->prev == '/') {
            lex->line = true;
            drop_last(&pending, '/');
        } else if (lex->block && lex->prev == '*') {
            lex->block = false;
        } else if (!in_comment) {
            pending.push_back(c);
        }
        break;
    case ';':
    case '{':
    case '}':
        if (!in_comment && lex->prev == '$') {
            drop_last(&pending, '$');
            pending.push_back(c);
        } else if (!in_comment) {
            ended = true;
        }
        break;
    default:
        if (in_comment)
            break;
        if (const char byte = lex->prev == '$' ? escaped(c) : 0) {
            drop_last(&pending, '$');
            pending.push_back(byte);
            prev = byte;
        } else {
            pending.push_back(c);
        }
        break;
    }
    if (ended) {
        end_statement(lex, c);
        prev = 0;
    }
    lex->prev = prev;
}

void preprocessor::end_statement(s_lexer* lex, char ended_at)
{
    std::string text = std::move(lex->pending);
    lex->pending.clear();
    base::trim(&text);
    if (!text.empty() && text[0] == '#') {
        run_directive(text);
        return;
    }
    if (skip_depth_ > 0)
        return;
    substitute(&text);
    if (ended_at == '{' && text.size() >= 2 && text.compare(text.size() - 2, 2, "()") == 0) {
        text.resize(text.size() - 2);
        base::trim(&text, " \t,");
        emit("{");
        emit(text);
        return;
    }
    if (!text.empty())
        emit(text);
    if (ended_at == '{' || ended_at == '}')
        emit(std::string(1, ended_at));
}

void preprocessor::run_directive(const std::string& text)
{
    enum class kind { include, define, undef, ifdef, ifndef, endif, else_ };
    struct s_directive {
        const char* word;
        kind what;
    };
    // Matched by prefix, in this order.
    static constexpr s_directive directives[] = {
        {"#include", kind::include}, {"#define", kind::define}, {"#undef", kind::undef}, {"#ifdef", kind::ifdef},
        {"#ifndef", kind::ifndef},   {"#endif", kind::endif},   {"#else", kind::else_},
    };
    const auto directive = std::find_if(std::begin(directives), std::end(directives),
                                        [&](const s_directive& d) { return text.starts_with(d.word); });
    if (directive == std::end(directives))
        return; // an unknown directive is no error, and yields nothing
    std::string arg = text.substr(std::strlen(directive->word));
    base::trim(&arg);
    switch (directive->what) {
    case kind::include:
        include(arg);
        break;
    case kind::define: {
        std::string value;
        const std::string name = first_word(arg, &value);
        defines_[fixed_string(name.c_str())] = value;
        break;
    }
    case kind::undef:
        defines_.erase(fixed_string(first_word(arg).c_str()));
        break;
    case kind::ifdef:
    case kind::ifndef: {
        directive_stack_.push_back(skip_depth_);
        const bool defined = defines_.count(fixed_string(first_word(arg).c_str())) != 0;
        if (skip_depth_ > 0 || defined == (directive->what == kind::ifndef))
            ++skip_depth_;
        break;
    }
    case kind::endif:
        if (!directive_stack_.empty())
            directive_stack_.pop_back();
        if (skip_depth_ > 0)
            --skip_depth_;
        break;
    case kind::else_: {
        const u32 saved = directive_stack_.empty() ? 0 : directive_stack_.back();
        if (skip_depth_ == 0)
            skip_depth_ = 1;
        else if (skip_depth_ == 1 && saved == 0)
            skip_depth_ = 0;
        break;
    }
    }
}

void preprocessor::include(std::string name)
{
    if (skip_depth_ > 0)
        return;
    base::trim(&name, " \t\"'");
    // Beside the including file, on its drive: a path without the drive would resolve on the
    // current drive instead.
    std::string folder;
    base::split_folder_file(path_.c_str(), &folder, nullptr);
    std::string path = folder + name;
    base::to_lower(&path);

    // A file already open further out would include itself without end.
    const std::string key = chain_key(path);
    std::vector<std::string>& open = includes_->open;
    if (open.size() >= max_include_depth || includes_->made >= max_includes ||
        std::find(open.begin(), open.end(), key) != open.end())
        return;
    ++includes_->made;

    preprocessor nested(path, *this);
    open.push_back(key);
    std::string text;
    if (source_.read && source_.read(source_, path, &text))
        nested.run(text.data(), text.size());
    open.pop_back();

    for (const auto& [define, value] : nested.defines_)
        defines_[define] = value;
    stream_ += nested.stream_;
}

void preprocessor::substitute(std::string* text) const
{
    // Defines being expanded and where their text ends; a name met inside its own expansion is
    // left as it stands, so a define that refers to itself ends.
    struct s_expansion {
        fixed_string name;
        std::size_t end;
    };
    std::vector<s_expansion> open;
    std::size_t pos = 0;
    for (u32 made = 0; made < max_substitutions;) {
        pos = text->find('%', pos);
        if (pos == std::string::npos)
            return;
        const std::size_t close = text->find('%', pos + 1);
        if (close == std::string::npos)
            return;
        std::erase_if(open, [&](const s_expansion& e) { return e.end <= pos; });
        const fixed_string name(text->substr(pos + 1, close - pos - 1).c_str());
        const auto define = name.size() ? defines_.find(name) : defines_.end();
        const bool inside_itself =
            std::any_of(open.begin(), open.end(), [&](const s_expansion& e) { return e.name == name; });
        if (define == defines_.end() || inside_itself) {
            ++pos;
            continue;
        }
        const std::size_t replaced = close + 1 - pos;
        const std::string& value = define->second;
        if (text->size() - replaced + value.size() > max_statement_length)
            return;
        text->replace(pos, replaced, value);
        for (s_expansion& e : open)
            e.end = e.end + value.size() - replaced;
        open.push_back({name, pos + value.size()});
        ++made;
    }
}

void preprocessor::emit(const std::string& s)
{
    stream_ += s;
    stream_.push_back(0);
}

} // namespace config
