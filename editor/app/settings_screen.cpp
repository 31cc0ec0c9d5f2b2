// The settings screen.
#include "editor/app/settings_screen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "editor/app/config_reader.h"
#include "editor/app/config_writer.h"
#include "editor/device/braille_output.h"
#include "editor/device/device_keys.h"
#include "editor/display/messages.h"
#include "editor/ground/configuration.h"
#include "editor/ground/editor_state.h"
#include "editor/ground/keyboard.h"
#include "platform/console_in.h"
#include "platform/console_out.h"


namespace {

// A setting switched by a letter: upper case sets 1 (message on), lower
// case sets 0 (message off).
struct Switch {
  uint8_t on_key;
  int16_t EditorSettings::*field;
  int on_message;
  int off_message;
};
constexpr Switch switches[] = {
    {'B', &EditorSettings::backup_on_save, MSG_BACKUP_ON, MSG_BACKUP_OFF},
    {'D', &EditorSettings::announce_edits, MSG_ANNOUNCE_ON, MSG_ANNOUNCE_OFF},
    {'E', &EditorSettings::show_text, MSG_TEXT_ON, MSG_TEXT_OFF},
    {'G', &EditorSettings::latin_letters, MSG_LATIN_ON, MSG_LATIN_OFF},
    {'Y', &EditorSettings::dot_layout, MSG_COLUMN_DOTS, MSG_PLAIN_DOTS},
    {'J', &EditorSettings::kanji_lookup, MSG_KANJI_ON, MSG_KANJI_OFF},
};

// Summary lines of a setting: the first message when it is 1, else the second.
struct SummaryLine {
  int16_t EditorSettings::*field;
  int on_message;
  int off_message;
};

// What came of a prompt.
enum Typed { TYPED_EMPTY, TYPED_TEXT, TYPED_CANCELLED };

// Reads a typed line; the end of input counts as an empty line. The prompt
// and the line typed after it go once the line is in: the feedback on row
// 24 says what became of it. Esc (or F2 to F8) cancels: MSG_CANCELLED, and
// the setting stays as it was.
Typed read_typed_line(char* line) {
  int n = read_answer(line, SETTINGS_LINE_CAP);
  if (n == LINE_CANCELLED) {
    show_message(MSG_CANCELLED);
    return TYPED_CANCELLED;
  }
  if (n <= 0) return TYPED_EMPTY;
  return TYPED_TEXT;
}

long shown_timeout() { return static_cast<long>(settings.chord_timeout / settings.timeout_scale); }

// Shows a number on the device after device message n.
void device_number(int n, long value) {
  std::snprintf(device_param, DEVICE_TEXT_CAP, " #%ld", value);
  braille_number(device_param);
  device_message(n);
}

void ask_timeout() {
  device_number(DEVMSG_TIMEOUT, shown_timeout());
  show_formatted(MSG_TIMEOUT_ASK, shown_timeout());
  char line[SETTINGS_LINE_CAP];
  Typed typed = read_typed_line(line);
  if (typed == TYPED_TEXT)
    settings.chord_timeout = set_chord_timeout(settings.chord_timeout, line);
  else if (typed == TYPED_EMPTY)
    show_formatted(MSG_TIMEOUT_KEPT, shown_timeout());
}

void measure_timeout() {
  settings.chord_timeout = set_chord_timeout(settings.chord_timeout, "");
  wait_seconds(1);
}

void ask_advance() {
  device_message(DEVMSG_ADVANCE);
  show_message(MSG_ADVANCE_ASK);
  char line[SETTINGS_LINE_CAP];
  Typed typed = read_typed_line(line);
  if (typed == TYPED_CANCELLED) return;
  if (typed == TYPED_TEXT) {
    int32_t v = read_decimal(line);
    // A negative or absurd interval is refused and the old one kept.
    if (v >= 0 && v <= INT16_MAX) settings.advance_seconds = static_cast<int16_t>(v);
  }
  device_number(DEVMSG_ADVANCE, settings.advance_seconds);
  show_formatted(MSG_ADVANCE_SET, static_cast<int>(settings.advance_seconds));
}

// Lines per page or cells per line: a typed number from 1 to 99 (what a
// document header can hold) replaces the value; anything else keeps it.
void ask_format_value(int16_t EditorSettings::*field, int ask, int set, int most = HEADER_FIELD_MAX) {
  show_formatted(ask, static_cast<int>(settings.*field));
  char line[SETTINGS_LINE_CAP];
  Typed typed = read_typed_line(line);
  if (typed == TYPED_CANCELLED) return;
  if (typed == TYPED_TEXT) {
    int32_t v = read_decimal(line);
    if (v >= 1 && v <= most) settings.*field = static_cast<int16_t>(v);
  }
  show_formatted(set, static_cast<int>(settings.*field));
}

// Z: the cells of the device's display, 1 to the widest a packet serves;
// the edit screens show the line in windows of the new width.
void ask_display_width() {
  ask_format_value(&EditorSettings::display_width, MSG_WIDTH_ASK, MSG_WIDTH_SET, DISPLAY_WIDTH_MAX);
}

void device_off() {
  show_message(MSG_DEVICE_OFF);
  if (settings.device_on == 1) {
    device_message(DEVMSG_END);
    wait_seconds(1);
    device_close();
  }
  settings.device_on = 0;
}

void device_on() {
  show_message(MSG_DEVICE_ON);
  if (settings.device_on != 0) return;
  int opened = device_open();
  if (opened == DEVOPEN_BAD_WIDTH) {
    show_formatted(MSG_DISPLAY_WIDTH_REFUSED, static_cast<int>(settings.display_width));
  }
  if (opened == DEVOPEN_OK) {
    settings.device_on = 1;
    wait_seconds(1);
  }
}

void show_summary() {
  clear_lines(3, 22);
  device_message(DEVMSG_SETTINGS);
  show_message(MSG_SUMMARY);
  show_message(MSG_AFTER_KEY);
  auto either = [](int16_t value, int on, int off) { show_message(value == 1 ? on : off); };
  if (settings.device_on == 0) {
    show_message(MSG_SUMMARY_NO_DEVICE);
  } else {
    show_message(MSG_SUMMARY_DEVICE);
    either(settings.device_keys, MSG_SUMMARY_KEYS_ON, MSG_SUMMARY_KEYS_OFF);
    either(settings.dot_layout, MSG_SUMMARY_COLUMN_DOTS, MSG_SUMMARY_PLAIN_DOTS);
    either(settings.show_text, MSG_SUMMARY_TEXT_ON, MSG_SUMMARY_TEXT_OFF);
  }
  either(settings.latin_letters, MSG_SUMMARY_LATIN_ON, MSG_SUMMARY_LATIN_OFF);
  either(settings.kanji_lookup, MSG_SUMMARY_KANJI_ON, MSG_SUMMARY_KANJI_OFF);
  if (settings.chord_timeout == 0)
    show_message(MSG_SUMMARY_NO_TIMEOUT);
  else
    show_formatted(MSG_SUMMARY_TIMEOUT, shown_timeout());
  show_formatted(MSG_SUMMARY_ADVANCE, static_cast<int>(settings.advance_seconds));
  static const SummaryLine flags[] = {
      {&EditorSettings::keep_log, MSG_SUMMARY_LOG_ON, MSG_SUMMARY_LOG_OFF},
      {nullptr, MSG_SUMMARY_READ_ONLY, MSG_SUMMARY_WRITABLE},  // read_only lives in the editor state
      {&EditorSettings::backup_on_save, MSG_SUMMARY_BACKUP_ON, MSG_SUMMARY_BACKUP_OFF},
      {&EditorSettings::insert_mode, MSG_SUMMARY_INSERT, MSG_SUMMARY_OVERWRITE},
      {&EditorSettings::announce_edits, MSG_SUMMARY_ANNOUNCE_ON, MSG_SUMMARY_ANNOUNCE_OFF},
  };
  for (const SummaryLine& f : flags)
    either(f.field ? settings.*f.field : read_only, f.on_message, f.off_message);
  show_formatted(MSG_SUMMARY_PAGE_FORMAT, static_cast<int>(settings.lines_per_page),
                 static_cast<int>(settings.cells_per_line));
  show_formatted(MSG_SUMMARY_DOCUMENT, document_name);
}

// W: the settings in force into the configuration file, for the next start.
void write_settings() {
  char name[NAME_CAP];
  if (build_name(name, NAME_CAP, prog_base, "cfg") != 0) {
    show_message(MSG_FILE_FAILED);
    return;
  }
  int rc = write_config(name);
  char shown[2 * NAME_CAP];
  console_name_text(name, shown, sizeof shown);
  if (rc == CONFIG_WRITE_OK) {
    show_formatted(MSG_CONFIG_WRITTEN, shown);
    return;
  }
  char why[256];
  std::snprintf(why, sizeof why, "%s",
                rc == CONFIG_WRITE_TOO_LARGE ? get_message(MSG_CONFIG_TOO_LARGE) : std::strerror(errno));
  show_formatted(MSG_CONFIG_FAILED, shown, why);
}

// Acts on a switch key; false when the key is not one.
bool apply_switch(uint8_t key) {
  for (const Switch& s : switches) {
    if (key == s.on_key) {
      settings.*s.field = 1;
      show_message(s.on_message);
      return true;
    }
    if (key == s.on_key + 32) {
      settings.*s.field = 0;
      show_message(s.off_message);
      return true;
    }
  }
  return false;
}

// Acts on one menu key. Returns false when the screen is to be left.
bool act(uint8_t key) {
  if (key == 'H' || key == 'h' || (key == 0 && ext_key == SCAN_F1)) {
    help_request = 1;
    return false;
  }
  if (apply_switch(key)) return true;
  switch (key) {
    case 'A': case 'a': ask_timeout(); break;
    case 'S': case 's': measure_timeout(); break;
    case 'X': case 'x': ask_advance(); break;
    case 'P': case 'p':
      ask_format_value(&EditorSettings::lines_per_page, MSG_LINES_ASK, MSG_LINES_SET);
      break;
    case 'K': case 'k':
      ask_format_value(&EditorSettings::cells_per_line, MSG_CELLS_ASK, MSG_CELLS_SET);
      break;
    case 'R': device_on(); break;
    case 'r': device_off(); break;
    case 'T':
      if (settings.device_on == 1) {
        settings.device_keys = 1;
        show_message(MSG_KEYS_ON);
      }
      break;
    case 't':
      settings.device_keys = 0;
      show_message(MSG_KEYS_OFF);
      break;
    case 'W': case 'w': write_settings(); break;
    case 'Z': case 'z': ask_display_width(); break;
    case ' ': show_summary(); break;
    default: break;
  }
  return true;
}

// The next menu key: the pending key if there is one, else a key from the
// PC keyboard or the device.
uint8_t next_key() {
  if (pending_key != 0) {
    uint8_t k = pending_key;
    pending_key = 0;
    ext_key = 0;
    return k;
  }
  return get_any_key();
}

}  // namespace


// The summary and the feedback of a key stay on the screen until the next
// key: rows 3 to 22 are erased and the prompt shown again only when that
// key has come, not before it is read.
void edit_settings() {
  device_message(DEVMSG_SETTINGS);
  show_message(MSG_SETTINGS_TITLE);
  clear_lines(3, 22);
  show_message(MSG_MENU_PROMPT);
  for (;;) {
    uint8_t key = next_key();
    if (key == CHAR_TAB) ProgramMode = MODE_EDIT;
    if (ProgramMode != MODE_SETTINGS) break;
    clear_lines(3, 22);
    show_message(MSG_MENU_PROMPT);
    show_message(MSG_AFTER_KEY);
    if (!act(key) || ProgramMode != MODE_SETTINGS) break;  // F2-F8 at a prompt leave too
  }
  if (settings.device_on == 0 && settings.device_keys != 0) settings.device_keys = 0;
}
