// emboss_document.h - zodiemb's readers of outside bytes: the EmbossTable,
// the header of a ".zdi" or ".bse" document, the survey of a BRF (which has
// no header), the lines of their bodies, and the conversion of a ".zdi" line
// into embosser dot bytes.
//
// The readers take their bytes from an EmbossSource, a plain record of
// three callbacks, so that the program reads a file through the platform
// layer while tests and fuzzers read memory (emboss_memory_source).
//
// State owned: none; every reader works on the records it is handed.
// Invariants: an EmbossLine's length never exceeds EMB_LINE_CAPACITY; a
// reader consumes exactly the bytes of one line (or header), however long.
//
// May call: emboss_codes.h, exchange/page_size.h (the page size of a BRF,
// as zodiconv gives it) and the C library.
#pragma once

#include <cstdint>

// Limits.
constexpr int EMB_LINE_CAPACITY = 640;  // a document line as held in memory
constexpr int EMB_ZDI_EMBOSSED = 64;    // characters of a ".zdi" line embossed
constexpr int EMB_CELLS_MAX = EMB_ZDI_EMBOSSED / 2;
constexpr int EMB_HEADER_FIRST = 127;   // first read of a header line
constexpr int EMB_HEADER_SECOND = 511;  // second read (".bse" headers)
constexpr int EMB_ZDI_HEADER_LENGTH = 62;
constexpr int EMB_BSE_HEADER_LENGTH = 512;
constexpr int EMB_TABLE_ENTRIES = 64;
constexpr int EMB_TABLE_BYTES = 2 * EMB_TABLE_ENTRIES;

// Kinds of document, chosen by the extension.
constexpr int EMB_KIND_NONE = 0;  // none of ".zdi", ".bse" and ".brf"
constexpr int EMB_KIND_ZDI = 1;
constexpr int EMB_KIND_BSE = 2;
constexpr int EMB_KIND_BRF = 3;   // embossed as ".bse" is, without a header

// Results of the line readers.
constexpr int EMB_LINE_OK = 0;       // a whole line (or its last part) was read
constexpr int EMB_LINE_END = 1;      // no line: the body (or file) has ended
constexpr int EMB_LINE_PARTIAL = 2;  // ".bse": the buffer filled; the line goes on

// Results of emboss_read_header.
constexpr int EMB_HEADER_OK = 0;
constexpr int EMB_HEADER_REFUSED = 1;

// Where the readers get bytes: the bytes in hand (next up to end), and a
// refill that puts the following ones in hand, so that a byte is mostly one
// compare and one load. tell and seek work on offsets in the whole data.
struct EmbossSource {
  const uint8_t* next;  // the next byte to read
  const uint8_t* end;   // just past the bytes in hand
  void* context;
  bool (*refill)(EmbossSource* source);  // false at the end of the data
  long (*tell)(const EmbossSource* source);
  int (*seek)(EmbossSource* source, long offset);  // 0 on success
};

// The next byte, 0-255, or -1 at the end.
inline int emboss_next_byte(EmbossSource* source) {
  if (source->next == source->end && !source->refill(source)) return -1;
  return *source->next++;
}

inline long emboss_tell(const EmbossSource* source) { return source->tell(source); }

// A source over bytes in memory (tests, fuzzers). With chunk above 0 it
// hands them over chunk bytes at a time, as a file comes in blocks, so that
// line ends fall on block boundaries.
struct EmbossMemory {
  const uint8_t* data;
  long size;
  long chunk;  // 0: all in hand at once
};
EmbossSource emboss_memory_source(EmbossMemory* memory, const uint8_t* data, long size, long chunk = 0);

// 64 entries of two bytes: the dot byte, then the cell character it is for.
struct EmbossTable {
  uint8_t bytes[EMB_TABLE_BYTES];
};

// The dot byte of a cell character: the first entry whose character is c, or
// 0 (no dots) when none is.
uint8_t emboss_lookup(const EmbossTable* table, uint8_t c);

// The dots the second character of a cell adds: "0" dot 8 (0x80), "1" dots 7
// and 8 (0x88), "!" dot 7 (0x08), anything else none.
uint8_t emboss_extra_dots(uint8_t c);

// The header as zodiemb reads it.
struct EmbossHeader {
  int page_count;
  int format_code;
  int lines_per_page;  // format_code mod 100
};

// Reads the first line of a document and applies the header rule its length
// selects (62 characters: ".zdi"; 512: ".bse"). Accepts only the format codes
// of that rule, and only 3214 and 3218 for a ".zdi" document (kind), whose
// dot addresses are laid out for those two. A page count below 1 is refused:
// there would be no page to choose. Leaves the source after the line.
int emboss_read_header(EmbossSource* source, int kind, EmbossHeader* header);

// What a pass over a BRF finds: the page format it is embossed with (as
// zodiconv would give it: at least 32 cells and 18 lines, enough for the
// longest line and the longest run of lines between form feeds, 25 lines
// when that is above 99) and the first byte that is not braille ASCII.
struct EmbossBrfSurvey {
  long longest_line;  // cells (bytes 0x20-0x7E) in a line
  long longest_page;  // lines between form feeds, as the copies count them
  long bad_line;      // file line of the first byte of no BRF, from 1; 0: none
  long bad_column;    // its column, from 1
  int bad_byte;
};

// Reads a BRF body from the source's place to its end (a 0x1A or the end
// of the file). Lines run through LF or FF; a form feed alone on the line
// after a line end ends the page without being a line of it. Fills the
// header's format code and lines per page (page_count is left to the run's
// count). EMB_HEADER_REFUSED, with bad_line set, when a byte is neither
// braille ASCII (0x20-0x7E) nor CR, LF or FF.
int emboss_survey_brf(EmbossSource* source, EmbossBrfSurvey* survey, EmbossHeader* header);

// The decimal value of text[0..length) read the way atoi reads: leading
// blanks, an optional sign, digits up to the first non-digit; no digits give
// 0. Saturates instead of overflowing.
int emboss_decimal(const char* text, int length);

// One line of a body.
struct EmbossLine {
  uint8_t bytes[EMB_LINE_CAPACITY];
  int length;   // bytes held
  bool has_ff;  // the line ended at a form feed: it ends its page
};

// ".zdi": a line runs through its LF, or through FF and the byte after it.
// A byte 0x1A is the document's end mark: it ends the line and the body.
// Bytes beyond EMB_LINE_CAPACITY are read and dropped (only the first 64
// characters are embossed). EMB_LINE_END when no byte was left.
int emboss_read_zdi_line(EmbossSource* source, EmbossLine* line);

// ".bse": a line runs through its LF or FF. A 0x1A ends the line and is
// dropped; met before any other byte of a line it ends the body (and stays,
// so that every later read ends there too). A line
// longer than the buffer comes in parts: EMB_LINE_PARTIAL for every part but
// the last, whose call gets continuing = true.
int emboss_read_bse_line(EmbossSource* source, EmbossLine* line, bool continuing);

// BRF: read as ".bse", except that a 0x1A ends the body wherever it stands
// (and stays), as zodiconv reads a BRF.
int emboss_read_brf_line(EmbossSource* source, EmbossLine* line, bool continuing);

// BRF: the form feed that comes straight after a page ended by its count
// belongs to that page (zodiconv ends every full page with one). True when
// one was there; the source is then past it.
bool emboss_take_form_feed(EmbossSource* source);

// The same lines without keeping their bytes, for the skip to the first
// page: the source ends where the reader above would leave it, with the
// same result (a ".bse" line counted whole, however long) and has_ff.
int emboss_skip_zdi_line(EmbossSource* source, bool* has_ff);
int emboss_skip_bse_line(EmbossSource* source, bool* has_ff);
int emboss_skip_brf_line(EmbossSource* source, bool* has_ff);

// Converts a ".zdi" line into dot bytes: at most its first 64 characters, two
// per cell, up to the first pair whose first character is below 0x20. Gives
// the number of cells.
int emboss_line_dots(const EmbossTable* table, const EmbossLine* line, uint8_t dots[EMB_CELLS_MAX]);

// Writes the four bytes of the point address (a, b). Both must lie in
// 0..EMB_ADDR_MAX.
void emboss_address(int a, int b, uint8_t out[4]);
