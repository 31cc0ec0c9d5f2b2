// A shared library opened while the program runs, for a library that only
// some runs need: zodiconv opens libxml2 only when it reads a PEF, so that
// the conversions that need no XML do not pay for loading it (and ICU with
// it) at every start.
//
// State: none of its own; a library once opened stays open until the
// program ends (the dynamic linker keeps it).
// Calls: the dynamic linker (dlopen, dlsym, dlerror) only.
#pragma once

#include <cstddef>

struct SharedLibrary;

// Opens the library of that name, found as the dynamic linker finds the
// libraries a program is linked with (a soname such as "libxml2.so.2");
// its functions are bound at once, so that a missing one is known here and
// not at its first call. nullptr with the linker's reason in reason (cap
// bytes) when it cannot be opened. Opening it again gives the same library.
SharedLibrary* library_open(const char* name, char* reason, size_t cap);

// The address of the function of that name the library exports, or
// nullptr with the reason in reason (cap bytes).
void* library_function(SharedLibrary* library, const char* name, char* reason, size_t cap);
