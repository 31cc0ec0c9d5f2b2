// The page transforms (see page_transforms.h).
#include "editor/files/page_transforms.h"

#include <cstring>

#include "common/document_file.h"
#include "editor/display/messages.h"
#include "editor/ground/current_line.h"

namespace {

constexpr int BYTE_CR = DOC_CR;
constexpr int BYTE_LF = DOC_LF;
constexpr int BYTE_FF = DOC_FF;
constexpr int BYTE_EOF_MARK = DOC_END_MARK;  // ends a body wherever it stands
constexpr int16_t TYPED_MAX = 32767;
constexpr int16_t TYPED_MIN = -32768;
constexpr int INDEX_WIDTH_MAX = 500;     // a numbered first line stays within a line buffer
constexpr int NUMBER_TEXT_CAP = 16;      // "#" and the digits of a page number

void put_bytes(FILE* out, const char* bytes, size_t n) { std::fwrite(bytes, 1, n, out); }

// Copies the page break's second byte after an FF, if there is one.
void copy_break_second(FILE* in, FILE* out) {
  int second = std::getc(in);
  if (second != EOF) std::putc(second, out);
}

}  // namespace

void page_counter_start(PageCounter* counter, int32_t lines_per_page) {
  counter->page = 0;
  counter->line = 0;
  counter->lines_per_page = lines_per_page;
  counter->page_bytes = 0;
}

int page_count_byte(PageCounter* counter, int byte) {
  if (byte == BYTE_LF) {
    counter->line += 1;
    if (counter->line != counter->lines_per_page) {
      counter->page_bytes += 1;
      return 0;
    }
  } else if (byte != BYTE_FF) {
    counter->page_bytes += 1;
    return 0;
  }
  counter->page += 1;
  counter->line = 0;
  counter->page_bytes = 0;
  return 1;
}

int32_t typed_number(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  int negative = 0;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  int32_t value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p++ - '0');
    if (value > TYPED_MAX + 1) value = TYPED_MAX + 1;  // held, never wrapped
  }
  if (negative) value = -value;
  if (value > TYPED_MAX) value = TYPED_MAX;
  if (value < TYPED_MIN) value = TYPED_MIN;
  return value;
}

int copy_pages(FILE* in, FILE* out, int32_t lines_per_page, int32_t first, int32_t last,
               int check_bytes, PageCopy* result) {
  PageCounter counter;
  page_counter_start(&counter, lines_per_page);
  result->bytes = 0;
  result->ends_with_break = 1;
  result->bad_byte = -1;
  int rc = PAGES_DONE;
  while (last < 0 || counter.page <= last) {
    int c = std::getc(in);
    if (c == EOF || c == BYTE_EOF_MARK) break;
    if (check_bytes && !body_byte_allowed(static_cast<unsigned char>(c))) {
      result->bad_byte = c;
      rc = PAGES_BAD_BYTE;
      break;
    }
    int copying = counter.page >= first;
    page_count_byte(&counter, c);
    if (c == BYTE_FF) {
      int second = std::getc(in);  // the break's second byte, written as a space
      if (copying) {
        std::putc(BYTE_FF, out);
        std::putc(' ', out);
        result->bytes += 2;
        result->ends_with_break = 1;
      }
      if (second == EOF || second == BYTE_EOF_MARK) break;
    } else if (copying) {
      std::putc(c, out);
      result->bytes += 1;
      result->ends_with_break = (c == BYTE_LF);
    }
  }
  int32_t pages = counter.page - first;
  if (counter.page >= first && counter.page_bytes > 0) pages += 1;
  if (pages < 1) pages = 1;
  if (pages > PAGE_COUNT_MAX) pages = PAGE_COUNT_MAX;
  result->pages = pages;
  if (std::ferror(in) || std::fflush(out) != 0 || std::ferror(out)) rc = PAGES_IO_FAILED;
  return rc;
}

int find_page_start(FILE* in, int32_t lines_per_page, int32_t page) {
  // The walk reads large blocks and jumps from break to break by memchr.
  PageWalk walk;
  if (walk_to_page(in, std::ftell(in), page, lines_per_page, &walk) != DOC_OK) return 1;
  return walk.ended;
}

int parse_page_format(const char* line, int16_t* cells, int16_t* lines) {
  if (std::strlen(line) != 4) return 0;
  for (int i = 0; i < 4; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
  }
  *cells = static_cast<int16_t>((line[0] - '0') * 10 + (line[1] - '0'));
  *lines = static_cast<int16_t>((line[2] - '0') * 10 + (line[3] - '0'));
  return 1;
}

int32_t goto_target(const char* line, int32_t current_page) {
  int32_t n = typed_number(line);
  int32_t target = (n < 0 || line[0] == '+') ? current_page + n : n;
  target -= 1;
  return target < 0 ? 0 : target;
}

int32_t find_over_long_lines(FILE* in, int cells_per_line, int32_t lines_per_page,
                             void (*report)(int32_t page, void* context), void* context) {
  int32_t limit = cells_per_line < 0 ? 0 : 2 * cells_per_line;  // first byte past the width
  PageCounter counter;
  page_counter_start(&counter, lines_per_page);
  int32_t found = 0;
  int c = std::getc(in);
  while (c != EOF) {
    // One line: its cells up to the first control byte, then its break.
    int32_t page = counter.page;
    int32_t bytes = 0;
    int beyond = 0;
    for (; c != EOF && c >= 0x20; c = std::getc(in)) {
      if (bytes >= limit && c > 0x20) beyond = 1;
      ++bytes;
    }
    for (; c != EOF; c = std::getc(in)) {
      if (c == BYTE_LF || c == BYTE_FF) break;
    }
    if (bytes / 2 > cells_per_line && beyond) {
      ++found;
      report(page, context);
    }
    if (c == EOF) break;
    page_count_byte(&counter, c);
    if (c == BYTE_FF) std::getc(in);
    c = std::getc(in);
  }
  return found;
}

int32_t remove_line_end_blanks(FILE* in, FILE* out) {
  static const char SPACES[64] = {
      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  int32_t removed = 0;
  int32_t spaces = 0;  // spaces read and not yet written
  auto flush_spaces = [&]() {
    while (spaces > 0) {
      int32_t n = spaces < 64 ? spaces : 64;
      put_bytes(out, SPACES, static_cast<size_t>(n));
      spaces -= n;
    }
  };
  for (int c = std::getc(in); c != EOF; c = std::getc(in)) {
    if (c == ' ') {
      ++spaces;
      continue;
    }
    if (c == BYTE_CR || c == BYTE_LF) {
      // Each pair of spaces right before the break is one blank cell.
      removed += spaces / 2;
      spaces %= 2;
    }
    flush_spaces();
    std::putc(c, out);
    if (c == BYTE_FF) copy_break_second(in, out);
  }
  flush_spaces();
  return removed;
}

int32_t number_page_lines(FILE* in, FILE* out, int32_t lines_per_page, int index_width,
                          int32_t first, int digits, int32_t* pages) {
  if (index_width < 1) index_width = 1;
  if (index_width > INDEX_WIDTH_MAX) index_width = INDEX_WIDTH_MAX;
  const int keep = 2 * (index_width - 1);  // bytes of the first line kept
  char text[LINE_BUFFER_CAP];
  int32_t n = first;
  *pages = 0;
  for (int c = std::getc(in); c != EOF; c = std::getc(in)) {
    // The page's first line: its cells cut or filled to index_width - 1.
    int length = 0;
    for (; c != EOF && c >= 0x20; c = std::getc(in)) {
      if (length < keep) text[length++] = static_cast<char>(c);
    }
    if (length % 2 != 0) text[length++] = ' ';
    while (length < keep) {
      text[length++] = ' ';
      text[length++] = ' ';
    }
    if (n > 0) {
      char number[NUMBER_TEXT_CAP];
      std::snprintf(number, sizeof number, "#%d", static_cast<int>(n));
      ++n;
      if (!digits) braille_number(number);
      for (const char* p = number; *p != '\0'; ++p) {
        text[length++] = *p;
        text[length++] = ' ';
      }
    }
    put_bytes(out, text, static_cast<size_t>(length));
    *pages += 1;

    // The line's break as it was (with anything after a stray control byte).
    PageCounter counter;
    page_counter_start(&counter, lines_per_page);
    int page_ended = 0;
    int last_written = EOF;
    for (; c != EOF; c = std::getc(in)) {
      std::putc(c, out);
      last_written = c;
      if (c == BYTE_LF) {
        page_ended = page_count_byte(&counter, c);
        break;
      }
      if (c == BYTE_FF) {
        copy_break_second(in, out);
        page_ended = 1;
        break;
      }
    }
    if (c == EOF) {
      // The document's last line had no line break: a numbered line always
      // ends with CR LF.
      if (last_written != BYTE_CR) std::putc(BYTE_CR, out);
      std::putc(BYTE_LF, out);
      break;
    }

    // The rest of the page, unchanged.
    while (!page_ended) {
      c = std::getc(in);
      if (c == EOF) return n - 1;
      std::putc(c, out);
      page_ended = page_count_byte(&counter, c);
      if (c == BYTE_FF) copy_break_second(in, out);
    }
  }
  return n - 1;
}
