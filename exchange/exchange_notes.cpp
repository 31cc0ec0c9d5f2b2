// exchange_notes.cpp - result codes and the words of zodiconv's reports.
#include "exchange/exchange_notes.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Builds printf-style messages in a fixed buffer and stores them in the caller's notes. A refusal
// overwrites the earlier error text, while warnings accumulate in order.
constexpr size_t NOTE_CAPACITY = 512;

__attribute__((format(printf, 1, 0))) std::string formatted(const char* format, va_list args) {
  char text[NOTE_CAPACITY];
  int n = std::vsnprintf(text, sizeof text, format, args);
  // Text beyond 511 characters is cut off; if formatting fails, the bare format string is used.
  return n < 0 ? std::string(format) : std::string(text);
}

}  // namespace

int exchange_refuse(ExchangeNotes* notes, const char* format, ...) {
  va_list args;
  va_start(args, format);
  notes->error = formatted(format, args);
  va_end(args);
  return EXCHANGE_REFUSED;
}

void exchange_warn(ExchangeNotes* notes, const char* format, ...) {
  va_list args;
  va_start(args, format);
  notes->warnings.push_back(formatted(format, args));
  va_end(args);
}
