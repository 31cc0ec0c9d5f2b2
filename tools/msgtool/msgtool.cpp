// msgtool: checks the editor's message catalogue source and writes the kit's
// catalogue. The source is UTF-8 with "\e" for the escape character; the kit
// file is Shift-JIS (code page 932) with CR LF line ends.
//
// Checks, each reported with its line number (and the run fails):
//   - every message number from 0 to the highest one the formats table or
//     the editor needs exists;
//   - each message holds exactly the conversions the formats table lists
//     for it, in order, and a message not listed holds no "%" at all (a wrong
//     conversion would make the editor read a value it was not given);
//   - help sections 0 to 8 exist;
//   - every line converts to code page 932.
//
// With --names it writes instead the header of the messages' names (one
// enumerator a name) from the names list, after checking that every line of
// the list is a number and a name "MSG_...", that the catalogue has a
// message of that number, and that no number or name is listed twice.
//
// usage: zodi-msgtool SOURCE FORMATS OUTPUT [HIGHEST]
//        zodi-msgtool --text SOURCE OUTPUT   (only the conversion, for the
//                                             kit's other text files)
//        zodi-msgtool --names SOURCE NAMES HEADER
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Line {
  int number;        // line number in the source
  std::string text;  // as written, "\e" expanded
};

std::string expand_escapes(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'e') {
      out += '\x1b';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

int section_of(const std::string& line) { return std::atoi(line.c_str() + 1); }

// The conversions of a text: "d", "ld", "s", or the whole unknown one.
// "%%" is no conversion.
std::vector<std::string> conversions(const std::string& t, bool* any_percent) {
  std::vector<std::string> out;
  *any_percent = false;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '%') continue;
    *any_percent = true;
    size_t j = i + 1;
    if (j < t.size() && t[j] == '%') {
      i = j;
      continue;
    }
    while (j < t.size() && std::strchr("-+ #0", t[j])) ++j;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
    if (j < t.size() && t[j] == '.') {
      ++j;
      while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
    }
    std::string conv;
    while (j < t.size() && std::strchr("hlLqjzt", t[j])) conv += t[j++];
    if (j < t.size()) conv += t[j];
    out.push_back(conv);
    i = j;
  }
  return out;
}

std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
  return s.empty() ? "(none)" : s;
}

bool to_cp932(iconv_t cd, const std::string& in, std::string* out) {
  out->clear();
  std::vector<char> buf(in.size() * 2 + 16);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = buf.data();
  size_t dst_left = buf.size();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) return false;
  out->assign(buf.data(), buf.size() - dst_left);
  return true;
}

// The source's lines, "\e" expanded; false when it cannot be read.
bool read_lines(const char* source, std::vector<Line>* lines) {
  std::ifstream f(source, std::ios::binary);
  if (!f) return false;
  std::string line;
  int number = 0;
  while (std::getline(f, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(Line{number, expand_escapes(line)});
  }
  return true;
}

// The number of messages in section 99, counted as the editor counts them
// (comment lines skipped); -1 when there is no section 99.
int message_count(const std::vector<Line>& lines) {
  int count = -1;
  for (const Line& l : lines) {
    if (!l.text.empty() && l.text[0] == ';') continue;
    if (count < 0) {
      if (!l.text.empty() && l.text[0] == '#' && section_of(l.text) == 99) count = 0;
      continue;
    }
    ++count;
  }
  return count;
}

bool is_message_name(const std::string& name) {
  if (name.size() <= 4 || name.compare(0, 4, "MSG_") != 0) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

}  // namespace

// The names list checked against the catalogue and written as a header.
int write_names(const char* source, const char* names_path, const char* header) {
  std::vector<Line> lines;
  if (!read_lines(source, &lines)) {
    std::fprintf(stderr, "msgtool: cannot read %s\n", source);
    return 1;
  }
  int count = message_count(lines);
  std::ifstream f(names_path);
  if (!f) {
    std::fprintf(stderr, "msgtool: cannot read %s\n", names_path);
    return 1;
  }
  std::map<int, std::string> by_number;
  std::map<std::string, int> by_name;
  int errors = 0;
  std::string line;
  for (int number = 1; std::getline(f, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::string where = std::string(names_path) + ":" + std::to_string(number) + ": ";
    std::istringstream in(line);
    int n = -1;
    std::string name, rest;
    if (!(in >> n >> name) || (in >> rest) || n < 0 || !is_message_name(name)) {
      std::fprintf(stderr, "%snot a message number and a name MSG_...\n", where.c_str());
      ++errors;
    } else if (n >= count) {
      std::fprintf(stderr, "%smessage %d is not in %s (it has %d)\n", where.c_str(), n, source,
                   count < 0 ? 0 : count);
      ++errors;
    } else if (by_number.count(n) != 0) {
      std::fprintf(stderr, "%smessage %d is named twice\n", where.c_str(), n);
      ++errors;
    } else if (by_name.count(name) != 0) {
      std::fprintf(stderr, "%s%s names two messages\n", where.c_str(), name.c_str());
      ++errors;
    } else {
      by_number[n] = name;
      by_name[name] = n;
    }
  }
  if (errors) return 1;
  std::string out =
      "// The numbers of the messages of zodi.msg the editor shows by name.\n"
      "// Written by zodi-msgtool from data/zodi.msg.names: edit that list.\n"
      "#pragma once\n\nenum : int {\n";
  for (const auto& [n, name] : by_number) out += "  " + name + " = " + std::to_string(n) + ",\n";
  out += "};\n";
  std::ofstream o(header, std::ios::binary | std::ios::trunc);
  o.write(out.data(), static_cast<std::streamsize>(out.size()));
  return o ? 0 : 1;
}

// UTF-8 text to code page 932 with CR LF line ends.
int convert_text(const char* source, const char* output) {
  std::ifstream f(source, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "msgtool: cannot read %s\n", source);
    return 1;
  }
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 1;
  std::string out, line, converted;
  int number = 0, errors = 0;
  while (std::getline(f, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!to_cp932(cd, line, &converted)) {
      std::fprintf(stderr, "%s:%d: not representable in code page 932\n", source, number);
      ++errors;
    }
    out += converted + "\r\n";
  }
  iconv_close(cd);
  if (errors) return 1;
  std::ofstream o(output, std::ios::binary | std::ios::trunc);
  o.write(out.data(), static_cast<std::streamsize>(out.size()));
  return o ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--text") == 0) return convert_text(argv[2], argv[3]);
  if (argc == 5 && std::strcmp(argv[1], "--names") == 0) return write_names(argv[2], argv[3], argv[4]);
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: msgtool SOURCE FORMATS OUTPUT [HIGHEST]\n"
                 "       msgtool --text SOURCE OUTPUT\n"
                 "       msgtool --names SOURCE NAMES HEADER\n");
    return 1;
  }
  const char* source = argv[1];
  int highest = argc > 4 ? std::atoi(argv[4]) : 153;
  int errors = 0;
  auto fail = [&](const std::string& where, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
    ++errors;
  };

  std::map<int, std::vector<std::string>> formats;
  {
    std::ifstream f(argv[2]);
    if (!f) {
      std::fprintf(stderr, "msgtool: cannot read %s\n", argv[2]);
      return 1;
    }
    std::string line;
    while (std::getline(f, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream in(line);
      int n;
      if (!(in >> n)) continue;
      std::vector<std::string> convs;
      for (std::string c; in >> c;) convs.push_back(c);
      formats[n] = convs;
      if (n > highest) highest = n;
    }
  }

  std::vector<Line> lines;
  if (!read_lines(source, &lines)) {
    std::fprintf(stderr, "msgtool: cannot read %s\n", source);
    return 1;
  }

  // Sections and messages, read as the editor reads them.
  bool help_seen[9] = {};
  int section = 0;
  bool in_messages = false;
  int message = 0;
  for (const Line& l : lines) {
    std::string where = std::string(source) + ":" + std::to_string(l.number);
    if (l.text.size() > 511) fail(where, "line longer than 511 bytes (the editor would split it)");
    if (!l.text.empty() && l.text[0] == ';') continue;
    if (!in_messages) {
      if (!l.text.empty() && l.text[0] == '#') {
        section = section_of(l.text);
        if (section == 99) in_messages = true;
        continue;
      }
      if (section >= 0 && section <= 8 && !l.text.empty()) help_seen[section] = true;
      continue;
    }
    bool any_percent = false;
    std::vector<std::string> got = conversions(l.text, &any_percent);
    auto want = formats.find(message);
    if (want == formats.end()) {
      if (any_percent) fail(where, "message " + std::to_string(message) + " is not a format: no \"%\" allowed");
    } else if (got != want->second) {
      fail(where, "message " + std::to_string(message) + " has conversions " + join(got) +
                      ", expected " + join(want->second));
    }
    ++message;
  }
  if (!in_messages) fail(source, "no section 99");
  if (message <= highest)
    fail(source, "messages end at " + std::to_string(message - 1) + "; numbers up to " +
                     std::to_string(highest) + " are needed");
  for (int s = 0; s <= 8; ++s)
    if (!help_seen[s]) fail(source, "help section " + std::to_string(s) + " is missing or empty");

  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "msgtool: no CP932 converter\n");
    return 1;
  }
  std::string out;
  for (const Line& l : lines) {
    std::string converted;
    if (!to_cp932(cd, l.text, &converted)) {
      fail(std::string(source) + ":" + std::to_string(l.number), "not representable in code page 932");
      continue;
    }
    out += converted + "\r\n";
  }
  iconv_close(cd);
  if (errors) return 1;
  std::ofstream o(argv[3], std::ios::binary | std::ios::trunc);
  o.write(out.data(), static_cast<std::streamsize>(out.size()));
  return o ? 0 : 1;
}
