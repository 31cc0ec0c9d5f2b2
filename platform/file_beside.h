// New files beside a given one under an unpredictable name, for the
// replacement of a file and for private temporary files: "<path>.<tag>-"
// and six random letters or digits, created exclusively (a name that
// exists, a link included, is never opened) and never through a link. A
// file name too long to take the suffix is shortened first, so that the
// new name stays within the file system's limit.
//
// State: none. Calls: the file seam (file_calls), getrandom. For platform/
// only.
#pragma once

#include <sys/types.h>

// Creates the file for reading and writing with mode (less the umask), its
// name into name (capacity cap). The descriptor, or -1 with errno set.
int beside_create(const char* path, const char* tag, mode_t mode, char* name, int cap);
