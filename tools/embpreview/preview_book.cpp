// preview_book.cpp - a book's sheets; see preview_book.h.
#include "tools/embpreview/preview_book.h"

#include "embosser/emboss_run.h"
#include "exchange/book_reader.h"

#include <cstdio>
#include <cstring>

namespace {

void feed_text(PreviewStream* s, const char* text) {
  preview_feed(s, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

// The opening and closing codes come through here one byte at a time; preview_feed keeps a
// half-read code in the stream between calls, so splitting them does no harm.
void feed_byte(void* context, uint8_t byte) { preview_feed(static_cast<PreviewStream*>(context), &byte, 1); }
void no_pause(void*) {}
void no_page(void*, int, int) {}

}  // namespace

bool preview_is_book(const char* input) {
  int format = format_of_path(input);
  return format == FORMAT_BRF || format == FORMAT_PEF;
}

void preview_book(const Book* book, PreviewStream* stream) {
  EmbossRun run;
  emboss_run_reset(&run);
  run.kind = EMB_KIND_BRF;
  run.lines_per_page = book->lines_per_page;
  EmbossSink sink{stream, feed_byte, no_pause, no_page};
  emboss_opening(&run, &sink);
  BookWalk walk{0, 0};
  bool page_used = false;  // the page being laid out has a line
  for (const BookLine& l : book->lines) {
    // Cells go straight to preview_cell, not through Braille ASCII, which has only six-dot
    // patterns and would lose dots 7 and 8.
    for (uint32_t k = 0; k < l.count; k++) preview_cell(stream, book->cells[l.first + k]);
    // A line without an end gets no CR LF and stops the walk. The form feed is sent only if the
    // page has something on it, so an empty last line right after a page break adds no blank
    // sheet.
    if (l.end == BOOK_END_NONE) {
      if (l.count > 0 || page_used) feed_text(stream, "\f");
      break;
    }
    feed_text(stream, "\r\n");
    page_used = true;
    if (book_step(book, l, &walk) != BOOK_PAGE_GOES_ON) {
      feed_text(stream, "\f");
      page_used = false;
    }
  }
  emboss_closing(&run, &sink);
}

int preview_book_file(const char* path, PreviewStream* stream, char* error, int cap) {
  // The one static Book is shared by all calls, so two calls must not overlap.
  static Book book;
  ReadOptions options{format_of_path(path), PAGE_FORMAT_FROM_BOOK, false, nullptr};
  ExchangeNotes notes;
  if (read_book_file(path, &options, &book, &notes) != EXCHANGE_OK) {
    std::snprintf(error, static_cast<size_t>(cap), "%s", notes.error.c_str());
    return -1;
  }
  preview_book(&book, stream);
  return 0;
}
