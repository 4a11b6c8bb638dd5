#pragma once
// The engine's exceptions: a text key that the crash report looks up in the localised texts, and a
// detail naming what failed. Thrown by value; every module's exception classes derive from
// h_except, so one thrown in one module is caught as h_except in another.
#include <string>

namespace errors {

class h_except {
public:
    h_except(const char* key, std::string detail) : key_(key), detail_(std::move(detail)) {}
    h_except(const h_except&) = default;
    h_except& operator=(const h_except&) = default;
    virtual ~h_except() = default;

    // A static literal beginning with "txt_".
    const char* key() const { return key_; }
    const std::string& detail() const { return detail_; }

private:
    const char* key_;
    std::string detail_;
};

// A required link that "sync" could not resolve: identity " -> " interface ":" name.
class h_except_sync : public h_except {
public:
    explicit h_except_sync(std::string detail) : h_except("txt_err_sync", std::move(detail)) {}
};

} // namespace errors
