// Whether the user may change a file (see file_access.h).
#include "platform/file_access.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int file_may_replace(const char* path) {
  char resolved[PATH_MAX];
  if (realpath(path, resolved) == nullptr) return 0;
  if (access(resolved, W_OK) != 0) return 0;
  char* slash = std::strrchr(resolved, '/');
  if (slash == nullptr) return 0;
  if (slash == resolved) slash[1] = '\0';  // a file in "/"
  else *slash = '\0';
  return access(resolved, W_OK | X_OK) == 0 ? 1 : 0;
}
