// emboss_document.cpp - the readers of zodiemb's outside bytes.
#include "embosser/emboss_document.h"

#include "embosser/emboss_codes.h"
#include "exchange/page_size.h"

#include <climits>
#include <cstring>

namespace {

constexpr uint8_t BYTE_LF = 0x0a;
constexpr uint8_t BYTE_CR = 0x0d;
constexpr uint8_t BYTE_FF = 0x0c;
constexpr uint8_t BYTE_END_MARK = 0x1a;

bool memory_refill(EmbossSource* source) {
  const auto* memory = static_cast<const EmbossMemory*>(source->context);
  long from = source->end - memory->data;
  long to = memory->chunk > 0 && memory->size - from > memory->chunk ? from + memory->chunk : memory->size;
  source->next = memory->data + from;
  source->end = memory->data + to;
  return to > from;
}

long memory_tell(const EmbossSource* source) {
  return source->next - static_cast<const EmbossMemory*>(source->context)->data;
}

int memory_seek(EmbossSource* source, long offset) {
  const auto* memory = static_cast<const EmbossMemory*>(source->context);
  if (offset < 0 || offset > memory->size) return -1;
  source->next = memory->data + offset;
  if (memory->chunk > 0) source->end = source->next;  // the next refill hands over from here
  return 0;
}

// Puts the byte just read back: it is still in hand.
void unread_byte(EmbossSource* source) { source->next--; }

// Reads like fgets with a limit: at most limit bytes, through the first LF.
int read_upto(EmbossSource* source, char* out, int limit) {
  int n = 0;
  while (n < limit) {
    int c = emboss_next_byte(source);
    if (c < 0) break;
    out[n++] = static_cast<char>(c);
    if (c == BYTE_LF) break;
  }
  return n;
}

// Length of text[0..n) up to its first CR or LF, or -1 if it holds neither.
int line_end_at(const char* text, int n) {
  for (int i = 0; i < n; i++) {
    if (text[i] == BYTE_CR || text[i] == BYTE_LF) return i;
  }
  return -1;
}

bool code_in(int code, const int* codes, int count) {
  for (int i = 0; i < count; i++) {
    if (codes[i] == code) return true;
  }
  return false;
}

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

EmbossSource emboss_memory_source(EmbossMemory* memory, const uint8_t* data, long size, long chunk) {
  memory->data = data;
  memory->size = size;
  memory->chunk = chunk;
  return EmbossSource{data, chunk > 0 ? data : data + size, memory, memory_refill, memory_tell, memory_seek};
}

uint8_t emboss_lookup(const EmbossTable* table, uint8_t c) {
  for (int i = 0; i < EMB_TABLE_ENTRIES; i++) {
    if (table->bytes[2 * i + 1] == c) return table->bytes[2 * i];
  }
  return 0;
}

uint8_t emboss_extra_dots(uint8_t c) {
  switch (c) {
    case '0': return 0x80;
    case '1': return 0x88;
    case '!': return 0x08;
    default: return 0;
  }
}

int emboss_decimal(const char* text, int length) {
  int i = 0;
  while (i < length && is_blank(text[i])) i++;
  bool negative = false;
  if (i < length && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    i++;
  }
  long value = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; i++) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

int emboss_read_header(EmbossSource* source, int kind, EmbossHeader* header) {
  static constexpr int zdi_codes[] = {EMB_FORMAT_3214, EMB_FORMAT_3218};
  static constexpr int bse_codes[] = {EMB_FORMAT_3218, EMB_FORMAT_3222, EMB_FORMAT_3224,
                                      EMB_FORMAT_3235};
  char text[EMB_HEADER_FIRST + EMB_HEADER_SECOND];
  int first = read_upto(source, text, EMB_HEADER_FIRST);
  int cut = line_end_at(text, first);
  bool accepted = false;
  if (cut >= 0) {
    if (cut == EMB_ZDI_HEADER_LENGTH) {
      header->page_count = emboss_decimal(text + 54, 4);
      header->format_code = emboss_decimal(text + 58, 4);
      accepted = code_in(header->format_code, zdi_codes, 2);
    }
  } else {
    int second = read_upto(source, text + first, EMB_HEADER_SECOND);
    int second_cut = line_end_at(text + first, second);
    if (second_cut < 0) second_cut = second;
    if (first + second_cut == EMB_BSE_HEADER_LENGTH) {
      header->page_count = emboss_decimal(text + EMB_BSE_HEADER_LENGTH - 8, 4);
      header->format_code = emboss_decimal(text + EMB_BSE_HEADER_LENGTH - 4, 4);
      accepted = code_in(header->format_code, bse_codes, 4);
      // A ".zdi" body is embossed as dots, laid out for 14 and 18 lines only.
      if (kind == EMB_KIND_ZDI) accepted = accepted && code_in(header->format_code, zdi_codes, 2);
    }
  }
  if (!accepted || header->page_count < 1) return EMB_HEADER_REFUSED;
  header->lines_per_page = header->format_code % 100;
  return EMB_HEADER_OK;
}

namespace {

// The survey's count of one BRF line and page.
struct BrfCount {
  long line_cells;    // cells of the line being read
  bool line_begun;    // the line has a byte other than a form feed
  bool after_line_end; // the line before it ended with LF
  long page_lines;    // lines of the page being read
};

void count_line(EmbossBrfSurvey* survey, BrfCount* n) {
  if (n->line_cells > survey->longest_line) survey->longest_line = n->line_cells;
  n->page_lines++;
  n->line_cells = 0;
  n->line_begun = false;
}

void count_page(EmbossBrfSurvey* survey, BrfCount* n) {
  if (n->page_lines > survey->longest_page) survey->longest_page = n->page_lines;
  n->page_lines = 0;
}

}  // namespace

int emboss_survey_brf(EmbossSource* source, EmbossBrfSurvey* survey, EmbossHeader* header) {
  *survey = EmbossBrfSurvey{0, 0, 0, 0, 0};
  BrfCount n{0, false, false, 0};
  long file_line = 1, column = 0;
  for (int c = emboss_next_byte(source); c >= 0 && c != BYTE_END_MARK; c = emboss_next_byte(source)) {
    column++;
    if (c == BYTE_LF) {
      count_line(survey, &n);
      n.after_line_end = true;
      file_line++;
      column = 0;
    } else if (c == BYTE_FF) {
      // A form feed alone after a line end only ends the page.
      if (n.line_begun || !n.after_line_end) count_line(survey, &n);
      count_page(survey, &n);
      n.after_line_end = false;
      column = 0;  // columns count from the page's start, as zodiconv counts them
    } else if ((c >= 0x20 && c <= 0x7e) || c == BYTE_CR) {
      if (c != BYTE_CR) n.line_cells++;
      n.line_begun = true;
    } else {
      *survey = EmbossBrfSurvey{0, 0, file_line, column, c};
      return EMB_HEADER_REFUSED;
    }
  }
  if (n.line_begun) count_line(survey, &n);
  count_page(survey, &n);
  bool fallback = false;
  header->lines_per_page = page_lines_for(survey->longest_page, &fallback);
  header->format_code = 100 * page_cells_for(survey->longest_line) + header->lines_per_page;
  header->page_count = 0;
  return EMB_HEADER_OK;
}

int emboss_read_zdi_line(EmbossSource* source, EmbossLine* line) {
  line->length = 0;
  line->has_ff = false;
  bool any = false;
  for (;;) {
    int c = emboss_next_byte(source);
    if (c < 0) break;
    if (c == BYTE_END_MARK) {
      unread_byte(source);  // the end mark stays: every later read ends here
      break;
    }
    any = true;
    if (line->length < EMB_LINE_CAPACITY) line->bytes[line->length++] = static_cast<uint8_t>(c);
    if (c == BYTE_LF) break;
    if (c == BYTE_FF) {
      line->has_ff = true;
      int after = emboss_next_byte(source);
      if (after == BYTE_END_MARK) {
        unread_byte(source);
      } else if (after >= 0 && line->length < EMB_LINE_CAPACITY) {
        line->bytes[line->length++] = static_cast<uint8_t>(after);
      }
      break;
    }
  }
  return any ? EMB_LINE_OK : EMB_LINE_END;
}

namespace {

// A text line of ".bse" or BRF: through its LF or FF, a long one in parts.
// A 0x1A ends the line; ".bse" drops it and reads on, unless it ends the
// body, while in a BRF it always ends the body (and stays).
int read_text_line(EmbossSource* source, EmbossLine* line, bool continuing, bool mark_ends_body) {
  line->length = 0;
  line->has_ff = false;
  for (;;) {
    if (line->length == EMB_LINE_CAPACITY) return EMB_LINE_PARTIAL;
    int c = emboss_next_byte(source);
    if (c < 0 || c == BYTE_END_MARK) {
      bool ended = line->length == 0 && !continuing;
      if (c == BYTE_END_MARK && (ended || mark_ends_body)) unread_byte(source);
      return ended ? EMB_LINE_END : EMB_LINE_OK;
    }
    line->bytes[line->length++] = static_cast<uint8_t>(c);
    if (c == BYTE_LF) return EMB_LINE_OK;
    if (c == BYTE_FF) {
      line->has_ff = true;
      return EMB_LINE_OK;
    }
  }
}

}  // namespace

int emboss_read_bse_line(EmbossSource* source, EmbossLine* line, bool continuing) {
  return read_text_line(source, line, continuing, false);
}

int emboss_read_brf_line(EmbossSource* source, EmbossLine* line, bool continuing) {
  return read_text_line(source, line, continuing, true);
}

bool emboss_take_form_feed(EmbossSource* source) {
  int c = emboss_next_byte(source);
  if (c == BYTE_FF) return true;
  if (c >= 0) unread_byte(source);
  return false;
}

namespace {

// The first of LF, FF and the end mark among the bytes in hand, or end.
struct LineScan {
  const uint8_t* stop;  // LF or FF, or end when neither is in hand
  const uint8_t* mark;  // the end mark before stop, or nullptr
};

LineScan scan_in_hand(const EmbossSource* source) {
  const uint8_t* p = source->next;
  size_t n = static_cast<size_t>(source->end - p);
  auto* stop = static_cast<const uint8_t*>(std::memchr(p, BYTE_LF, n));
  if (stop == nullptr) stop = source->end;
  auto* ff = static_cast<const uint8_t*>(std::memchr(p, BYTE_FF, static_cast<size_t>(stop - p)));
  if (ff != nullptr) stop = ff;
  auto* mark = static_cast<const uint8_t*>(std::memchr(p, BYTE_END_MARK, static_cast<size_t>(stop - p)));
  return LineScan{stop, mark};
}

// One line of a body of the given kind, without keeping its bytes.
int skip_line(EmbossSource* source, int kind, bool* has_ff) {
  *has_ff = false;
  bool any = false;
  for (;;) {
    if (source->next == source->end && !source->refill(source)) return any ? EMB_LINE_OK : EMB_LINE_END;
    const uint8_t* start = source->next;
    LineScan scan = scan_in_hand(source);
    if (scan.mark != nullptr) {
      bool line = any || scan.mark > start;
      // ".bse" drops a mark that ends a line; the mark that ends a body stays.
      source->next = kind == EMB_KIND_BSE && line ? scan.mark + 1 : scan.mark;
      return line ? EMB_LINE_OK : EMB_LINE_END;
    }
    if (scan.stop == source->end) {
      any = true;
      source->next = source->end;
      continue;
    }
    source->next = scan.stop + 1;
    *has_ff = *scan.stop == BYTE_FF;
    // A ".zdi" page break is FF and the byte after it.
    if (*has_ff && kind == EMB_KIND_ZDI && emboss_next_byte(source) == BYTE_END_MARK) unread_byte(source);
    return EMB_LINE_OK;
  }
}

}  // namespace

int emboss_skip_zdi_line(EmbossSource* source, bool* has_ff) { return skip_line(source, EMB_KIND_ZDI, has_ff); }

int emboss_skip_bse_line(EmbossSource* source, bool* has_ff) { return skip_line(source, EMB_KIND_BSE, has_ff); }

int emboss_skip_brf_line(EmbossSource* source, bool* has_ff) { return skip_line(source, EMB_KIND_BRF, has_ff); }

int emboss_line_dots(const EmbossTable* table, const EmbossLine* line, uint8_t dots[EMB_CELLS_MAX]) {
  int limit = line->length < EMB_ZDI_EMBOSSED ? line->length : EMB_ZDI_EMBOSSED;
  int cells = 0;
  for (int i = 0; i < limit; i += 2) {
    uint8_t first = line->bytes[i];
    if (first < 0x20) break;
    uint8_t extra = i + 1 < limit ? emboss_extra_dots(line->bytes[i + 1]) : 0;
    dots[cells++] = static_cast<uint8_t>(emboss_lookup(table, first) | extra);
  }
  return cells;
}

void emboss_address(int a, int b, uint8_t out[4]) {
  out[0] = static_cast<uint8_t>(EMB_ADDR_HI_A + a / EMB_ADDR_UNIT);
  out[1] = static_cast<uint8_t>(EMB_ADDR_LO_A + a % EMB_ADDR_UNIT);
  out[2] = static_cast<uint8_t>(EMB_ADDR_HI_B + b / EMB_ADDR_UNIT);
  out[3] = static_cast<uint8_t>(EMB_ADDR_LO_B + b % EMB_ADDR_UNIT);
}
