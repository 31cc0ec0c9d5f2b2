// emboss_messages.cpp - message lookup and zodiemb's rules for the safe
// formatter.
#include "embosser/emboss_messages.h"


namespace {

// zodiemb's texts may use every integer conversion and %c; a width or a
// precision above 200 is held there.
constexpr MessageRules EMBOSSER_RULES = {"diuxXoc", "hl", 16, 200, true};

}  // namespace

void emboss_message(FILE* file, int n, char out[EMB_MESSAGE_CAPACITY]) {
  out[0] = 0;
  if (file == nullptr || n < 1 || std::fseek(file, 0, SEEK_SET) != 0) return;
  int line = 1;
  int length = 0;
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    if (c == '\n') {
      if (line == n) break;
      line++;
      continue;
    }
    if (line == n && length < EMB_MESSAGE_CAPACITY - 1) out[length++] = static_cast<char>(c);
  }
  out[line == n ? length : 0] = 0;
}

int emboss_format(const char* format, const MessageArg* args, int arg_count, char* buffer, int cap) {
  return format_message_text(format, args, arg_count, EMBOSSER_RULES, buffer, cap);
}
