// pef_format.cpp - PEF in (libxml2's SAX2 parser) and out; see pef_format.h.
#include "exchange/pef_format.h"

#include "exchange/cell_glyphs.h"
#include "exchange/xml_library.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// --- Writing ----------------------------------------------------------------

constexpr char PEF_OPENING[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<pef version=\"2008-1\" xmlns=\"http://www.daisy.org/ns/2008/pef\">\n"
    "  <head>\n"
    "    <meta xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
constexpr char PEF_FORMAT[] = "application/x-pef+xml";
constexpr char ROW_OPEN[] = "          <row>";
constexpr char ROW_CLOSE[] = "</row>\n";
constexpr char EMPTY_ROW[] = "          <row/>\n";

// The rows of one page: lines [first, first + rows).
struct PefPage {
  size_t first;
  size_t rows;
};

// The pages of the book, with the last line placed as pef_format.h says.
std::vector<PefPage> pages_of(const Book* book) {
  std::vector<PefPage> pages;
  BookWalk walk{0, 0};
  size_t start = 0;
  int last_end = BOOK_PAGE_GOES_ON;  // how the page before the current one ended
  for (size_t i = 0; i < book->lines.size(); i++) {
    const BookLine& l = book->lines[i];
    if (l.end == BOOK_END_NONE) {
      bool alone = i == start;
      if (l.count > 0 || !alone || pages.empty() || last_end == BOOK_PAGE_BROKEN) pages.push_back({start, i + 1 - start});
      break;
    }
    int ended = book_step(book, l, &walk);
    if (ended != BOOK_PAGE_GOES_ON) {
      pages.push_back({start, i + 1 - start});
      start = i + 1;
      last_end = ended;
    }
  }
  return pages;
}

// True when text is UTF-8 (shortest forms, no surrogates) of characters
// XML 1.0 text may hold; control characters pass, put_escaped blanks them.
bool xml_text(const std::string& text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  for (size_t i = 0; i < n;) {
    unsigned c = s[i];
    size_t length = c < 0x80 ? 1 : c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    if (length == 0 || i + length > n) return false;
    unsigned cp = length == 1 ? c : c & (0x7fu >> length);
    for (size_t k = 1; k < length; k++) {
      if ((s[i + k] & 0xc0) != 0x80) return false;
      cp = cp << 6 | (s[i + k] & 0x3fu);
    }
    constexpr unsigned SHORTEST[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < SHORTEST[length] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff) || cp == 0xfffe || cp == 0xffff) {
      return false;
    }
    i += length;
  }
  return true;
}

void put_text(ByteSink* out, const char* text) { sink_put(out, text, std::strlen(text)); }

void put_escaped(ByteSink* out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&': put_text(out, "&amp;"); break;
      case '<': put_text(out, "&lt;"); break;
      case '>': put_text(out, "&gt;"); break;
      case '"': put_text(out, "&quot;"); break;
      default: {
        // Control characters have no place in XML 1.0 text.
        char kept = static_cast<unsigned char>(c) < 0x20 && c != '\t' ? ' ' : c;
        sink_put(out, &kept, 1);
      }
    }
  }
}

void put_meta(ByteSink* out, const char* name, const std::string& value) {
  put_text(out, "      <dc:");
  put_text(out, name);
  put_text(out, ">");
  put_escaped(out, value);
  put_text(out, "</dc:");
  put_text(out, name);
  put_text(out, ">\n");
}

// A name for the book that stays the same for the same cells: FNV-1a over
// the cells and line ends.
std::string identifier_of(const Book* book) {
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](uint8_t b) { h = (h ^ b) * 0x100000001b3ull; };
  for (const BookLine& l : book->lines) {
    for (uint32_t k = 0; k < l.count; k++) mix(book->cells[l.first + k]);
    mix(static_cast<uint8_t>(0x100 - 1 - l.end));
  }
  char text[40];
  std::snprintf(text, sizeof text, "urn:zodi:%016llx", static_cast<unsigned long long>(h));
  return text;
}

void put_volume_start(ByteSink* out, int cols, int rows, bool duplex) {
  char text[160];
  std::snprintf(text, sizeof text,
                "    <volume cols=\"%d\" rows=\"%d\" rowgap=\"0\" duplex=\"%s\">\n      <section>\n", cols, rows,
                duplex ? "true" : "false");
  put_text(out, text);
}

constexpr char VOLUME_END[] = "      </section>\n    </volume>\n";

void put_row(ByteSink* out, const Book* book, const BookLine& l) {
  if (l.count == 0) {
    sink_put(out, EMPTY_ROW, sizeof EMPTY_ROW - 1);
    return;
  }
  sink_put(out, ROW_OPEN, sizeof ROW_OPEN - 1);
  put_glyphs(out, book->cells.data() + l.first, l.count, unicode_braille_glyphs());
  sink_put(out, ROW_CLOSE, sizeof ROW_CLOSE - 1);
}

// --- Reading ----------------------------------------------------------------

// Where the parse is in the elements the reader knows: each level is the
// child the one before holds (pef, body, volume, section, page, row).
constexpr int AT_NOTHING = 0;  // before the root
constexpr int AT_PEF = 1;
constexpr int AT_VOLUME = 3;
constexpr int AT_SECTION = 4;
constexpr int AT_PAGE = 5;
constexpr int AT_ROW = 6;



}  // namespace

// The state of one parse, between the blocks of the file.
struct PefParse {
  const XmlLibrary* xml;
  xmlParserCtxtPtr context;
  BookBuilder builder;
  ExchangeNotes* notes;
  int at;
  int skipping;           // depth inside an element being skipped
  bool failed;            // notes->error is set
  long pages;             // pages started
  long page_rows;         // rows of the current (or last) page
  int most_cols;
  int most_rows;
  bool rows_too_many;     // a rows value a header cannot hold
  bool saw_root;
  std::string xml_error;  // the first error libxml2 reported
};

namespace {

bool is_pef(const xmlChar* uri) { return uri != nullptr && std::strcmp(reinterpret_cast<const char*>(uri), PEF_NAMESPACE) == 0; }

bool named(const xmlChar* localname, const char* name) { return std::strcmp(reinterpret_cast<const char*>(localname), name) == 0; }

// Ends the parse with the reason what, at the parser's line.
void stop(PefParse* p, const char* what) {
  if (p->failed) return;
  exchange_refuse(p->notes, "line %d: %s", p->xml->line_number(p->context), what);
  p->failed = true;
  p->xml->stop_parser(p->context);
}

// The cols and rows of a volume or a section (attributes come as five
// pointers each: name, prefix, URI, value start, value end).
void take_format(PefParse* p, int count, const xmlChar** attributes) {
  for (int i = 0; i < count; i++) {
    const xmlChar** a = attributes + 5 * i;
    if (a[2] != nullptr) continue;
    std::string value(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]));
    long v = std::strtol(value.c_str(), nullptr, 10);
    if (named(a[0], "cols")) p->most_cols = std::max<long>(p->most_cols, std::min<long>(v, BOOK_SIZE_MAX));
    if (named(a[0], "rows")) {
      if (v > BOOK_SIZE_MAX) p->rows_too_many = true;
      p->most_rows = std::max<long>(p->most_rows, std::min<long>(v, BOOK_SIZE_MAX));
    }
  }
}

void on_start(void* ctx, const xmlChar* localname, const xmlChar*, const xmlChar* uri, int, const xmlChar**,
              int attribute_count, int, const xmlChar** attributes) {
  auto* p = static_cast<PefParse*>(ctx);
  if (p->skipping > 0) {
    p->skipping++;
    return;
  }
  bool pef = is_pef(uri);
  if (p->at == AT_NOTHING) {
    if (!pef || !named(localname, "pef")) {
      stop(p, "not a PEF document: the root element is not pef in the PEF namespace");
      return;
    }
    p->at = AT_PEF;
    p->saw_root = true;
    return;
  }
  static constexpr const char* CHILD_OF[] = {"", "body", "volume", "section", "page", "row"};
  if (!pef || p->at >= AT_ROW || !named(localname, CHILD_OF[p->at])) {
    p->skipping = 1;
    return;
  }
  p->at++;
  if (p->at == AT_VOLUME || p->at == AT_SECTION) take_format(p, attribute_count, attributes);
  if (p->at == AT_PAGE) {
    if (p->pages++ > 0) builder_page_end(&p->builder);
    p->page_rows = 0;
  }
}

void on_end(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* p = static_cast<PefParse*>(ctx);
  if (p->skipping > 0) {
    p->skipping--;
    return;
  }
  if (p->at == AT_ROW) {
    builder_line_break(&p->builder);
    p->page_rows++;
  }
  if (p->at > AT_NOTHING) p->at--;
}

void on_characters(void* ctx, const xmlChar* text, int length) {
  auto* p = static_cast<PefParse*>(ctx);
  if (p->skipping > 0 || p->at != AT_ROW || p->failed) return;
  BookBuilder* b = &p->builder;
  uint8_t* out = builder_room(b, static_cast<size_t>(length));  // a byte is at most a cell
  for (int i = 0; i < length;) {
    if (i + 2 < length && text[i] == 0xe2 && (text[i + 1] & 0xfc) == 0xa0) {
      *out++ = static_cast<uint8_t>((text[i + 1] & 3) << 6 | (text[i + 2] & 0x3f));
      i += 3;
      continue;
    }
    builder_took(b, out);
    int n = length - i;
    int cp = p->xml->utf8_char(text + i, &n);
    char what[80];
    std::snprintf(what, sizeof what, "page %ld, row %ld: U+%04X is not a braille cell", p->pages, p->page_rows + 1,
                  static_cast<unsigned>(cp < 0 ? 0xfffd : cp));
    stop(p, what);
    return;
  }
  builder_took(b, out);
}

void on_error(void* ctx, xmlErrorPtr error) {
  auto* p = static_cast<PefParse*>(ctx);
  if (!p->xml_error.empty() || error == nullptr || error->level < XML_ERR_ERROR) return;
  char text[300];
  std::snprintf(text, sizeof text, "line %d: %s", error->line, error->message != nullptr ? error->message : "bad XML");
  p->xml_error = text;
  size_t n = p->xml_error.size();
  while (n > 0 && (p->xml_error[n - 1] == '\n' || p->xml_error[n - 1] == ' ')) n--;
  p->xml_error.resize(n);
  // The reason is printed on one line.
  for (char& c : p->xml_error) {
    if (c == '\n') c = ' ';
  }
}

// The last page: its last row is the book's last line (see pef_format.h).
void finish_book(PefParse* p) {
  Book* book = p->builder.book;
  bool full = p->page_rows == book->lines_per_page;
  if (p->page_rows > 0 && !full) {
    // The last row is the last line (an empty one: the book ends after the
    // row before it).
    p->builder.line_first = book->lines.back().first;
    book->lines.pop_back();
  }
  builder_finish(&p->builder);
}

}  // namespace

namespace {

const xmlSAXHandler* pef_sax() {
  static xmlSAXHandler sax;
  static bool built = false;
  if (built) return &sax;
  std::memset(&sax, 0, sizeof sax);
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = on_start;
  sax.endElementNs = on_end;
  sax.characters = on_characters;
  sax.serror = on_error;
  built = true;
  return &sax;
}

}  // namespace

int pef_reader_start(PefReader* r, Book* book, size_t expected_size, ExchangeNotes* notes) {
  book_reset(book);
  book_expect(book, expected_size / 3);
  r->parse = nullptr;
  const XmlLibrary* xml = xml_library(notes);
  if (xml == nullptr) return EXCHANGE_REFUSED;
  auto* p = new PefParse{};
  p->xml = xml;
  p->notes = notes;
  builder_start(&p->builder, book);
  // Every callback, the error handler too, is handed p.
  p->context = xml->create_push_parser(const_cast<xmlSAXHandler*>(pef_sax()), p, nullptr, 0, nullptr);
  if (p->context == nullptr) {
    delete p;
    return exchange_refuse(notes, "cannot start the XML parser");
  }
  // PEF is UTF-8: an encoding a document declares is not followed.
  xml->use_options(p->context, XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);
  r->parse = p;
  return EXCHANGE_OK;
}

int pef_reader_feed(PefReader* r, const uint8_t* data, size_t size, ExchangeNotes*) {
  PefParse* p = r->parse;
  // libxml2 takes the length as an int: a larger block goes in pieces.
  constexpr size_t PIECE = 1 << 30;
  for (size_t at = 0; at < size && !p->failed; at += PIECE) {
    size_t n = std::min(PIECE, size - at);
    p->xml->parse_chunk(p->context, reinterpret_cast<const char*>(data) + at, static_cast<int>(n), 0);
  }
  return p->failed ? EXCHANGE_REFUSED : EXCHANGE_OK;
}

int pef_reader_finish(PefReader* r, ExchangeNotes* notes) {
  PefParse* p = r->parse;
  if (p == nullptr) return EXCHANGE_REFUSED;
  r->parse = nullptr;
  if (!p->failed) p->xml->parse_chunk(p->context, nullptr, 0, 1);
  bool well_formed = p->context->wellFormed != 0;
  p->xml->free_parser(p->context);
  std::unique_ptr<PefParse> owned(p);
  if (p->failed) return EXCHANGE_REFUSED;
  if (!well_formed || !p->xml_error.empty()) {
    return exchange_refuse(notes, "not well-formed XML: %s", p->xml_error.empty() ? "the document is cut short" : p->xml_error.c_str());
  }
  if (!p->saw_root) return exchange_refuse(notes, "not a PEF document: it has no root element");
  if (p->pages == 0) return exchange_refuse(notes, "not a PEF document: it has no pages");
  Book* book = p->builder.book;
  book->lines_per_page = p->rows_too_many ? 0 : p->most_rows;
  finish_book(p);
  book->cells_per_line = p->most_cols > 0 ? p->most_cols : book_cells_for(book, -1);
  book_settle_pages(book);
  return EXCHANGE_OK;
}

int write_pef(const Book* book, const PefOptions* options, ByteSink* out, ExchangeNotes* notes) {
  if (!xml_text(options->title)) {
    return exchange_refuse(notes, "the title is not UTF-8 text that XML can hold (give one with --title)");
  }
  std::vector<PefPage> pages = pages_of(book);
  size_t most_rows = 1;
  for (const PefPage& page : pages) most_rows = std::max(most_rows, page.rows);
  int cols = std::max({1, book->cells_per_line, book_longest_line(book)});
  int rows = std::max(book->lines_per_page, static_cast<int>(std::min<size_t>(most_rows, 1 << 30)));
  put_text(out, PEF_OPENING);
  put_meta(out, "title", options->title);
  put_meta(out, "identifier", options->identifier.empty() ? identifier_of(book) : options->identifier);
  put_meta(out, "format", PEF_FORMAT);
  put_meta(out, "date", options->date);
  put_text(out, "    </meta>\n  </head>\n  <body>\n");
  long per_volume = options->volume_pages > 0 ? options->volume_pages : static_cast<long>(pages.size()) + 1;
  for (size_t n = 0; n < pages.size(); n++) {
    if (n % static_cast<size_t>(per_volume) == 0) {
      if (n > 0) put_text(out, VOLUME_END);
      put_volume_start(out, cols, rows, options->duplex);
    }
    const PefPage& page = pages[n];
    put_text(out, "        <page>\n");
    for (size_t i = page.first; i < page.first + page.rows; i++) put_row(out, book, book->lines[i]);
    put_text(out, "        </page>\n");
  }
  put_text(out, VOLUME_END);
  put_text(out, "  </body>\n</pef>\n");
  return EXCHANGE_OK;
}

std::string pef_date_today() {
  using namespace std::chrono;
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  sys_seconds when = time_point_cast<seconds>(system_clock::now());
  if (epoch != nullptr && *epoch != 0) when = sys_seconds(seconds(std::strtoll(epoch, nullptr, 10)));
  year_month_day day{floor<days>(when)};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()));
  return text;
}
