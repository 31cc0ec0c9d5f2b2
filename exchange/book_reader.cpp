// book_reader.cpp - any format's reader, block by block; see book_reader.h.
#include "exchange/book_reader.h"

#include "exchange/exchange_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

// 1 << 17 is 131072 bytes, so a file of 300000 bytes reaches its reader in three blocks or more.
constexpr size_t READ_BLOCK = 1 << 17;  // input bytes read at a time

struct FormatName {
  const char* name;
  int format;
};
constexpr FormatName FORMAT_NAMES[] = {
    {"zdi", FORMAT_ZDI}, {"brf", FORMAT_BRF}, {"pef", FORMAT_PEF}, {"txt", FORMAT_TXT}, {"bse", FORMAT_BSE},
};

}  // namespace

int format_of_name(const char* name) {
  std::string lower;
  // The cast to unsigned char matters: std::tolower is undefined for a negative char, which a byte
  // above 127 can be.
  for (const char* c = name; *c != 0; c++) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  for (const FormatName& f : FORMAT_NAMES) {
    if (lower == f.name) return f.format;
  }
  return FORMAT_NONE;
}

// Looks at the last path component only, so "a.brf/book" has no format, and a leading dot starts
// no extension, so ".brf" has none either. "book.old.BRF" gives FORMAT_BRF, while "book." leaves
// an empty name that matches nothing.
int format_of_path(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* file = slash != nullptr ? slash + 1 : path;
  const char* dot = std::strrchr(file, '.');
  return dot != nullptr && dot != file ? format_of_name(dot + 1) : FORMAT_NONE;
}

int book_reader_start(BookReader* r, const ReadOptions* options, Book* book, size_t expected_size,
                      ExchangeNotes* notes) {
  // Kept for feed and finish, which choose their reader by it; set before any start can fail, so a
  // refused PEF start can still be finished.
  r->format = options->format;
  switch (options->format) {
    case FORMAT_ZDI: zdi_reader_start(&r->zdi, options->tables, book, expected_size); return EXCHANGE_OK;
    case FORMAT_BRF: brf_reader_start(&r->brf, book, options->page_format, expected_size); return EXCHANGE_OK;
    case FORMAT_PEF: return pef_reader_start(&r->pef, book, expected_size, notes);
    case FORMAT_TXT:
      text_reader_start(&r->text, book, options->page_gap, options->page_format, expected_size);
      return EXCHANGE_OK;
    // FORMAT_NONE lands here too and is read as .bse, so callers settle the format beforehand.
    default: bse_reader_start(&r->bse, book, expected_size); return EXCHANGE_OK;
  }
}

int book_reader_feed(BookReader* r, const uint8_t* data, size_t size, ExchangeNotes* notes) {
  switch (r->format) {
    case FORMAT_ZDI: return zdi_reader_feed(&r->zdi, data, size, notes);
    case FORMAT_BRF: return brf_reader_feed(&r->brf, data, size, notes);
    case FORMAT_PEF: return pef_reader_feed(&r->pef, data, size, notes);
    case FORMAT_TXT: return text_reader_feed(&r->text, data, size, notes);
    default: return bse_reader_feed(&r->bse, data, size, notes);
  }
}

int book_reader_finish(BookReader* r, ExchangeNotes* notes) {
  switch (r->format) {
    case FORMAT_ZDI: return zdi_reader_finish(&r->zdi, notes);
    case FORMAT_BRF: return brf_reader_finish(&r->brf, notes);
    case FORMAT_PEF: return pef_reader_finish(&r->pef, notes);
    case FORMAT_TXT: return text_reader_finish(&r->text, notes);
    default: return bse_reader_finish(&r->bse, notes);
  }
}

namespace {

// Finishes the reader after rc; a reason given before it stands.
int finish_reading(BookReader* r, int rc, ExchangeNotes* notes) {
  // After a failure the reader is still finished, but its notes go to this throwaway record and
  // its result is dropped, so the caller keeps the first reason and code.
  ExchangeNotes finishing;
  int finished = book_reader_finish(r, rc == EXCHANGE_OK ? notes : &finishing);
  return rc == EXCHANGE_OK ? finished : rc;
}

}  // namespace

int read_book_bytes(const ReadOptions* options, const uint8_t* data, size_t size, size_t block, Book* book,
                    ExchangeNotes* notes) {
  // Static, so one reader serves successive calls; two calls must not overlap.
  static BookReader reader;
  // The step must not be 0 or the loop would stand still. Ten bytes in blocks of 4 are fed as 4, 4
  // and 2; empty input is started and finished without a feed.
  if (block == 0) block = size > 0 ? size : 1;
  int rc = book_reader_start(&reader, options, book, size, notes);
  for (size_t at = 0; rc == EXCHANGE_OK && at < size; at += block) {
    rc = book_reader_feed(&reader, data + at, std::min(block, size - at), notes);
  }
  return finish_reading(&reader, rc, notes);
}

int read_book_file(const char* path, const ReadOptions* options, Book* book, ExchangeNotes* notes) {
  static uint8_t block[READ_BLOCK];
  static BookReader reader;
  InputFile in;
  int rc = input_open(path, &in, notes);
  // Nothing has been started yet, so there is no reader to finish.
  if (rc != EXCHANGE_OK) return rc;
  rc = book_reader_start(&reader, options, book, in.size, notes);
  while (rc == EXCHANGE_OK) {
    size_t got = 0;
    rc = input_read(&in, block, sizeof block, &got, notes);
    // A successful read of no bytes is the end of the file; rc stays EXCHANGE_OK, so finishing can
    // still refuse the book.
    if (rc != EXCHANGE_OK || got == 0) break;
    rc = book_reader_feed(&reader, block, got, notes);
  }
  input_close(&in);
  rc = finish_reading(&reader, rc, notes);
  // Done after finishing, so a refusal from start, feed or finish gets the path alike.
  if (rc == EXCHANGE_REFUSED) notes->error = std::string(path) + ": " + notes->error;
  return rc;
}
