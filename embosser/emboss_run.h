// emboss_run.h - the embossing run of zodiemb once pages and copies are
// chosen: the skip to the first page, the opening codes, the copies with
// their pages, lines and dots, and the closing codes.
//
// The run writes through an EmbossSink (a byte, a pause, the start of a
// page for progress), so that zodiemb sends to the serial port while tests
// and fuzzers record what would be sent.
//
// State owned: the EmbossRun record it is handed (page and line counters,
// bytes since the last pause, the offset of the first chosen page).
// Invariants: 0 <= line_no < lines_per_page between lines; page_no counts
// pages of the document from 0; every dot address is built from
// coordinates within 0..EMB_ADDR_MAX.
//
// May call: emboss_document.h, emboss_codes.h.
#pragma once

#include "embosser/emboss_document.h"

#include <cstdint>

struct EmbossSink {
  void* context;
  void (*put)(void* context, uint8_t byte);
  void (*pause)(void* context);
  // A page is about to be sent: copy from 1, page counted from 0.
  void (*page_begins)(void* context, int copy, int page);
};

struct EmbossRun {
  // Chosen before the run.
  int kind;            // EMB_KIND_ZDI, EMB_KIND_BSE or EMB_KIND_BRF
  int format_code;     // from the header
  int lines_per_page;  // format_code mod 100
  int first_page;      // counted from 0
  int last_page;       // counted from 0
  int copies;          // negative or 0: nothing is embossed
  bool first_mark;     // "X" in the first-page argument (".bse", BRF)
  bool last_mark;      // "X" in the last-page argument (".bse", BRF)
  EmbossTable table;
  // Progress of the run.
  int page_no;            // page of the document, from 0
  int line_no;            // line within the page, from 0
  int copy_no;            // copy being sent, from 1
  long first_offset;      // where the first chosen page begins
  long bytes_since_pause;
  long bytes_sent;        // all bytes handed to the sink
  bool embossed;          // at least one line of the document was sent
  bool stop_requested;    // set by the caller's sink: send no more lines
};

// Puts the record back to its initial values (all zero, no table).
void emboss_run_reset(EmbossRun* run);

// Reads from the start of the body up to the first chosen page, counting
// pages the way the copies do. Stops early at the end of the body.
void emboss_skip(EmbossRun* run, EmbossSource* source);

// The pages of the body from the source's place (its start) to its end,
// counted as the copies count them; the source is left at the end.
int emboss_count_pages(EmbossRun* run, EmbossSource* source);

// The codes that open a run: reset, then the form for the document.
void emboss_opening(EmbossRun* run, EmbossSink* sink);

// Sends every copy from the current place of the source, which becomes the
// start of each copy; a copy that ends inside a page is closed with a page
// end. Does nothing for copies below 1.
void emboss_copies(EmbossRun* run, EmbossSource* source, EmbossSink* sink);

// The code that closes a run.
void emboss_closing(EmbossRun* run, EmbossSink* sink);

// Sends the dot addresses of one ".zdi" line of cells at line base b0.
void emboss_send_dots(EmbossRun* run, EmbossSink* sink, const uint8_t* dots, int cells, int b0);
