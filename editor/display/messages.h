// Every text the editor shows: the message catalogue (numbered messages and
// the help text of each screen) and the device message file (the same in
// braille cells for the device's display), with the helpers that read and
// show them and the small screen operations built on ANSI sequences.
//
// State owned here: catalogue and device_messages (the open files and the
// remembered places of their numbered lists), message_text (the prepared
// text of the last message read), device_text (the cells of one device
// line while it is prepared), device_param (cells a caller appends to the
// next device message) and the numbered messages kept in memory after the
// first lookup (read again when another catalogue is opened).
// reset_messages puts them back to their initial values.
// Invariants: a remembered place, once found, is the offset of the line
// "#99" (catalogue) or "9 9 " (device file) and is never searched again;
// device_param is empty except between a caller's filling it and the next
// device_message; every buffer write is bounded by its capacity.
// Calls: platform/console_out (output), the shared editor state
// (ProgramMode, ext_key), configuration (device_on, display_width), keyboard
// (get_key, flush_keyboard, read_console_line) and the device protocol
// (send_cell_text, get_any_key, flush_any_key, device_flush).
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/message_format.h"

// The messages' names (MSG_...), written at build time from
// data/zodi.msg.names and checked against the catalogue.
#include "editor/display/message_names.h"

constexpr int CATALOGUE_LINE_CAP = 512;   // a catalogue line: at most 511 characters
constexpr int DEVICE_LINE_CAP = 256;      // a device line: at most 255 characters
constexpr int DEVICE_TEXT_CAP = 256;      // device text buffer and device_param

// The numbered list of each file is found once; place is then its offset.
struct MessageCatalogue {
  FILE* file;        // open for the run (same handle as catalogue_file)
  long list_place;   // offset of the section line of 99, or -1 while not found
};
struct DeviceMessageFile {
  FILE* file;        // open for the run (same handle as kgs_file)
  long list_place;   // offset of the "9 9 " line, or -1 while not found
};

extern MessageCatalogue catalogue;
extern DeviceMessageFile device_messages;
extern char device_text[DEVICE_TEXT_CAP];
extern char device_param[DEVICE_TEXT_CAP];

void reset_messages();

// Opens "%smsg" and "%skgs" (text, read). 0, or -1 when it cannot be opened.
[[nodiscard]] int open_catalogue(const char* path);
[[nodiscard]] int open_device_messages(const char* path);
void close_messages();

// Prints message n as it stands ("%" signs included); nothing if missing.
void show_message(int n);

// Message n prepared for use as a format: CR and LF removed, the first ".CR"
// and the rest of the line replaced by "." and a line feed. Empty when
// missing. Valid until the next catalogue read.
const char* get_message(int n);

// Message n formatted with the values by the safe formatter of
// common/message_format: %d and %ld (with flags, width and precision) take a
// number, %s a text, %% is a "%". A conversion without a value of its kind,
// or any other conversion, is copied as it stands, so a catalogue that holds
// other conversions than its callers pass (an edited one) shows them
// instead of reading values that were never given. The kit's catalogue is
// checked at build time to match its callers exactly.
void format_message_args(char* out, int cap, int n, const MessageArg* args, int count);
void show_formatted_args(int n, const MessageArg* args, int count);

// show_formatted(n, values...): prints message n formatted with the values.
template <typename... Values>
void show_formatted(int n, Values... values) {
  const MessageArg args[] = {message_arg(values)..., MessageArg{false, 0, nullptr}};
  show_formatted_args(n, args, static_cast<int>(sizeof...(Values)));
}

// format_message(out, cap, n, values...): the same into out (at most cap-1
// bytes, cut when longer).
template <typename... Values>
void format_message(char* out, int cap, int n, Values... values) {
  const MessageArg args[] = {message_arg(values)..., MessageArg{false, 0, nullptr}};
  format_message_args(out, cap, n, args, static_cast<int>(sizeof...(Values)));
}

// Help screen of the current ProgramMode (screen and device).
void show_help();

// Help lines of the current mode on the device; interactive: Up back to the
// first line, Down to the next, any other key stops.
void device_help(int interactive);

// The device's numbered messages in zodi.kgs (the kit's zodi.kgs.txt lists
// them with their meaning); DEVMSG_TEXT shows the cells in device_text.
enum DeviceMessage : int {
  DEVMSG_TEXT = 0,
  DEVMSG_END = 1,             // the editor ends, the display is let go
  DEVMSG_SAVE_ASK = 2,        // the question at the end
  DEVMSG_SAVED = 3,           // saved at the end
  DEVMSG_OPEN_NAME = 4,       // the name of another document
  DEVMSG_INSERT_PAGE = 5,
  DEVMSG_WRITE_PAGES = 6,
  DEVMSG_SPLIT_PAGE = 7,
  DEVMSG_SETTINGS = 8,
  DEVMSG_FILE_MENU = 9,
  DEVMSG_CANCELLED = 10,
  DEVMSG_DONE = 11,           // the end of help and of a file-menu command
  DEVMSG_PAGE_FORMAT = 12,
  DEVMSG_PAGE_NUMBERS = 13,
  DEVMSG_TIMEOUT = 14,        // the chord time-out was set
  DEVMSG_TIMEOUT_MEASURE = 15,
  DEVMSG_ADVANCE = 16,
  DEVMSG_COMMANDS = 17,
  DEVMSG_COPY = 18,
  DEVMSG_DIRECTORY = 19,
  DEVMSG_GO_TO_PAGE = 20,
  DEVMSG_REPORT = 21,
  DEVMSG_NUMBER_ON_FIRST_LINE = 22,
  DEVMSG_BLANKS_REMOVED = 23,
};

// Device message n (n >= 1) followed by device_param, or with n = 0 the cells
// already in device_text; device_param is emptied in every case.
void device_message(int n);

// From the first "#" on: digits 1-9 become A-I, 0 becomes J, "#" and "-"
// stay; the first other character ends the work.
void braille_number(char* text);

// Appends each character of src followed by a space (one cell each) to dest
// of capacity cap. Returns 0, or 1 when it was cut to fit.
int append_cells(char* dest, int cap, const char* src);

// Erases rows first to last and leaves the cursor at the start of first.
void clear_lines(int first, int last);

// The row of the prompts that ask for a typed line.
constexpr int LINE_PROMPT_ROW = 23;

// Reads the answer to a prompt on LINE_PROMPT_ROW (read_console_line, at
// most cap-1 bytes) and clears that row once the line is in, so that the
// prompt and the typed line never stand on the next screen; what became of
// the answer is told on row 24. Returns what read_console_line returned;
// out is empty when that was negative (the end of input, LINE_CANCELLED).
int read_answer(char* out, int cap);

// The row of the "press a key" prompts (the screen's last).
constexpr int KEY_PROMPT_ROW = 25;

// Shows message n (a prompt on KEY_PROMPT_ROW), waits for one key from the
// keyboard or the device and clears the prompt's row, so that it never
// stands under the next screen's texts. Returns the key (get_any_key).
uint8_t wait_for_key(int n);

// Section number of a catalogue section line ("#" and a decimal number).
int section_number(const char* line);
