// The editor's own files: the working copy, the scratch file and whatever
// else it keeps beside a document or in its kit folder. They are opened so
// that nothing planted at their names makes the editor write elsewhere: a
// symbolic link is never followed (it is refused, or removed where the file
// is made anew), a file with other hard links or that is no regular file is
// refused, new files are created exclusively, and each file gets the
// permissions of the document it holds, so that a private document never
// has a readable working copy.
//
// State: none. Calls: the file seam (file_calls, file_stream, file_beside).
#pragma once

#include <cstdio>

// How private_open treats what is at the name.
constexpr int PRIVATE_KEEP = 0;   // an existing file, content kept (a resume); missing: refused
constexpr int PRIVATE_EMPTY = 1;  // an existing file emptied, or a new one created
constexpr int PRIVATE_FRESH = 2;  // whatever is at the name removed, a new file created

// Opens path for reading and writing ("w+b" for EMPTY and FRESH, "r+b" for
// KEEP, binary). The file gets the permissions of mode_of (with no set-id
// bits) when that exists, else 0600. nullptr with errno set when it cannot
// be opened or is refused: ELOOP for a link, EMLINK for a file with other
// links, EINVAL for no regular file, EEXIST when a new file could not be
// made exclusively.
FILE* private_open(const char* path, int how, const char* mode_of);

// A new private file beside path under an unpredictable name
// ("<path>.<tag>-XXXXXX"), created exclusively with the permissions of
// mode_of (as above); its name into name (capacity cap). nullptr, errno
// set, on failure.
FILE* private_create_beside(const char* path, const char* tag, const char* mode_of, char* name, int cap);

// The permission bits (no set-id bits) a private file of mode_of gets.
unsigned private_mode(const char* mode_of);
