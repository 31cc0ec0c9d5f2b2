// The program's own path; see program_path.h.
#include "platform/program_path.h"

#include "platform/file.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Copies n bytes of src and a NUL into out, if they fit.
int copy_bounded(const char* src, size_t n, char* out, int cap) {
  // The sign test comes first because a negative cap would become a huge size in the cast. n
  // leaves out the NUL, so n equal to cap is refused: a cap of 4 holds three characters.
  if (cap <= 0 || n >= static_cast<size_t>(cap)) return PROG_PATH_TOO_LONG;
  memcpy(out, src, n);
  out[n] = '\0';
  return PROG_PATH_OK;
}

}  // namespace

int base_from_exe_path(const char* exe, char* out, int cap) {
  size_t n = strlen(exe);
  const char* slash = strrchr(exe, '/');
  // Only the part after the last slash is searched for a dot, so /opt/v1.2/zodi gives
  // "/opt/v1.2/zodi." and not "/opt/v1.".
  const char* name = slash ? slash + 1 : exe;
  const char* dot = strrchr(name, '.');
  if (dot) return copy_bounded(exe, static_cast<size_t>(dot - exe) + 1, out, cap);
  if (cap <= 0 || n + 1 >= static_cast<size_t>(cap)) return PROG_PATH_TOO_LONG;
  memcpy(out, exe, n);
  out[n] = '.';
  out[n + 1] = '\0';
  return PROG_PATH_OK;
}

int dir_from_base(const char* base, char* out, int cap) {
  const char* slash = strrchr(base, '/');
  size_t n = slash ? static_cast<size_t>(slash - base) + 1 : 0;
  return copy_bounded(base, n, out, cap);
}

int program_base(char* out, int cap) {
  const char* env = getenv("ZODI_BASE");
  // An empty ZODI_BASE counts as unset.
  if (env && *env) return copy_bounded(env, strlen(env), out, cap);
  char exe[PLATFORM_PATH_CAP];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
  // readlink adds no NUL and cuts a long path without an error, so a completely filled buffer
  // counts as too long.
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof exe)) return PROG_PATH_TOO_LONG;
  exe[n] = '\0';
  return base_from_exe_path(exe, out, cap);
}

int program_dir(char* out, int cap) {
  char base[PLATFORM_PATH_CAP];
  if (program_base(base, sizeof base) != PROG_PATH_OK) return PROG_PATH_TOO_LONG;
  return dir_from_base(base, out, cap);
}
