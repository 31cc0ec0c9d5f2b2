// Reading the print text (see text_input.h).
#include "translate/text_input.h"

#include "platform/file.h"
#include "platform/sjis_decode.h"
#include "translate/utf8_text.h"

namespace {

// Line and column of byte offset at: the line counts LFs before it, the
// column the characters between the line's start and it.
void locate(const std::string& bytes, size_t at, bool sjis, InputText* out) {
  size_t line_start = bytes.rfind('\n', at == 0 ? 0 : at - 1);
  line_start = (line_start == std::string::npos || at == 0) ? 0 : line_start + 1;
  long line = 1;
  for (size_t i = 0; i < line_start; ++i)
    if (bytes[i] == '\n') ++line;
  std::string prefix = bytes.substr(line_start, at - line_start);
  long column = 1;
  if (sjis) {
    std::string utf8;
    size_t bad = 0;
    // Everything before the bad byte is decoded first, so that a two-byte character counts as one
    // column.
    if (sjis_decode(prefix.data(), prefix.size(), &utf8, &bad) == SJIS_DECODE_OK) prefix = utf8;
  }
  for (size_t i = 0; i < prefix.size();) {
    next_code_point(prefix, &i);
    ++column;
  }
  out->bad_line = line;
  out->bad_column = column;
}

}  // namespace

int decode_input(const std::string& bytes, bool sjis, InputText* out) {
  out->lines.clear();
  std::string text;
  size_t bad = 0;
  if (sjis) {
    int rc = sjis_decode(bytes.data(), bytes.size(), &text, &bad);
    // No decoder means no offset to locate, so the line and column stay as they were.
    if (rc == SJIS_DECODE_UNAVAILABLE) return INPUT_UNREADABLE;
    if (rc != SJIS_DECODE_OK) {
      locate(bytes, bad, true, out);
      return INPUT_INVALID;
    }
  } else {
    if (!utf8_valid(bytes, &bad)) {
      locate(bytes, bad, false, out);
      return INPUT_INVALID;
    }
    text = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? bytes.substr(3) : bytes;
  }
  size_t pos = 0;
  // An LF ends a line and opens none: "a\n\nb\n" gives "a", "" and "b", and empty text gives no
  // lines.
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    // One CR at most is dropped; others stay in the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out->lines.push_back(std::move(line));
    pos = nl + 1;
  }
  return INPUT_OK;
}

int read_input(const char* path, bool sjis, InputText* out) {
  bool from_stdin = !path || std::string(path) == "-";
  FILE* f = from_stdin ? stdin : dos_fopen(path, "rb");
  if (!f) return INPUT_UNREADABLE;
  std::string bytes;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  // fread returns 0 at the end and on an error alike; ferror tells them apart, and must be asked
  // before the close.
  bool failed = std::ferror(f) != 0;
  if (!from_stdin) std::fclose(f);
  if (failed) return INPUT_UNREADABLE;
  return decode_input(bytes, sjis, out);
}
