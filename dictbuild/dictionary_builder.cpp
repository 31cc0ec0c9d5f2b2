// The three passes of zodimkd; see dictionary_builder.h.
#include "dictbuild/dictionary_builder.h"

#include <cstring>

namespace {

bool is_binary_digit(char c) { return c == '0' || c == '1'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;  // any other character counts as 0
}

// Digits '0'/'1', highest bit first; '1' sets a bit, anything else leaves it clear.
unsigned bits_of(const char* digits, int count) {
  // The first digit ends up highest: "000011" gives 3 and "100000" gives 32.
  unsigned v = 0;
  for (int i = 0; i < count; i++) v = (v << 1) | (digits[i] == '1' ? 1u : 0u);
  return v;
}

bool write_bytes(FILE* f, const void* bytes, size_t n) { return fwrite(bytes, 1, n, f) == n; }

// Writes in pieces of at most CELL_TABLE_BYTES, so any length works from one small block. A length
// of 0 writes nothing and succeeds.
bool write_zeros(FILE* f, size_t n) {
  static const uint8_t zeros[CELL_TABLE_BYTES] = {};
  while (n > 0) {
    size_t take = n < sizeof zeros ? n : sizeof zeros;
    if (!write_bytes(f, zeros, take)) return false;
    n -= take;
  }
  return true;
}

}  // namespace

// The text is cut at the first CR or LF, so both line end styles work, as does a last line without
// one. An empty line gives 0; -1 means the end or a read error, which only ferror tells apart.
int read_source_line(FILE* f, char* line) {
  if (!fgets(line, SOURCE_LINE_CAP, f)) return -1;
  line[strcspn(line, "\r\n")] = '\0';
  return static_cast<int>(strlen(line));
}

// The length is tested before any byte is used, and out is untouched when the line is refused.
// "000011Aab" gives pattern 3, character 'A' and display bytes 'a' and 'b'.
bool parse_cell_line(const char* line, int len, CellEntry* out) {
  if (len != DA1_LINE_LENGTH) return false;
  for (int i = 0; i < 6; i++) {
    if (!is_binary_digit(line[i])) return false;
  }
  out->pattern = static_cast<uint8_t>(bits_of(line, 6));
  out->character = static_cast<uint8_t>(line[6]);
  out->display[0] = static_cast<uint8_t>(line[7]);
  out->display[1] = static_cast<uint8_t>(line[8]);
  return true;
}

// Four pattern bytes, a space or comma, four replacement bytes. Both groups are copied as they
// stand, without a check of their content.
bool parse_pair_line(const char* line, int len, PairEntry* out) {
  if (len != DA2_LINE_LENGTH || (line[4] != ' ' && line[4] != ',')) return false;
  memcpy(out->pattern, line, 4);
  memcpy(out->replacement, line + 5, 4);
  return true;
}

// The length alone selects the form. The key is stored before the line is accepted, so out may be
// used only when the result is true.
bool parse_key_line(const char* line, int len, KeyEntry* out) {
  out->key = static_cast<uint8_t>(line[0]);
  switch (len) {
    case 2:
      out->value = static_cast<uint8_t>(line[1]);
      out->kind = KEY_KIND_CHAR;
      return true;
    case 4:
      if (line[1] != 'X' && line[1] != 'x') return false;
      // "aX41" maps key 'a' to 4 * 16 + 1 = 0x41. A bad digit does not refuse the line: "aX4G"
      // gives 0x40.
      out->value = static_cast<uint8_t>(hex_value(line[2]) * 16 + hex_value(line[3]));
      out->kind = KEY_KIND_CHAR;
      return true;
    case KE1_LINE_MAX:
      // Here the first digit is bit 7: "a00000101" gives the value 5.
      out->value = static_cast<uint8_t>(bits_of(line + 1, 8));
      out->kind = KEY_KIND_DOTS;
      return true;
    default:
      // Empty lines and lines of 1, 3, 5-8 bytes fit no form: skipped.
      return false;
  }
}

namespace {

// One accepted line as the bytes of its record.
using RecordParser = bool (*)(const char* line, int len, uint8_t* record);

// The parser fills the record bytes through the struct, which works as a file format only while
// the size checks at the end of the file hold.
bool cell_record(const char* line, int len, uint8_t* record) {
  return parse_cell_line(line, len, reinterpret_cast<CellEntry*>(record));
}
bool pair_record(const char* line, int len, uint8_t* record) {
  return parse_pair_line(line, len, reinterpret_cast<PairEntry*>(record));
}
bool key_record(const char* line, int len, uint8_t* record) {
  return parse_key_line(line, len, reinterpret_cast<KeyEntry*>(record));
}

// Writes the record of every accepted line of src, the first keep of them,
// then zero records up to pad_to (0: no padding). Counts every accepted line.
int copy_records(FILE* src, FILE* out, RecordParser parse, size_t record_bytes, long keep, long pad_to,
                 long* accepted) {
  char line[SOURCE_LINE_CAP];
  // Shared by the three parsers, so it must hold the largest record; a larger record type needs a
  // larger buffer.
  uint8_t record[PAIR_ENTRY_BYTES];
  *accepted = 0;
  int len;
  while ((len = read_source_line(src, line)) >= 0) {
    if (!parse(line, len, record)) continue;
    // Lines past keep are still counted, so accepted can exceed what the file holds and tell the
    // caller that entries were left out.
    if (*accepted < keep && !write_bytes(out, record, record_bytes)) return BUILD_WRITE_FAILED;
    (*accepted)++;
  }
  if (ferror(src)) return BUILD_READ_FAILED;
  // With keep and pad_to at 64 and 60 accepted lines, 4 zero records follow; with 70 accepted, 64
  // are written and none are added.
  long written = *accepted < keep ? *accepted : keep;
  if (written < pad_to && !write_zeros(out, static_cast<size_t>(pad_to - written) * record_bytes)) {
    return BUILD_WRITE_FAILED;
  }
  return BUILD_OK;
}

// The largest value a 32-bit long can hold, so it fits on platforms where long is that small.
constexpr long NO_LIMIT = 0x7FFFFFFF;

}  // namespace

// The limit and the padding are equal, so on success the table has the same size for any number of
// lines, and what is written to dic next starts at a fixed place.
int build_cell_table(FILE* da1, FILE* dic, long* accepted) {
  return copy_records(da1, dic, cell_record, CELL_ENTRY_BYTES, CELL_TABLE_ENTRIES, CELL_TABLE_ENTRIES, accepted);
}

// The number of pairs is not stored, only marked by the final zero record; without accepted lines
// that record is the whole table.
int build_pair_table(FILE* da2, FILE* dic, long* accepted) {
  int rc = copy_records(da2, dic, pair_record, PAIR_ENTRY_BYTES, NO_LIMIT, 0, accepted);
  if (rc == BUILD_OK && !write_zeros(dic, PAIR_ENTRY_BYTES)) rc = BUILD_WRITE_FAILED;  // the terminator
  return rc;
}

int build_key_table(FILE* ke1, FILE* keydic, long* accepted) {
  return copy_records(ke1, keydic, key_record, KEY_ENTRY_BYTES, KEY_ENTRIES, KEY_ENTRIES, accepted);
}

long first_unordered_cell_line(FILE* da1) {
  char line[SOURCE_LINE_CAP];
  long number = 0;
  long entry = 0;
  int len;
  while ((len = read_source_line(da1, line)) >= 0) {
    number++;
    CellEntry e;
    if (!parse_cell_line(line, len, &e)) continue;
    // The editor finds pattern k from entry k on: entry k must hold pattern k.
    if (entry < CELL_TABLE_ENTRIES && e.pattern != entry) return number;
    entry++;
  }
  return 0;
}

// copy_records writes these structs byte for byte, so padding or a new field would change the
// dictionary format; the build stops instead.
static_assert(sizeof(CellEntry) == CELL_ENTRY_BYTES, "CellEntry is written as it stands");
static_assert(sizeof(PairEntry) == PAIR_ENTRY_BYTES, "PairEntry is written as it stands");
static_assert(sizeof(KeyEntry) == KEY_ENTRY_BYTES, "KeyEntry is written as it stands");
