// shared_library.cpp - libraries opened at run time; see shared_library.h.
#include "platform/shared_library.h"

#include <dlfcn.h>

#include <cstdio>

namespace {

void say_why(char* reason, size_t cap, const char* fallback) {
  // Reading the message also clears it, so dlerror is called once and its result kept.
  const char* why = dlerror();
  if (cap > 0) std::snprintf(reason, cap, "%s", why != nullptr ? why : fallback);
}

}  // namespace

SharedLibrary* library_open(const char* name, char* reason, size_t cap) {
  // Drops an error left by an earlier call, so that say_why reports this one's.
  dlerror();
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) say_why(reason, cap, "the library cannot be opened");
  return static_cast<SharedLibrary*>(handle);
}

void* library_function(SharedLibrary* library, const char* name, char* reason, size_t cap) {
  dlerror();
  void* address = dlsym(library, name);
  // A symbol whose own value is null leaves no error; the fallback text is used then.
  if (address == nullptr) say_why(reason, cap, "the library has no such function");
  return address;
}
