// Writing the settings into the configuration file (see config_writer.h).
#include "editor/app/config_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "editor/files/file_copy.h"
#include "editor/ground/configuration.h"
#include "platform/file.h"
#include "platform/file_replace.h"

namespace {

// The options written, in the order the kit's example lists them; the
// value of each comes from the settings in force.
struct WrittenOption {
  const char* prefix;
  long (*value)();
};
long shown_chord_time() { return static_cast<long>(settings.chord_timeout / settings.timeout_scale); }
constexpr WrittenOption WRITTEN_OPTIONS[] = {
    {"-m=", [] { return static_cast<long>(settings.cells_per_line); }},
    {"-p=", [] { return static_cast<long>(settings.lines_per_page); }},
    {"-i=", [] { return static_cast<long>(settings.insert_mode); }},
    {"-d=", [] { return static_cast<long>(settings.announce_edits); }},
    {"-g=", [] { return static_cast<long>(settings.latin_letters); }},
    {"-b=", [] { return static_cast<long>(settings.backup_on_save); }},
    {"-l=", [] { return static_cast<long>(settings.keep_log); }},
    {"-s=", [] { return static_cast<long>(settings.timeout_scale); }},
    {"-a=", shown_chord_time},  // read back times the scale
    {"-q=", [] { return static_cast<long>(settings.index_width); }},
    {"-x=", [] { return static_cast<long>(settings.device_on); }},
    {"-y=", [] { return static_cast<long>(settings.device_keys); }},
    {"-z=", [] { return static_cast<long>(settings.display_width); }},
    {"-k=", [] { return static_cast<long>(settings.dot_layout); }},
};
constexpr int OPTION_COUNT = sizeof WRITTEN_OPTIONS / sizeof WRITTEN_OPTIONS[0];
constexpr int LINE_CAP = 2048;  // lines of the file, counted (a longer file is too large)

// One line of the text: where it starts and how long it is with its end.
struct Line {
  size_t start, length;
};

// The bounded output the new text is built in.
struct Output {
  char* at;
  size_t cap, used;
  bool full;
};

void put(Output* o, const char* bytes, size_t n) {
  if (o->full || o->used + n > o->cap) {
    o->full = true;
    return;
  }
  std::memcpy(o->at + o->used, bytes, n);
  o->used += n;
}

bool starts_with(const char* text, size_t n, const char* prefix) {
  size_t k = std::strlen(prefix);
  return n >= k && std::memcmp(text, prefix, k) == 0;
}

// The option line for option i with its value, and the line end.
void put_option(Output* o, int i, const char* line_end) {
  char line[32];
  int n = std::snprintf(line, sizeof line, "%s%ld%s", WRITTEN_OPTIONS[i].prefix, WRITTEN_OPTIONS[i].value(), line_end);
  put(o, line, static_cast<size_t>(n));
}

}  // namespace

long config_text_with_settings(const char* text, size_t n, char* out, size_t cap) {
  static Line lines[LINE_CAP];
  int count = 0;
  for (size_t at = 0; at < n;) {
    if (count == LINE_CAP) return -1;
    const void* nl = std::memchr(text + at, '\n', n - at);
    size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - text) + 1 : n;
    lines[count++] = {at, end - at};
    at = end;
  }
  // New lines end as the file's first line does (CR LF or LF).
  const char* line_end = count > 0 && lines[0].length >= 2 && text[lines[0].length - 2] == '\r' ? "\r\n" : "\n";
  int active[OPTION_COUNT];   // the last line that sets the option, -1 if none
  int example[OPTION_COUNT];  // the last switched-off example (" -x=..."), -1 if none
  for (int i = 0; i < OPTION_COUNT; i++) {
    active[i] = example[i] = -1;
    for (int k = 0; k < count; k++) {
      const char* l = text + lines[k].start;
      if (starts_with(l, lines[k].length, WRITTEN_OPTIONS[i].prefix)) active[i] = k;
      else if (lines[k].length > 0 && l[0] == ' ' && starts_with(l + 1, lines[k].length - 1, WRITTEN_OPTIONS[i].prefix))
        example[i] = k;
    }
  }
  Output o = {out, cap, 0, false};
  for (int k = 0; k < count; k++) {
    const char* l = text + lines[k].start;
    int replaced = -1;
    for (int i = 0; i < OPTION_COUNT; i++)
      if (active[i] == k) replaced = i;
    if (replaced >= 0) {
      put_option(&o, replaced, line_end);
    } else {
      put(&o, l, lines[k].length);
      if (k == count - 1 && lines[k].length > 0 && l[lines[k].length - 1] != '\n') put(&o, line_end, std::strlen(line_end));
    }
    for (int i = 0; i < OPTION_COUNT; i++)
      if (active[i] < 0 && example[i] == k) put_option(&o, i, line_end);
  }
  for (int i = 0; i < OPTION_COUNT; i++)
    if (active[i] < 0 && example[i] < 0) put_option(&o, i, line_end);
  return o.full ? -1 : static_cast<long>(o.used);
}

namespace {

// The file's text into area; its length, or -1 (errno set) when it cannot be
// read, -2 when it is too large. A missing file is an empty text.
long read_text(const char* path, char* area, size_t cap) {
  FILE* f = dos_fopen(path, "rb");
  if (f == nullptr) return errno == ENOENT ? 0 : -1;
  size_t n = std::fread(area, 1, cap, f);
  bool failed = std::ferror(f) != 0;
  bool more = !failed && std::fgetc(f) != EOF;
  std::fclose(f);
  if (failed) return -1;
  return more ? -2 : static_cast<long>(n);
}

// Writes the text beside path, forces it to the disk and renames it over
// path (platform/file_replace; a link at path is followed); on a failure the
// old file stays and nothing is left beside it.
int replace_with(const char* path, const char* text, size_t n) {
  FileReplacement r;
  if (replace_begin(path, REPLACE_THROUGH_LINK, nullptr, &r) != REPLACE_OK) return CONFIG_WRITE_FAILED;
  if (std::fwrite(text, 1, n, r.out) != n) {
    replace_abandon(&r);
    return CONFIG_WRITE_FAILED;
  }
  return replace_commit(&r) == REPLACE_OK ? CONFIG_WRITE_OK : CONFIG_WRITE_FAILED;
}

}  // namespace

int write_config(const char* path) {
  static char old_text[CONFIG_TEXT_CAP];
  static char new_text[CONFIG_TEXT_CAP];
  errno = 0;
  long n = read_text(path, old_text, sizeof old_text);
  if (n == -2) return CONFIG_WRITE_TOO_LARGE;
  if (n < 0) return CONFIG_WRITE_FAILED;
  long m = config_text_with_settings(old_text, static_cast<size_t>(n), new_text, sizeof new_text);
  if (m < 0) return CONFIG_WRITE_TOO_LARGE;
  return replace_with(path, new_text, static_cast<size_t>(m));
}
