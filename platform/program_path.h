// The program's own path, from which the editor and zodiemb name their files.
//
// prog_base is the resolved path of the running executable cut after the
// last "." of its file name, or that path followed by "." when the file name
// has none (/opt/zodi/zodi gives /opt/zodi/zodi.). A "." in a directory name
// never counts. prog_dir is prog_base cut after its last "/".
// When the environment variable ZODI_BASE is set, it is taken as prog_base
// as it stands, and its directory as prog_dir.
//
// Owns no state. Calls POSIX (readlink, getenv) only.
#pragma once

#include "common/result_codes.h"

// Result codes: PROG_PATH_* in the one list (common/result_codes.h).

// Writes prog_base into out (cap bytes, NUL included).
[[nodiscard]] int program_base(char* out, int cap);
// Writes prog_dir (ending in "/", or "" when the base has no "/") into out.
[[nodiscard]] int program_dir(char* out, int cap);

// The rules above as a pure function of an executable path; what
// program_base computes when ZODI_BASE is unset.
[[nodiscard]] int base_from_exe_path(const char* exe, char* out, int cap);
// prog_dir of a given prog_base.
[[nodiscard]] int dir_from_base(const char* base, char* out, int cap);
