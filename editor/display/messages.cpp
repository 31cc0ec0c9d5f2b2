// The message catalogue, the device message file and their helpers (see
// messages.h).
#include "editor/display/messages.h"

#include <cstring>

#include "editor/device/braille_output.h"
#include "editor/device/device_keys.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "editor/ground/keyboard.h"
#include "platform/console_out.h"
#include "platform/file.h"

MessageCatalogue catalogue = {nullptr, -1};
DeviceMessageFile device_messages = {nullptr, -1};
char device_text[DEVICE_TEXT_CAP];
char device_param[DEVICE_TEXT_CAP];

namespace {

constexpr int FORMAT_OUT_CAP = 2048;        // a formatted message with its values
constexpr int MESSAGE_SECTION = 99;
constexpr const char* DEVICE_LIST_MARK = "9 9 ";
constexpr long DEVICE_BODY_START = 64;

char message_text[CATALOGUE_LINE_CAP + 1];  // the last message, prepared

// The numbered messages as read from the catalogue, kept in memory after
// the first lookup so that showing a message reads no file. Entry k is the
// k-th line (or 511-character piece) after the section line of 99 that is
// not a comment, exactly as fgets gave it. When the catalogue holds more
// than fits, the entries beyond the last kept one are read from the file.
constexpr int MESSAGE_INDEX_CAP = 1024;
constexpr int MESSAGE_POOL_CAP = 64 * 1024;
struct MessageIndex {
  FILE* file;       // the catalogue the entries came from; nullptr: not built
  int count;        // entries kept
  bool complete;    // the catalogue ended after the last kept entry
  int start[MESSAGE_INDEX_CAP];  // where entry k starts in pool
  int used;                      // bytes of pool in use
  char pool[MESSAGE_POOL_CAP];   // the entries, each NUL-terminated
};
MessageIndex message_index;

// One catalogue line (or a 511-character piece of a longer one); false at
// the end of the file.
bool read_catalogue_line(char* line) {
  return std::fgets(line, CATALOGUE_LINE_CAP, catalogue.file) != nullptr;
}

bool is_comment(const char* line) { return line[0] == ';'; }

// Seeks to the section line of 99 and reads past it. false when the
// catalogue has none.
bool seek_message_list() {
  char line[CATALOGUE_LINE_CAP];
  if (catalogue.file == nullptr) return false;
  if (catalogue.list_place >= 0) {
    if (std::fseek(catalogue.file, catalogue.list_place, SEEK_SET) != 0) return false;
    return read_catalogue_line(line);
  }
  std::rewind(catalogue.file);
  for (;;) {
    long start = std::ftell(catalogue.file);
    if (!read_catalogue_line(line)) return false;
    if (is_comment(line)) continue;
    if (line[0] == '#' && section_number(line) == MESSAGE_SECTION) {
      catalogue.list_place = start;
      return true;
    }
  }
}

// Removes the CR and LF at the end; the first ".CR" and the rest become "."
// and a line feed.
void prepare(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) text[--n] = '\0';
  char* cr = std::strstr(text, ".CR");
  if (cr) std::memcpy(cr, ".\n", 3);
}

// Cuts a device line at its first CR or LF.
void cut_line(char* line) { line[std::strcspn(line, "\r\n")] = '\0'; }

bool read_device_line(char* line) {
  if (std::fgets(line, DEVICE_LINE_CAP, device_messages.file) == nullptr) return false;
  cut_line(line);
  return true;
}

// Seeks past the "9 9 " line (found once, then remembered).
bool seek_device_list() {
  char line[DEVICE_LINE_CAP];
  if (device_messages.file == nullptr) return false;
  if (device_messages.list_place >= 0) {
    if (std::fseek(device_messages.file, device_messages.list_place, SEEK_SET) != 0) return false;
    return read_device_line(line);
  }
  if (std::fseek(device_messages.file, DEVICE_BODY_START, SEEK_SET) != 0) return false;
  for (;;) {
    long start = std::ftell(device_messages.file);
    if (!read_device_line(line)) return false;
    if (std::strcmp(line, DEVICE_LIST_MARK) == 0) {
      device_messages.list_place = start;
      return true;
    }
  }
}

// The catalogue's texts may hold %d, %ld and %s; a width or a precision
// wider than the output is no format of ours (it would only pad for a long
// time to fill it) and is copied as it stands.
constexpr MessageRules CATALOGUE_RULES = {"d", "l", 1, FORMAT_OUT_CAP, false};

}  // namespace

void reset_messages() {
  catalogue = MessageCatalogue{nullptr, -1};
  message_index.file = nullptr;
  device_messages = DeviceMessageFile{nullptr, -1};
  device_text[0] = '\0';
  device_param[0] = '\0';
  message_text[0] = '\0';
}

int open_catalogue(const char* path) {
  catalogue.file = dos_fopen(path, "rt");
  catalogue.list_place = -1;
  message_index.file = nullptr;
  catalogue_file = catalogue.file;
  return catalogue.file ? 0 : -1;
}

int open_device_messages(const char* path) {
  device_messages.file = dos_fopen(path, "rt");
  device_messages.list_place = -1;
  kgs_file = device_messages.file;
  return device_messages.file ? 0 : -1;
}

void close_messages() {
  if (catalogue.file) std::fclose(catalogue.file);
  if (device_messages.file) std::fclose(device_messages.file);
  catalogue.file = device_messages.file = nullptr;
  catalogue_file = kgs_file = nullptr;
  message_index.file = nullptr;
}

int section_number(const char* line) { return static_cast<int>(read_decimal(line + 1)); }

namespace {

// Reads the numbered messages from the catalogue's position (just after the
// section line of 99) into message_index, as many as fit.
void build_message_index() {
  MessageIndex& ix = message_index;
  ix.file = catalogue.file;
  ix.count = 0;
  ix.used = 0;
  ix.complete = false;
  char line[CATALOGUE_LINE_CAP];
  while (read_catalogue_line(line)) {
    if (is_comment(line)) continue;
    int len = static_cast<int>(std::strlen(line)) + 1;
    if (ix.count >= MESSAGE_INDEX_CAP || len > MESSAGE_POOL_CAP - ix.used) return;
    ix.start[ix.count++] = ix.used;
    std::memcpy(ix.pool + ix.used, line, static_cast<size_t>(len));
    ix.used += len;
  }
  ix.complete = true;
}

// Message n found by reading the list from its start.
void read_message(int n) {
  if (!seek_message_list()) return;
  char line[CATALOGUE_LINE_CAP];
  int counted = 0;
  while (read_catalogue_line(line)) {
    if (is_comment(line)) continue;
    if (counted++ == n) {
      std::memcpy(message_text, line, std::strlen(line) + 1);
      prepare(message_text);
      return;
    }
  }
}

}  // namespace

const char* get_message(int n) {
  message_text[0] = '\0';
  if (n < 0 || catalogue.file == nullptr) return message_text;
  if (message_index.file != catalogue.file) {
    if (!seek_message_list()) return message_text;
    build_message_index();
  }
  const MessageIndex& ix = message_index;
  if (n < ix.count) {
    const char* line = ix.pool + ix.start[n];
    std::memcpy(message_text, line, std::strlen(line) + 1);
    prepare(message_text);
  } else if (!ix.complete) {
    read_message(n);
  }
  return message_text;
}

void show_message(int n) {
  const char* text = get_message(n);
  console_write(text, std::strlen(text));
}

void format_message_args(char* out, int cap, int n, const MessageArg* args, int count) {
  if (cap <= 0) return;
  format_message_text(get_message(n), args, count, CATALOGUE_RULES, out, cap);
}

void show_formatted_args(int n, const MessageArg* args, int count) {
  static char out[FORMAT_OUT_CAP];
  format_message_text(get_message(n), args, count, CATALOGUE_RULES, out, FORMAT_OUT_CAP);
  console_write(out, std::strlen(out));
}

void clear_lines(int first, int last) {
  for (int row = first; row <= last; ++row) console_printf("\x1b[%d;1H\x1b[0K", row);
  console_printf("\x1b[%d;1H", first);
}

int read_answer(char* out, int cap) {
  int n = read_console_line(out, cap);
  clear_lines(LINE_PROMPT_ROW, LINE_PROMPT_ROW);
  if (n < 0) out[0] = '\0';
  return n;
}

uint8_t wait_for_key(int n) {
  show_message(n);
  uint8_t key = get_any_key();
  clear_lines(KEY_PROMPT_ROW, KEY_PROMPT_ROW);
  return key;
}

void show_help() {
  int mode = ProgramMode;
  if (mode > 0) {
    clear_lines(4, 22);
    show_message(MSG_HELP_HEADING);
  }
  device_help(0);
  if (catalogue.file) {
    std::rewind(catalogue.file);
    char line[CATALOGUE_LINE_CAP];
    int section = 0;
    while (read_catalogue_line(line)) {
      if (is_comment(line)) continue;
      if (line[0] == '#') {
        section = section_number(line);
        if (section == MESSAGE_SECTION) break;  // the messages come last
        continue;
      }
      if (section == mode) console_write(line, std::strlen(line));
    }
  }
  device_help(1);
  device_message(DEVMSG_DONE);
  show_message(MSG_HELP_END);
  flush_any_key(1);
  clear_lines(4, 22);
  show_message(MSG_HELP_CLOSED);
}

void device_help(int interactive) {
  if (!settings.device_on || device_messages.file == nullptr) return;
  int mode = ProgramMode;
  char line[DEVICE_LINE_CAP];
  int section = 0;
  int seen_in_circle = 0;
  std::fseek(device_messages.file, DEVICE_BODY_START, SEEK_SET);
  for (;;) {
    if (!read_device_line(line)) {
      if (!seen_in_circle) break;  // a whole circle without a line of the mode
      std::fseek(device_messages.file, DEVICE_BODY_START, SEEK_SET);
      section = 0;
      seen_in_circle = 0;
      continue;
    }
    if (line[0] == '\0') continue;
    if (line[1] == '\0') {
      section = static_cast<int>(read_decimal(line));
      continue;
    }
    if (section != mode) continue;
    seen_in_circle = 1;
    std::memcpy(device_text, line, std::strlen(line) + 1);
    device_message(DEVMSG_TEXT);
    if (!interactive) break;
    uint8_t key = get_any_key();
    if (key == 0 && ext_key == SCAN_UP) {
      std::fseek(device_messages.file, DEVICE_BODY_START, SEEK_SET);
      section = 0;
      seen_in_circle = 0;
    } else if (!(key == 0 && ext_key == SCAN_DOWN)) {
      break;
    }
  }
  device_flush();
}

void device_message(int n) {
  if (!settings.device_on) {
    device_param[0] = '\0';
    return;
  }
  if (n > 0) {
    char line[DEVICE_LINE_CAP];
    int counted = 0;
    bool found = false;
    if (seek_device_list()) {
      while (read_device_line(line)) {
        if (line[0] == '\0') continue;
        if (++counted == n) {
          found = true;
          break;
        }
      }
    }
    if (!found) {
      device_param[0] = '\0';
      return;
    }
    std::memcpy(device_text, line, std::strlen(line) + 1);
    append_cells(device_text, DEVICE_TEXT_CAP, device_param);
  }
  device_param[0] = '\0';
  send_cell_text(device_text, DEVICE_TEXT_CAP);
}

void braille_number(char* text) {
  char* p = std::strchr(text, '#');
  if (!p) return;
  for (; *p; ++p) {
    if (*p == '#' || *p == '-') continue;
    if (*p >= '1' && *p <= '9') {
      *p = static_cast<char>('A' + (*p - '1'));
    } else if (*p == '0') {
      *p = 'J';
    } else {
      break;
    }
  }
}

int append_cells(char* dest, int cap, const char* src) {
  int len = static_cast<int>(std::strlen(dest));
  for (const char* s = src; *s; ++s) {
    if (len + 2 > cap - 1) return 1;
    dest[len++] = *s;
    dest[len++] = ' ';
    dest[len] = '\0';
  }
  return 0;
}
