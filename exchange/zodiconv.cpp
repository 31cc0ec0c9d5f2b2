// zodiconv.cpp - the program: options, the input's reader fed in blocks,
// the output's writer; see zodiconv.h.
#include "exchange/zodiconv.h"

#include "exchange/book_reader.h"
#include "exchange/braille_book.h"
#include "exchange/brf_format.h"
#include "exchange/bse_format.h"
#include "exchange/exchange_files.h"
#include "exchange/exchange_notes.h"
#include "exchange/pef_format.h"
#include "exchange/text_format.h"
#include "exchange/zdi_format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns one command line into one conversion: the options are parsed, the input is read whole into
// a Book, and the book is written in the output's format. Each step runs only if the one before it
// succeeded, and an EXCHANGE_ result other than EXCHANGE_OK ends the run with status 1 and the
// text left in the shared ExchangeNotes. Warnings gather in the same notes and are printed only
// after the output has been committed.
constexpr int STATUS_DONE = 0;
constexpr int STATUS_FAILED = 1;

// The paths and the title point into argv and are not copied, so the record must not outlive it.
struct ConvertOptions {
  const char* input;
  const char* output;
  int from;
  int to;
  PageFormat page_format;  // for inputs without one
  bool drop_8;
  bool page_gap;
  const char* title;  // nullptr: the input's file name
  bool duplex;
  long volume_pages;
};

void usage() {
  std::fprintf(stderr,
               "usage: zodiconv [options] INPUT OUTPUT\n"
               "  formats by extension: .zdi .brf .pef .txt (Unicode braille) .bse\n"
               "  --from FORMAT, --to FORMAT  the format of the input or the output\n"
               "  --cells N, --lines N        the page format of a BRF or text input (0-99)\n"
               "  --drop-8                    write eight-dot cells to BRF or .bse as six-dot cells\n"
               "  --page-gap                  text: an empty line between pages instead of a form feed\n"
               "  --title TEXT                PEF: the title (default: the input's file name)\n"
               "  --volume-pages N            PEF: a volume every N pages (default: one volume)\n"
               "  --duplex                    PEF: for embossing on both sides of the paper\n");
}

// Returns the failing status so that a caller can print and return in one statement.
int fail(const char* text) {
  std::fprintf(stderr, "zodiconv: %s\n", text);
  return STATUS_FAILED;
}

// A whole decimal number within [low, high], or -1.
long number_in(const char* text, long low, long high) {
  // The end pointer catches both text without digits and trailing characters: "12x" stops at the x
  // and gives -1. A number too large for long is clamped by strtol and then fails the range check,
  // provided high is below LONG_MAX. As -1 means failure, low must not be negative.
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || v < low || v > high) return -1;
  return v;
}

// Reads the options; false after a message (or the usage).
bool parse_options(int argc, char** argv, ConvertOptions* o) {
  *o = ConvertOptions{nullptr, nullptr, FORMAT_NONE, FORMAT_NONE, PAGE_FORMAT_FROM_BOOK, false, false, nullptr, false, 0};
  int names = 0;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    // An option that takes a value must not be the last argument. A final --title therefore
    // matches no branch of its own and ends in the usage, while the other valued options print
    // their own message.
    bool valued = i + 1 < argc;
    if (std::strcmp(a, "--from") == 0 || std::strcmp(a, "--to") == 0) {
      int f = valued ? format_of_name(argv[++i]) : FORMAT_NONE;
      // fail returns STATUS_FAILED, so the comparison is false, which is this function's sign to
      // stop.
      if (f == FORMAT_NONE) return fail("--from and --to take one of zdi, brf, pef, txt, bse") == STATUS_DONE;
      (a[2] == 'f' ? o->from : o->to) = f;
    } else if (std::strcmp(a, "--cells") == 0 || std::strcmp(a, "--lines") == 0) {
      // The two options set separate fields: with --cells 32 alone, lines_per_page keeps its value
      // from PAGE_FORMAT_FROM_BOOK.
      long v = valued ? number_in(argv[++i], 0, BOOK_SIZE_MAX) : -1;
      if (v < 0) return fail("--cells and --lines take a number from 0 to 99") == STATUS_DONE;
      (a[2] == 'c' ? o->page_format.cells_per_line : o->page_format.lines_per_page) = static_cast<int>(v);
    } else if (std::strcmp(a, "--drop-8") == 0) {
      o->drop_8 = true;
    } else if (std::strcmp(a, "--page-gap") == 0) {
      o->page_gap = true;
    } else if (std::strcmp(a, "--duplex") == 0) {
      o->duplex = true;
    } else if (std::strcmp(a, "--title") == 0 && valued) {
      o->title = argv[++i];
    } else if (std::strcmp(a, "--volume-pages") == 0) {
      // The default of 0 means one volume and cannot be typed, since the lowest number accepted is
      // 1.
      o->volume_pages = valued ? number_in(argv[++i], 1, 1L << 30) : -1;
      if (o->volume_pages < 0) return fail("--volume-pages takes a number of pages above 0") == STATUS_DONE;
    } else if (a[0] == '-' && a[1] == '-') {
      // Only two dashes mark an option; an argument such as "-x" is taken as a file name.
      usage();
      return false;
    } else if (names < 2) {
      (names++ == 0 ? o->input : o->output) = a;
    } else {
      usage();
      return false;
    }
  }
  if (names < 2) {
    usage();
    return false;
  }
  // The extension is looked at only when no option named the format, so --from and --to win over
  // it.
  if (o->from == FORMAT_NONE) o->from = format_of_path(o->input);
  if (o->to == FORMAT_NONE) o->to = format_of_path(o->output);
  if (o->from == FORMAT_NONE || o->to == FORMAT_NONE) {
    std::fprintf(stderr, "zodiconv: %s: the extension names no format (.zdi .brf .pef .txt .bse); use --%s\n",
                 o->from == FORMAT_NONE ? o->input : o->output, o->from == FORMAT_NONE ? "from" : "to");
    return false;
  }
  return true;
}

// The document tables, built from the kit's zodi.dic when a document is
// read or written.
const ZdiTables* document_tables(ExchangeNotes* notes) {
  // Static, so the returned pointer stays valid after the call. Converting .zdi to .zdi builds the
  // tables twice in this same storage, the second time after reading is over.
  static ZdiTables tables;
  CellTable table;
  if (read_kit_cell_table(&table, notes) != EXCHANGE_OK) return nullptr;
  zdi_build_tables(&table, &tables);
  return &tables;
}

// Reads the input into book.
int read_book(const ConvertOptions* o, Book* book, ExchangeNotes* notes) {
  ReadOptions read{o->from, o->page_format, o->page_gap, nullptr};
  if (o->from == FORMAT_ZDI) {
    read.tables = document_tables(notes);
    if (read.tables == nullptr) return EXCHANGE_IO_ERROR;
  }
  return read_book_file(o->input, &read, book, notes);
}

// The input's file name without its folder and extension.
std::string title_of(const char* path) {
  const char* slash = std::strrchr(path, '/');
  std::string name = slash != nullptr ? slash + 1 : path;
  size_t dot = name.rfind('.');
  // Only the last extension goes, and a leading dot is kept: "books/a.b.brf" gives "a.b", while
  // ".brf" stays ".brf".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// BRF and .bse hold six dots: dots 7 and 8 are refused, or dropped with
// --drop-8.
int keep_to_six_dots(const ConvertOptions* o, Book* book, ExchangeNotes* notes) {
  size_t first = 0;
  if (!book_has_eight_dots(book, &first)) return EXCHANGE_OK;
  if (!o->drop_8) {
    // The place is counted from 0, hence the + 1 for page and line in the message.
    BookWalk at = book_place_of(book, first);
    return exchange_refuse(notes, "page %ld, line %ld holds an eight-dot cell, which %s cannot hold "
                                  "(--drop-8 writes such cells with their six dots)",
                           at.page + 1, at.line + 1, o->to == FORMAT_BRF ? "BRF" : "a .bse file");
  }
  // This changes the book itself, so it has to come before write_bytes, which takes the book as
  // const.
  long dropped = book_drop_eight_dots(book);
  exchange_warn(notes, "%ld eight-dot cell%s written with six dots", dropped, dropped == 1 ? "" : "s");
  return EXCHANGE_OK;
}

// The output's bytes for the book, into out.
int write_bytes(const ConvertOptions* o, const Book* book, ByteSink* out, ExchangeNotes* notes) {
  switch (o->to) {
    case FORMAT_ZDI: {
      const ZdiTables* tables = document_tables(notes);
      if (tables == nullptr) return EXCHANGE_IO_ERROR;
      return write_zdi(book, tables, out, notes);
    }
    case FORMAT_BRF: write_brf(book, out); return EXCHANGE_OK;
    case FORMAT_PEF: {
      PefOptions pef{o->title != nullptr ? o->title : title_of(o->input), "", pef_date_today(), o->duplex,
                     o->volume_pages};
      return write_pef(book, &pef, out, notes);
    }
    case FORMAT_TXT: write_braille_text(book, o->page_gap, out, notes); return EXCHANGE_OK;
    // FORMAT_BSE arrives here; FORMAT_NONE cannot, as parse_options has turned it away.
    default: return write_bse(book, out, notes);
  }
}

// Writes the output, a block at a time, beside its name and then in place.
int write_book(const ConvertOptions* o, Book* book, ExchangeNotes* notes) {
  // The six-dot check comes before output_begin, so a book refused for its eight-dot cells never
  // starts an output.
  int rc = o->to == FORMAT_BRF || o->to == FORMAT_BSE ? keep_to_six_dots(o, book, notes) : EXCHANGE_OK;
  static ByteSink sink;
  OutputFile out;
  if (rc == EXCHANGE_OK) rc = output_begin(o->output, &out, notes);
  if (rc != EXCHANGE_OK) return rc;
  sink_start(&sink, output_drain, &out);
  rc = write_bytes(o, book, &sink, notes);
  if (rc != EXCHANGE_OK) {
    // A writer can refuse after some bytes have already gone out, so the begun output is given up
    // instead of committed.
    output_abandon(&out);
    return rc;
  }
  // The sink must be finished before the commit, or bytes it still holds would miss the output.
  sink_finish(&sink);  // a write that failed is the output's, said by its commit
  return output_commit(&out, notes);
}

}  // namespace

int zodiconv_main(int argc, char** argv) {
  ConvertOptions o;
  if (!parse_options(argc, argv, &o)) return STATUS_FAILED;
  // Compared before anything is opened, because the finished output would otherwise replace the
  // input.
  if (same_file(o.input, o.output)) return fail("the output is the input itself");
  ExchangeNotes notes;
  static Book book;
  int rc = read_book(&o, &book, &notes);
  if (rc == EXCHANGE_OK) {
    // Only a refusal gets the output's name put in front; other errors keep their text as it
    // stands.
    rc = write_book(&o, &book, &notes);
    // What the output's format cannot hold is said with the output's name.
    if (rc == EXCHANGE_REFUSED) notes.error = std::string(o.output) + ": " + notes.error;
  }
  if (rc != EXCHANGE_OK) return fail(notes.error.c_str());
  for (const std::string& w : notes.warnings) std::fprintf(stderr, "zodiconv: warning: %s\n", w.c_str());
  return STATUS_DONE;
}
