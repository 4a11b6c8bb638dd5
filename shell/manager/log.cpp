#include "shell/manager/log.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <ostream>

namespace shell {

namespace {

const char* level_prefix(u32 level)
{
    static constexpr const char* prefixes[] = {
        "", "INFO: ", "WARNING: ", "ERROR! ", "CRITICAL ERROR! ", "HARDWARE FAIL! "};
    return level < std::size(prefixes) ? prefixes[level] : "";
}

const char* or_empty(const char* s)
{
    return s ? s : "";
}

template <class T> const T& value_at(va_list& args)
{
    return *static_cast<const T*>(va_arg(args, const void*));
}

// The number after %P or %W in the run-time library's notation; with no digits the character
// after the letter is consumed (but never the end of the text).
std::size_t read_count(const char*& p)
{
    char* end = nullptr;
    const unsigned long n = std::strtoul(p, &end, 0);
    if (end == p) {
        if (*p)
            ++p;
        return 0;
    }
    p = end;
    return n;
}

void write_four_cc(std::ostream& out, u32 value)
{
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    for (char c : bytes) {
        if (!c)
            break;
        out << c;
    }
}

} // namespace

void write_log_time(std::ostream& out)
{
    SYSTEMTIME t;
    GetSystemTime(&t);
    out << std::right << std::setfill(' ') << std::setw(2) << t.wHour << ':' << std::setfill('0') << std::setw(2)
        << t.wMinute << ':' << std::setw(2) << t.wSecond << '.' << std::setw(3) << t.wMilliseconds << std::left
        << std::setfill(' ');
}

void write_log_text(std::ostream& out, const char* format, va_list args)
{
    out << std::setprecision(3) << std::fixed << std::setfill(' ') << std::left << std::dec << std::showbase
        << std::boolalpha << std::nouppercase;
    va_list values;
    va_copy(values, args);
    for (const char* p = or_empty(format); *p;) {
        if (*p != '%') {
            out << *p++;
            continue;
        }
        const char code = p[1];
        if (!code)
            break;
        p += 2;
        switch (code) {
        case '%':
            out << '%';
            break;
        case 'f':
            out << value_at<float>(values);
            break;
        case 'd':
            out << value_at<double>(values);
            break;
        case 'i':
            out << value_at<i32>(values);
            break;
        case 'u':
            out << value_at<u32>(values);
            break;
        case 'l':
            out << value_at<i64>(values);
            break;
        case 'w':
            out << value_at<u16>(values);
            break;
        case 'c':
            out << value_at<char>(values);
            break;
        case 'b':
            out << (value_at<u8>(values) != 0);
            break;
        case 's':
            out << value_at<std::string>(values);
            break;
        case '$':
            out << or_empty(value_at<const char*>(values));
            break;
        case 'C':
            out << static_cast<const char*>(va_arg(values, const void*));
            break;
        case 'v': {
            const float* v = &value_at<float>(values);
            out << v[0] << ", " << v[1] << ", " << v[2] << ", " << v[3];
            break;
        }
        case '4':
            write_four_cc(out, value_at<u32>(values));
            break;
        case 'H':
            out << std::hex;
            break;
        case 'D':
            out << std::dec;
            break;
        case 'O':
            out << std::oct;
            break;
        case 'F':
            out << std::fixed;
            break;
        case 'S':
            out << std::scientific;
            break;
        case 'A':
            out << std::boolalpha;
            break;
        case 'B':
            out << std::showbase;
            break;
        case 'U':
            out << std::uppercase;
            break;
        case 'L':
            out << std::left;
            break;
        case 'R':
            out << std::right;
            break;
        case '#':
            if (!*p)
                break;
            out << std::setfill(*p++);
            break;
        case 'P':
            out << std::setprecision(static_cast<int>(read_count(p)));
            break;
        case 'W':
            out << std::setw(static_cast<int>(read_count(p)));
            break;
        case '-': {
            const char what = *p;
            if (!what)
                break;
            ++p;
            if (what == 'A')
                out << std::noboolalpha;
            else if (what == 'B')
                out << std::noshowbase;
            else if (what == 'U')
                out << std::nouppercase;
            break;
        }
        default:
            break; // an unknown code writes nothing
        }
    }
    va_end(values);
}

std::string h_log::file_name(const base::i_object* sender, u32 flags)
{
    const char* iface = sender ? or_empty(sender->interface_name()) : "";
    const char* name = sender ? or_empty(sender->name()) : "";
    if (flags & log_flags::common)
        return "common_engine.log";
    if (flags & log_flags::iface_file)
        return std::string(iface) + ".log";
    return std::string(iface) + "_" + name + ".log";
}

void h_log::write(const std::string& path, const base::i_object* sender, u32 flags, const char* format, va_list args)
{
    const u32 level = flags & log_flags::level_mask;
    if (!wants(flags))
        return;
    const bool first = files_.insert(path).second;
    std::ofstream out(path, first ? std::ios::out | std::ios::trunc : std::ios::out | std::ios::app);
    if (!out)
        return;
    if (first) {
        out << "Start time: ";
        write_log_time(out);
        out << '\n';
    }
    if (level >= 1 && level <= 5 && !(flags & log_flags::no_prefix))
        out << level_prefix(level);
    if (flags & log_flags::timestamp) {
        write_log_time(out);
        out << ' ';
    }
    const bool shared = flags & (log_flags::common | log_flags::iface_file);
    if (shared && !(flags & log_flags::no_identity))
        out << " [" << (sender ? sender->identity() : ":") << "] ";
    write_log_text(out, format, args);
    if (!(flags & log_flags::no_newline))
        out << '\n';
}

} // namespace shell
