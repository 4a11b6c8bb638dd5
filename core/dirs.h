#pragma once
// Folder creation, removal, the current folder, recursive file search, and the replacement of a file
// whole. Listing a missing folder finds nothing and is no error.
#include <string>
#include <string_view>

#include "core/strlist.h"

namespace base {

// Creates every folder of path's folder part; the file-name part is ignored, so a path must end in
// a backslash for its last folder to be created. Existing folders are no error.
void create_dirs(const char* path);

// Removes the folders of path's folder part, deepest first, stopping at the first one that cannot
// be removed (one that is not empty).
void remove_dir_chain(const char* path);

// Writes bytes to path + ".new" and moves that over path, so that a failed write leaves the old
// file whole. as_text writes through a text-mode stream ("\n" becomes CR LF). False when anything
// failed; the ".new" file is then gone.
bool replace_file(const std::string& path, std::string_view bytes, bool as_text = false);

// True when a file can be created in folder: it exists and is writable.
bool test_path_rw(const char* folder);

// Adds dir (as a folder path) and, depth first in listing order, every subfolder matching mask.
void collect_dirs(h_strlist* out, const char* dir, const char* mask);

// The process's current folder; empty when it cannot be read.
std::string current_directory();

// For every folder of dirs, adds the lower-cased path of each file matching mask to out.
// Returns out's string count.
u32 find_files_in_dirs(const h_strlist* dirs, const char* mask, h_strlist* out);

// find_files_in_dirs over dir and all its subfolders; results are appended to out.
u32 find_files(const char* dir, const char* mask, h_strlist* out);

} // namespace base
