// emboss_data.cpp - the build's converter of zodiemb's data sources
// (data/zodiemb.*.txt) into the kit's files:
//
//   zodiemb_data dic SOURCE OUT   the EmbossTable: 64 lines "dots character"
//                                 become 128 bytes (dot byte, character)
//   zodiemb_data msg SOURCE OUT   numbered messages "n<TAB>text" become the
//                                 message file, line n = message n (UTF-8;
//                                 the build converts it to Shift-JIS)
//
// Lines starting with "#" and empty lines are comments. Any fault in a
// source (a gap in the numbering, a repeated character or pattern, a dot
// outside 1-6) stops the build with the line it is on.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Where each dot goes in the embosser's dot byte (see data/zodiemb.dic.txt).
constexpr unsigned char DOT_BITS[7] = {0, 0x40, 0x20, 0x10, 0x04, 0x02, 0x01};

bool read_lines(const char* path, std::vector<std::string>* lines) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  std::string line;
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines->push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  if (!line.empty()) lines->push_back(line);
  std::fclose(f);
  return true;
}

bool is_comment(const std::string& line) { return line.empty() || line[0] == '#'; }

int fail(const char* path, size_t line_no, const char* what) {
  std::fprintf(stderr, "%s:%zu: %s\n", path, line_no, what);
  return 1;
}

int write_bytes(const char* path, const std::string& bytes) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    std::fprintf(stderr, "%s: cannot write\n", path);
    if (f != nullptr) std::fclose(f);
    return 1;
  }
  return std::fclose(f) == 0 ? 0 : 1;
}

int build_table(const char* source, const char* out) {
  std::vector<std::string> lines;
  if (!read_lines(source, &lines)) return fail(source, 0, "cannot read");
  std::string table;
  bool char_seen[256] = {};
  bool pattern_seen[256] = {};
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string& line = lines[i];
    if (is_comment(line)) continue;
    size_t gap = line.find(' ');
    if (gap == std::string::npos) return fail(source, i + 1, "expected: dots character");
    std::string dots = line.substr(0, gap);
    std::string name = line.substr(line.find_first_not_of(' ', gap));
    unsigned char byte = 0;
    if (dots != "0") {
      for (char d : dots) {
        if (d < '1' || d > '6' || (byte & DOT_BITS[d - '0']) != 0) return fail(source, i + 1, "bad dots");
        byte |= DOT_BITS[d - '0'];
      }
    }
    unsigned char c = name == "SPACE" ? ' ' : static_cast<unsigned char>(name[0]);
    if (name != "SPACE" && name.size() != 1) return fail(source, i + 1, "one character, or SPACE");
    if (c < 0x20 || c > 0x5F) return fail(source, i + 1, "character outside 0x20-0x5F");
    if (char_seen[c] || pattern_seen[byte]) return fail(source, i + 1, "character or dots repeated");
    char_seen[c] = pattern_seen[byte] = true;
    table += static_cast<char>(byte);
    table += static_cast<char>(c);
  }
  if (table.size() != 128) return fail(source, lines.size(), "need exactly 64 entries");
  return write_bytes(out, table);
}

int build_messages(const char* source, const char* out) {
  std::vector<std::string> lines;
  if (!read_lines(source, &lines)) return fail(source, 0, "cannot read");
  std::string text;
  int expected = 1;
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string& line = lines[i];
    if (is_comment(line)) continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos || std::to_string(expected) != line.substr(0, tab)) {
      return fail(source, i + 1, "expected the next message number and a tab");
    }
    text += line.substr(tab + 1) + "\r\n";
    expected++;
  }
  return write_bytes(out, text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "dic") == 0) return build_table(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "msg") == 0) return build_messages(argv[2], argv[3]);
  std::fprintf(stderr, "usage: zodiemb_data dic|msg SOURCE OUT\n");
  return 2;
}
