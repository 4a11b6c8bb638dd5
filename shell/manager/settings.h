#pragma once
// The user settings file, "root\default.engcfg": written back after the program-selection dialog.
#include <string>

#include "shell/manager/objman.h"

namespace shell {

// The text of the settings file in the configuration language (Windows-1251, "\n" line ends that
// a text-mode stream writes as CR LF). Values holding ";", "{" or "}" are escaped with "$".
std::string settings_text(const s_user_settings& settings, const std::string& shared_name);

// Whether path holds a program record (the section "i_objman:objman"): the disk file through the
// archive manager's reader cache, else the "program" entry of the flat data (opened from
// "root\programs.flatdata" when it is not open yet) named by the path's file name. description,
// when given, becomes the record's "name, group".
bool check_program_record(h_arcman* arcman, fmap::h_resmap* flatdata, const std::string& path,
                          std::string* description);

// path after the current folder when it lies inside it, else path; both lower-cased.
std::string relative_to_current(const std::string& path);

} // namespace shell
