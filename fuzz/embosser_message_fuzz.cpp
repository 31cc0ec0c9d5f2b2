// A line of zodiemb's message file used as a format: whatever it holds, the
// formatter must stay inside its buffer and terminate it, with a text and
// two numbers as arguments in either order.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "embosser/emboss_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string format(reinterpret_cast<const char*>(data), size);
  format = format.substr(0, std::strlen(format.c_str()));
  const MessageArg args[3] = {message_arg(-2147483647L - 1), message_arg("doc.zdi"), message_arg(3218)};
  for (int cap : {1, 16, EMB_FORMATTED_CAPACITY}) {
    char* out = static_cast<char*>(std::malloc(static_cast<size_t>(cap)));
    int n = emboss_format(format.c_str(), args, 3, out, cap);
    if (n < 0 || n >= cap || out[n] != 0) std::abort();
    std::free(out);
  }
  return 0;
}
