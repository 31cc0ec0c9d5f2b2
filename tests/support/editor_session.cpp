// One run of the editor for end-to-end tests (see editor_session.h).
#include "tests/support/editor_session.h"

#include <sys/stat.h>

#include <cstdio>

namespace zodi_test {

// Ends every line with CR LF; an empty list writes an empty file.
void EditorSession::configure(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  write_file(folder_.config(), text);
}

bool EditorSession::start(const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env) {
  RunOptions o;
  o.program = program_.empty() ? kit_program("zodi") : program_;
  // Runs after the choice above, so a program set by use_program is copied for the other user too.
  if (uid_ >= 0) o.program = program_for_user(o.program);
  o.args = args;
  o.env = env;
  // Set after env is copied, so a ZODI_BASE from the caller is overwritten by this session's
  // folder.
  o.env["ZODI_BASE"] = folder_.base();
  o.cwd = folder_.path();
  o.ambiguous_width = ambiguous_width_;
  o.uid = uid_;
  o.gid = gid_;
  return run_.start(o);
}

// A copy of the program in a folder every user may enter (the kit's data
// come from ZODI_BASE, so the program may stand anywhere).
std::string EditorSession::program_for_user(const std::string& program) {
  // A member holds the folder, because it must outlive this call: start runs the program from it.
  program_copy_ = std::make_unique<TempDir>();
  std::string copy = program_copy_->file("zodi");
  if (!write_file(copy, read_file(program)) || chmod(copy.c_str(), 0755) != 0 ||
      chmod(program_copy_->path().c_str(), 0755) != 0) {
    std::fprintf(stderr, "--- could not copy %s for another user\n", program.c_str());
  }
  return copy;
}

bool EditorSession::wait_for(const std::string& text, int timeout_ms) {
  // kit_message gives an empty text for a number the catalogue lacks, so this fails the wait
  // instead of searching for nothing.
  if (text.empty()) {
    std::fprintf(stderr, "--- waited for an empty text (a missing message?)\n");
    return false;
  }
  if (run_.wait_for(text, timeout_ms)) return true;
  std::fprintf(stderr, "--- waited for \"%s\"; the screen:\n%s\n---\n", text.c_str(),
               run_.screen().text().c_str());
  return false;
}

bool EditorSession::type_and_wait(const std::string& keys, const std::string& text, int timeout_ms) {
  type(keys);
  return wait_for(text, timeout_ms);
}

}  // namespace zodi_test

#include <iconv.h>

#include <cstring>
#include <sstream>

namespace zodi_test {

namespace {

std::string sjis_to_utf8(const std::string& in) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  // A CP932 byte becomes at most three UTF-8 bytes (half-width katakana, one byte to three), so
  // the result fits.
  std::string out(in.size() * 3 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char* dst = out.data();
  size_t room = out.size();
  iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  out.resize(out.size() - room);
  return out;
}

// The text after the last cursor move (what lands on one row), without the
// other sequences.
std::string visible(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      size_t j = i + 2;
      while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
      // A sequence ends at its first byte from 0x40 to 0x7E. H and f place the cursor, so the text
      // collected for an earlier position is dropped; other sequences, such as colours, only
      // vanish.
      if (j < s.size() && (s[j] == 'H' || s[j] == 'f')) out.clear();
      i = j;
      continue;
    }
    out += s[i];
  }
  size_t cr = out.find(".CR");
  // Keeps the dot: "Done.CR" becomes "Done.".
  if (cr != std::string::npos) out = out.substr(0, cr + 1);
  size_t a = out.find_first_not_of(' ');
  size_t b = out.find_last_not_of(" \r\n");
  return a == std::string::npos ? "" : out.substr(a, b - a + 1);
}

}  // namespace

std::string as_drawn(const std::string& utf8, int ambiguous_width) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A character cut off at the end of the text is taken as far as it goes.
    if (i + len > utf8.size()) len = utf8.size() - i;
    unsigned cp = len == 1 ? lead : lead & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.append(utf8, i, len);
    bool half_width_kana = cp >= 0xFF61 && cp <= 0xFF9F;
    // With ambiguous_width 1, ■ (E2 96 A0, decoded to 0x25A0) gets a space after it; with 2 it
    // fills both columns itself and gets none.
    if (cp >= 0x80 && !half_width_kana && char_width(cp, ambiguous_width) == 1) out += ' ';
    i += len;
  }
  return out;
}

namespace {

// Message n of the kit's catalogue as it stands there (UTF-8); empty when
// there is no such message.
std::string raw_message(int n) {
  std::istringstream in(sjis_to_utf8(read_file(kit_dir() + "/zodi.msg")));
  std::string line;
  bool messages = false;
  int counted = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == ';') continue;
    if (!messages) {
      // atoi reads the whole number, so "#990" does not start the messages. The heading itself is
      // not counted.
      messages = line.rfind("#99", 0) == 0 && std::atoi(line.c_str() + 1) == 99;
      continue;
    }
    // Counts from 0 and includes blank lines, but not the ";" lines skipped above: message 2 is
    // the third line left.
    if (counted++ == n) return line;
  }
  return "";
}

}  // namespace

// Only the text after the last cursor placement survives; kit_message_rows returns the others as
// well.
std::string kit_message(int n) { return as_drawn(visible(raw_message(n))); }

std::vector<std::string> kit_message_rows(int n) {
  std::string m = raw_message(n);
  std::vector<std::string> rows;
  size_t from = 0;
  while (from < m.size()) {
    // The next cursor placement ends this row's text.
    size_t next = m.size();
    // Starts at from + 1 to pass over the placement that opens this row, which also makes each
    // round advance. Text before the first placement forms a row of its own.
    for (size_t i = m.find("\x1b[", from + 1); i != std::string::npos; i = m.find("\x1b[", i + 1)) {
      size_t j = i + 2;
      while (j < m.size() && !(m[j] >= 0x40 && m[j] <= 0x7E)) ++j;
      if (j < m.size() && (m[j] == 'H' || m[j] == 'f')) {
        next = i;
        break;
      }
    }
    std::string row = as_drawn(visible(m.substr(from, next - from)));
    if (!row.empty()) rows.push_back(row);
    from = next;
  }
  return rows;
}

std::vector<std::string> kit_help(int n) {
  std::istringstream in(sjis_to_utf8(read_file(kit_dir() + "/zodi.msg")));
  std::vector<std::string> lines;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == ';') continue;
    if (line.size() > 1 && line[0] == '#' && line[1] >= '0' && line[1] <= '9') {
      // The messages start at 99, so the help ends here and section 99 comes back empty.
      if (std::atoi(line.c_str() + 1) == 99) break;
      inside = std::atoi(line.c_str() + 1) == n;
      continue;
    }
    // Unlike messages, help lines keep their blanks and any escape sequences.
    if (inside) lines.push_back(as_drawn(line));
  }
  return lines;
}

std::string kit_message(int n, const std::vector<std::string>& values) {
  std::string t = kit_message(n);
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '%' && i + 1 < t.size()) {
      size_t j = i + 1;
      if (t[j] == 'l') ++j;
      if (j < t.size() && (t[j] == 'd' || t[j] == 's')) {
        // Missing values leave nothing in place of the conversion, and surplus ones are ignored.
        // Forms such as "%5d" don't match and are copied as they stand.
        out += next < values.size() ? values[next++] : "";
        i = j;
        continue;
      }
    }
    out += t[i];
  }
  return out;
}

}  // namespace zodi_test
