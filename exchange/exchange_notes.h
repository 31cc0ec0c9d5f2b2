// exchange_notes.h - what zodiconv's readers and writers report: a result
// code, and the words for the user: why a conversion was refused, and what
// a conversion that was done changed or could not keep.
//
// State owned: none; the ExchangeNotes record it is handed.
// May call: the C++ standard library only.
#pragma once

#include <string>
#include <vector>

// Result codes of the readers and writers.
constexpr int EXCHANGE_OK = 0;
constexpr int EXCHANGE_REFUSED = 1;    // the input is not of its format, or the output cannot hold the book
constexpr int EXCHANGE_IO_ERROR = -1;  // a file could not be read or written

struct ExchangeNotes {
  std::string error;                  // set with EXCHANGE_REFUSED or EXCHANGE_IO_ERROR
  std::vector<std::string> warnings;  // for a conversion that was done
};

// Sets the error text (printf form) and returns EXCHANGE_REFUSED.
int exchange_refuse(ExchangeNotes* notes, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Adds a warning (printf form).
void exchange_warn(ExchangeNotes* notes, const char* format, ...) __attribute__((format(printf, 2, 3)));

