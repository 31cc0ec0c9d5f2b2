// Whether the user may change a file: the question asked before a document
// is opened for editing, so that one that could never be saved opens
// read-only instead of taking edits that are lost.
// State: none. Calls: POSIX only (access, realpath).
#pragma once

// 1 when the file at path (through a symbolic link, to the file it names)
// may be written and a new file may be made in its folder, which is how a
// document is saved (written beside, then renamed over it); 0 otherwise,
// also on a read-only filesystem.
int file_may_replace(const char* path);
