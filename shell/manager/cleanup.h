#pragma once
// Deleting queued files at shutdown, and the batch file that deletes what is still locked.
#include <optional>
#include <string>
#include <vector>

namespace shell {

// path (Windows-1251) in the OEM code page 866, or nothing when code page 866 cannot name it
// exactly (a character it lacks) or a command line could misread it (a double quote or a control
// character). A "%" is doubled so that the command interpreter does not expand it.
std::optional<std::string> batch_path(const std::string& path);

// The text of "korv_uninst.cmd" for the paths that could not be deleted, in order. A file is
// deleted again and again until it is gone; folders (paths ending in a backslash) are removed at
// the end. Paths that batch_path refuses are left out.
std::string uninstall_batch(const std::vector<std::string>& remembered);

// Deletes each path (folders only through their chains) and returns those that could not be.
std::vector<std::string> delete_files(const std::vector<std::string>& paths);

} // namespace shell
