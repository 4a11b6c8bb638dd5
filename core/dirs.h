#pragma once
// Folder creation, removal, the current folder and recursive file search. Listing a missing folder finds nothing and
// is no error.
#include "core/strlist.h"

namespace base {

// Creates every folder of path's folder part; the file-name part is ignored, so a path must end in
// a backslash for its last folder to be created. Existing folders are no error.
void create_dirs(const char* path);

// Removes the folders of path's folder part, deepest first, stopping at the first one that cannot
// be removed (one that is not empty).
void remove_dir_chain(const char* path);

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
