#pragma once
// A fresh folder under the system's temporary path, removed with everything in it at the end.
#include <string>

namespace test {

class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    // The folder, ending in a backslash.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + relative; }

    // Writes bytes to a file below the folder, creating its folders.
    std::string write(const std::string& relative, const std::string& bytes) const;

private:
    std::string path_;
};

} // namespace test
