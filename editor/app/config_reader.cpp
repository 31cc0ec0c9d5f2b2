// Reading the configuration file and the log as option files, and the chord
// time calculator (see config_reader.h).
#include "editor/app/config_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "editor/device/device_keys.h"
#include "editor/display/messages.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "editor/ground/keyboard.h"
#include "platform/console_out.h"
#include "platform/file.h"

// ------------------------------------------------------------ load_config

namespace {

constexpr int CONFIG_LINE_CAP = 512;  // a line is read in pieces of 511 characters
constexpr char UTF8_BOM[] = "\xEF\xBB\xBF";

// One line (or piece) without its line feed; false at the end. A UTF-8
// byte order mark before the first line is no part of it.
bool read_config_line(FILE* f, char* line) {
  bool first = std::ftell(f) == 0;
  if (std::fgets(line, CONFIG_LINE_CAP, f) == nullptr) return false;
  if (first && std::strncmp(line, UTF8_BOM, 3) == 0) std::memmove(line, line + 3, std::strlen(line + 3) + 1);
  size_t n = std::strlen(line);
  if (n > 0 && line[n - 1] == '\n') line[n - 1] = '\0';
  return true;
}

// The kit ships its configuration as UTF-8; one from a DOS kit is
// Shift-JIS. Option names and numbers are ASCII in both, so only a "-o="
// name needs to know: 1 when the whole file is valid UTF-8 (the file is
// rewound after the look).
bool file_is_utf8(FILE* f) {
  int need = 0;  // continuation bytes still due
  int c;
  bool valid = true;
  while (valid && (c = std::fgetc(f)) != EOF) {
    if (need > 0) {
      valid = (c & 0xC0) == 0x80;
      --need;
    } else if (c >= 0xC2 && c <= 0xF4) {
      need = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    } else {
      valid = c < 0x80;
    }
  }
  std::rewind(f);
  return valid && need == 0;
}

// Applies an option line; a "-o=" name of a Shift-JIS file is first turned
// into UTF-8, the encoding of this system's file names.
int apply_config_line(const char* line, bool utf8) {
  if (utf8 || std::strncmp(line, "-o=", 3) != 0) return apply_option(line);
  static char converted[3 + SJIS_UTF8_MAX_GROWTH * CONFIG_LINE_CAP];
  SjisTranscoder t;
  sjis_transcoder_reset(&t);
  size_t n = std::strlen(line + 3);
  size_t out = sjis_to_utf8(&t, line + 3, n, converted + 3, sizeof converted - 4);
  out += sjis_transcoder_finish(&t, converted + 3 + out, sizeof converted - 4 - out);
  std::memcpy(converted, "-o=", 3);
  converted[3 + out] = '\0';
  return apply_option(converted);
}

// 32-bit signed arithmetic that wraps as the original did, without undefined
// behaviour.
int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Waits for the line-feed key after a start-up measurement. Every other key
// is read and ignored (also one that would change the mode); at the end of
// input there is nothing more to wait for.
void wait_for_line_feed() {
  int16_t mode = ProgramMode;
  for (;;) {
    if (input_ended()) break;
    uint8_t key = get_key();
    ProgramMode = mode;
    if (key == CHAR_LF) break;
  }
}

// Opens the device link when the options turned the device on.
void apply_device_rules(int16_t device_was_on) {
  if (settings.device_on != 0 && settings.device_on != 1) settings.device_on = 0;
  int16_t on_now = settings.device_on;
  if (on_now == 1 && device_was_on != 1) {
    int opened = device_open();
    if (opened == DEVOPEN_BAD_WIDTH) {
      show_formatted(MSG_DISPLAY_WIDTH_REFUSED, static_cast<int>(settings.display_width));
    }
    if (opened != DEVOPEN_OK) settings.device_on = 0;
  } else if (on_now == 0 && device_was_on == 1) {
    device_close();  // a later file switched the device off: release the port
  }
  if (on_now == 1) wait_seconds(1);
  if (settings.device_on == 0) settings.device_keys = 0;
}

}  // namespace

void load_config(int which) {
  char name[NAME_CAP];
  if (build_name(name, NAME_CAP, prog_base, which == CONFIG_LOG ? "log" : "cfg") != 0) return;
  FILE* f = dos_fopen(name, "rt");
  if (f == nullptr) return;
  char line[CONFIG_LINE_CAP];
  int16_t device_was_on = settings.device_on;
  bool utf8 = file_is_utf8(f);
  while (read_config_line(f, line)) {
    if (apply_config_line(line, utf8) < 0) show_message(MSG_FILE_FAILED);
  }
  apply_device_rules(device_was_on);
  std::rewind(f);
  int measured = 0;
  while (read_config_line(f, line)) {
    if (std::strncmp(line, "-a=i", 4) == 0) {
      settings.chord_timeout = set_chord_timeout(settings.chord_timeout, line + 3);
      show_message(MSG_MEASURE_DONE);
      if (!measured) wait_for_line_feed();
      measured = 1;
    } else if (std::strncmp(line, "-a=", 3) == 0) {
      settings.chord_timeout = wrap32(static_cast<int64_t>(read_decimal(line + 3)) * settings.timeout_scale);
    }
  }
  std::fclose(f);
}

// ------------------------------------------------------ set_chord_timeout

namespace {

// Shows the value set: device_param with the number (and the start-up
// reminder), then the device message and message 19.
void announce_chord_time(int32_t v, int startup, int device_message_number) {
  long shown = static_cast<long>(v / settings.timeout_scale);
  std::snprintf(device_param, DEVICE_TEXT_CAP, startup ? " #%ld CTRL5RET" : " #%ld", shown);
  braille_number(device_param);
  if (device_message_number == 14) {
    device_message(DEVMSG_TIMEOUT);
    show_formatted(MSG_TIMEOUT_SET, shown);
  } else {
    show_formatted(MSG_TIMEOUT_SET, shown);
    device_message(DEVMSG_TIMEOUT_MEASURE);
  }
}

int32_t calculate(int32_t v, const char* t) {
  int64_t n = read_decimal(t + 1);
  int64_t scale = settings.timeout_scale;
  int64_t r;
  switch (t[0]) {
    case '+': r = static_cast<int64_t>(v) + wrap32(n * scale); break;
    case '-': r = static_cast<int64_t>(v) - wrap32(n * scale); break;
    case '*': r = static_cast<int64_t>(v) * n; break;
    case '/': r = n == 0 ? v : static_cast<int64_t>(v) / n; break;  // by 0: unchanged
    case '%': r = wrap32(static_cast<int64_t>(v) * n) / 100; break;
    default: r = static_cast<int64_t>(read_decimal(t)) * scale; break;
  }
  int32_t result = wrap32(r);
  return result < 0 ? 0 : result;
}

}  // namespace

int32_t set_chord_timeout(int32_t value, const char* text) {
  int startup = 0;
  if (text[0] == 'i') {
    startup = 1;
    ++text;
  } else if (text[0] != '\0') {
    int32_t v = calculate(value, text);
    announce_chord_time(v, 0, 14);
    return v;
  }
  // Measure: the polls between the user's Enter and the next key.
  device_message(DEVMSG_TIMEOUT_MEASURE);
  show_message(MSG_MEASURE_FIRST);
  show_message(MSG_MEASURE_SECOND);
  console_flush();
  int32_t v = 0;
  int first = read_console_key();
  if (first == CHAR_CR || first == CHAR_LF) {
    // The polls (milliseconds) until the next key, waited for without using
    // the processor.
    int waited = 0;
    while (wait_for_input(-1, &waited) == 0) {
      if (v < INT32_MAX - waited) v += waited;
    }
    if (v < INT32_MAX - waited) v += waited;
  }
  if (startup && text[0] != '\0') {
    v = calculate(v, text);
    announce_chord_time(v, startup, 14);
    return v;
  }
  announce_chord_time(v, startup, 15);
  flush_keyboard(0);
  return v;
}
