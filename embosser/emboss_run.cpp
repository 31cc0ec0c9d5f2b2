// emboss_run.cpp - the embossing run: skip, opening codes, copies, closing.
#include "embosser/emboss_run.h"

#include "embosser/emboss_codes.h"

#include <climits>
#include <cstring>

namespace {

void send_byte(EmbossRun* run, EmbossSink* sink, uint8_t byte) {
  sink->put(sink->context, byte);
  run->bytes_since_pause++;
  run->bytes_sent++;
}

void send_text(EmbossRun* run, EmbossSink* sink, const char* text) {
  for (const char* p = text; *p != 0; p++) send_byte(run, sink, static_cast<uint8_t>(*p));
}

void pause(EmbossRun* run, EmbossSink* sink) {
  sink->pause(sink->context);
  run->bytes_since_pause = 0;
}

// The base coordinate of the current line, or -1 when the line is not
// embossed (the first line of an odd page of format 3214, which would lie
// above the top of the sheet).
int line_base(const EmbossRun* run) {
  if (run->format_code != EMB_FORMAT_3214) return EMB_PITCH_3218 * run->line_no;
  if (run->page_no % 2 == 0) return EMB_PITCH_3214 * run->line_no;
  if (run->line_no == 0) return -1;
  return EMB_PITCH_3214 * run->line_no - EMB_ODD_PAGE_SHIFT;
}

// Moves on to the next page; true when it is past the last chosen page.
bool next_page(EmbossRun* run) {
  run->page_no++;
  run->line_no = 0;
  return run->page_no > run->last_page;
}

// One ".zdi" copy. True when it ended inside a page.
bool zdi_copy(EmbossRun* run, EmbossSource* source, EmbossSink* sink) {
  static EmbossLine line;
  uint8_t dots[EMB_CELLS_MAX];
  while (!run->stop_requested) {
    if (emboss_read_zdi_line(source, &line) == EMB_LINE_END) return run->line_no > 0;
    if (run->line_no == 0) {
      sink->page_begins(sink->context, run->copy_no, run->page_no);
      send_text(run, sink, EMB_CODE_GRAPHICS);
    }
    run->embossed = true;
    int b0 = line_base(run);
    if (b0 >= 0) emboss_send_dots(run, sink, dots, emboss_line_dots(&run->table, &line, dots), b0);
    run->line_no++;
    if (run->bytes_since_pause > 0) pause(run, sink);
    if (run->line_no >= run->lines_per_page || line.has_ff) {
      send_text(run, sink, EMB_PAGE_END);
      if (next_page(run)) return false;
    }
  }
  return false;
}

// BRF: a page ended by its count takes the form feed that follows it.
bool takes_form_feed(const EmbossRun* run, EmbossSource* source, bool has_ff) {
  return run->kind == EMB_KIND_BRF && !has_ff && emboss_take_form_feed(source);
}

// One ".bse" or BRF copy: the lines go out as they stand. True when it
// ended inside a page.
bool bse_copy(EmbossRun* run, EmbossSource* source, EmbossSink* sink) {
  static EmbossLine line;
  auto read_line = run->kind == EMB_KIND_BRF ? emboss_read_brf_line : emboss_read_bse_line;
  if (run->first_mark) send_text(run, sink, EMB_PAGE_END);
  while (!run->stop_requested) {
    int result = read_line(source, &line, false);
    if (result == EMB_LINE_END) return run->line_no > 0;
    if (run->line_no == 0) sink->page_begins(sink->context, run->copy_no, run->page_no);
    for (;;) {
      for (int i = 0; i < line.length; i++) send_byte(run, sink, line.bytes[i]);
      if (result != EMB_LINE_PARTIAL) break;
      result = read_line(source, &line, true);
    }
    run->embossed = true;
    run->line_no++;
    if (run->line_no >= run->lines_per_page || line.has_ff) {
      if (takes_form_feed(run, source, line.has_ff)) send_byte(run, sink, '\f');
      pause(run, sink);
      if (next_page(run)) {
        if (run->last_mark) send_text(run, sink, EMB_PAGE_END);
        return false;
      }
    }
  }
  return false;
}

}  // namespace

void emboss_run_reset(EmbossRun* run) { std::memset(run, 0, sizeof *run); }

namespace {

// Reads whole pages from the start of the body until page_no is until or
// the body ends, counting them as the copies do.
void skip_pages(EmbossRun* run, EmbossSource* source, int until) {
  run->page_no = 0;
  run->line_no = 0;
  bool has_ff = false;
  auto skip_line = run->kind == EMB_KIND_ZDI   ? emboss_skip_zdi_line
                   : run->kind == EMB_KIND_BRF ? emboss_skip_brf_line
                                               : emboss_skip_bse_line;
  while (run->page_no < until && skip_line(source, &has_ff) == EMB_LINE_OK) {
    run->line_no++;
    if (has_ff || run->line_no >= run->lines_per_page) {
      takes_form_feed(run, source, has_ff);
      run->page_no++;
      run->line_no = 0;
    }
  }
}

}  // namespace

void emboss_skip(EmbossRun* run, EmbossSource* source) { skip_pages(run, source, run->first_page); }

int emboss_count_pages(EmbossRun* run, EmbossSource* source) {
  skip_pages(run, source, INT_MAX);
  int pages = run->page_no + (run->line_no > 0 ? 1 : 0);
  run->page_no = 0;
  run->line_no = 0;
  return pages;
}

void emboss_opening(EmbossRun* run, EmbossSink* sink) {
  send_text(run, sink, EMB_CODE_RESET);
  int lines = run->lines_per_page;
  if (run->kind == EMB_KIND_ZDI) {
    if (lines == 14) send_text(run, sink, EMB_CODE_FORM_14);
    return;
  }
  if (lines == 18) send_text(run, sink, EMB_CODE_FORM_14);
  if (lines == 24) send_text(run, sink, EMB_CODE_PITCH_6);
  if (lines == 35) send_text(run, sink, EMB_CODE_FORM_07);
}

void emboss_copies(EmbossRun* run, EmbossSource* source, EmbossSink* sink) {
  if (run->copies < 1) return;
  run->first_offset = emboss_tell(source);
  run->line_no = 0;  // a skip cut short by the end of the body may stop inside a page
  int start_page = run->page_no;
  for (run->copy_no = 1; !run->stop_requested; run->copy_no++) {
    long before = run->bytes_sent;
    bool inside = run->kind == EMB_KIND_ZDI ? zdi_copy(run, source, sink) : bse_copy(run, source, sink);
    if (inside) {
      run->line_no = 0;
      send_text(run, sink, EMB_PAGE_END);
    }
    run->page_no = start_page;
    source->seek(source, run->first_offset);
    // The counter stops at the last copy (copies may be INT_MAX). A copy that
    // sent nothing has every later one send nothing too: each starts from
    // the same place in the same state.
    if (run->copy_no >= run->copies || run->bytes_sent == before) break;
  }
}

void emboss_closing(EmbossRun* run, EmbossSink* sink) { send_text(run, sink, EMB_CODE_RESET); }

void emboss_send_dots(EmbossRun* run, EmbossSink* sink, const uint8_t* dots, int cells, int b0) {
  uint8_t address[EMB_ADDR_BYTES];
  for (int i = 0; i < cells; i++) {
    for (int bit = 7; bit >= 0; bit--) {
      if ((dots[i] & (1u << bit)) == 0) continue;
      int a = EMB_CELL_PITCH * i + (bit >= 4 ? 0 : EMB_COLUMN_OFFSET);
      int b = b0 + EMB_ROW_OFFSETS[3 - bit % 4];
      emboss_address(a, b, address);
      for (uint8_t byte : address) send_byte(run, sink, byte);
    }
  }
}
