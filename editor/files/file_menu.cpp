// The file menu (see file_menu.h).
#include "editor/files/file_menu.h"

#include <cctype>
#include <cstring>

#include "common/document_file.h"
#include "editor/device/device_keys.h"
#include "editor/display/messages.h"
#include "editor/document/edit_screen.h"
#include "editor/document/position.h"
#include "editor/files/file_copy.h"
#include "editor/files/page_transforms.h"
#include "editor/files/split_join.h"
#include "editor/ground/configuration.h"
#include "editor/ground/keyboard.h"
#include "platform/command.h"
#include "platform/console_in.h"
#include "platform/console_out.h"
#include "platform/file.h"
#include "platform/file_replace.h"

MenuCommand menu_command;

void reset_file_menu() {
  menu_command.kind = MENU_RUN_NONE;
  menu_command.argument[0] = '\0';
}

namespace {

constexpr int HANDOVER_LINE_CAP = NAME_CAP;
constexpr const char* HANDOVER_TEXT = "zodisub.txt";
constexpr const char* HANDOVER_SCRIPT = "zodisub.bat";
constexpr int SHOWN_NAME_CAP = 2 * NAME_CAP;  // a file name as the console shows it
constexpr int NOTICE_ROW = 24;                // what a command tells


// The bookmark keys and the message each one shows.
struct BookmarkKey {
  int key;
  int message;
};
constexpr BookmarkKey BOOKMARK_KEYS[BOOKMARK_COUNT] = {
    {'[', MSG_BOOKMARK_1_SET}, {']', MSG_BOOKMARK_2_SET}, {'{', MSG_BOOKMARK_3_SET}, {'}', MSG_BOOKMARK_4_SET}};

// Keeps what a command showed in the work area readable: the menu prompt
// clears it.
void wait_before_prompt() { (void)wait_for_key(MSG_BACK_TO_MENU); }

// The document as a stream for a command to read; nullptr with message 157
// when there is no memory for it.
FILE* open_document_stream() {
  FILE* in = document_stream();
  if (in == nullptr) show_message(MSG_WRITE_FAILED);
  return in;
}

// The scratch file emptied for a command's output; 0, or -1 with message
// 157.
int scratch_for_output() {
  if (empty_scratch() == 0) return 0;
  show_message(MSG_WRITE_FAILED);
  return -1;
}

// ---- after the page-range commands -------------------------------------

void after_page_command() {
  if (cancel_count == 0) device_message(DEVMSG_DONE);
  cancel_count = 0;
  (void)wait_for_key(MSG_PAGES_ANY_KEY);
  // The edit screen goes on at the start of the line the command left.
  go_line(line_start, 0);
}

// ---- C and D --------------------------------------------------------------

void prepare_copy() {
  device_message(DEVMSG_COPY);
  char shown[SHOWN_NAME_CAP];
  show_formatted(MSG_COPY_ASK, console_name_text(document_name, shown, sizeof shown));
  show_message(MSG_COPY_SECOND_LINE);
  char destination[NAME_CAP];
  if (read_answer(destination, NAME_CAP) < 0) return;  // input has ended: copy nothing
  menu_command.kind = MENU_RUN_COPY;
  std::memcpy(menu_command.argument, destination, std::strlen(destination) + 1);
}

void prepare_dir() {
  device_message(DEVMSG_DIRECTORY);
  menu_command.kind = MENU_RUN_DIR;
  menu_command.argument[0] = '\0';
}

// ---- F ----------------------------------------------------------------------

void show_page_format(int message) {
  std::snprintf(device_param, DEVICE_TEXT_CAP, " #%02d%02d", settings.cells_per_line,
                settings.lines_per_page);
  braille_number(device_param);
  device_message(DEVMSG_PAGE_FORMAT);
  show_formatted(message, static_cast<int>(settings.cells_per_line),
                 static_cast<int>(settings.lines_per_page));
}

void page_format() {
  show_page_format(115);
  char line[TYPED_NUMBER_CAP];
  read_answer(line, sizeof line);
  int16_t cells = 0;
  int16_t lines = 0;
  if (parse_page_format(line, &cells, &lines)) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d%02d", cells % 100, lines % 100);
    if (change_document(DOC_CELLS_PER_LINE_OFFSET, DOC_CELLS_PER_LINE_OFFSET + 4, digits, 4, 0, MARKS_FOLLOW,
                        line_start + 2 * cursor_col) == 0) {
      settings.cells_per_line = cells;
      settings.lines_per_page = lines;
      // The pages are counted anew; an undo would give back bytes counted
      // with the old format, so the history ends here.
      (void)store_set_lines_per_page(&work, lines);
      publish_position();
      end_change_history();
    }
  }
  show_page_format(116);
}

// ---- M ----------------------------------------------------------------------

void goto_page() {
  device_message(DEVMSG_GO_TO_PAGE);
  show_message(MSG_GOTO_PAGE_ASK);
  int32_t current = page_no + 1;
  char line[TYPED_NUMBER_CAP];
  if (read_answer(line, sizeof line) == LINE_CANCELLED) {
    show_message(MSG_CANCELLED);  // the cursor stays where it was
    return;
  }
  // A page beyond the end leaves the cursor where it was.
  (void)go_page(goto_target(line, current));
}

// ---- P ----------------------------------------------------------------------

// 1 when the P command may change the document here; otherwise the reason
// has been shown.
int numbering_allowed() {
  if (line_no != 0) {
    show_message(MSG_NUMBER_FIRST_LINE_ONLY);
    device_message(DEVMSG_NUMBER_ON_FIRST_LINE);
    return 0;
  }
  if (read_only) {
    show_message(MSG_READ_ONLY);
    return 0;
  }
  return 1;
}

void number_pages() {
  device_message(DEVMSG_PAGE_NUMBERS);
  show_message(MSG_NUMBER_FROM_ASK);
  char line[TYPED_NUMBER_CAP];
  int typed = read_answer(line, sizeof line);
  if (typed < 0) {
    // Esc, or the end of input: number nothing.
    if (typed == LINE_CANCELLED) show_message(MSG_CANCELLED);
    return;
  }
  int32_t n = 0;
  if (line[0] == '\0') {
    n = page_no + 1;
    show_formatted(MSG_NUMBER_FROM, static_cast<int>(n));
  } else {
    n = typed_number(line);
  }
  // 0 or a negative number writes no number, and the first lines are still
  // cut or filled to the index width: a way to clear old numbers.
  int32_t first = n;
  std::snprintf(device_param, DEVICE_TEXT_CAP, " #%d", static_cast<int>(n));
  braille_number(device_param);
  device_message(DEVMSG_PAGE_NUMBERS);
  int digits = std::strchr(line, 'Z') != nullptr || std::strchr(line, 'z') != nullptr;

  int32_t start = line_start;
  FILE* in = open_document_stream();
  if (in == nullptr || scratch_for_output() != 0) {
    close_document_stream(in);
    return;
  }
  std::fseek(in, start, SEEK_SET);
  int32_t pages = 0;
  int32_t last = number_page_lines(in, scratch_file, settings.lines_per_page, settings.index_width, first, digits,
                                   &pages);
  close_document_stream(in);
  if (pages == 0) return;  // the end of the document: nothing to number
  if (std::fflush(scratch_file) != 0 || std::ferror(scratch_file)) {
    // The numbered copy is incomplete: the document is left as it was.
    (void)empty_scratch();
    show_message(MSG_WRITE_FAILED);
    return;
  }
  int changed = report_change(replace_with_file(start, document_length(), scratch_file, start));
  (void)empty_scratch();
  if (changed != 0) return;
  end_change_history();
  if (last > 0) {
    if (first < last) {
      std::snprintf(device_param, DEVICE_TEXT_CAP, " #%d--#%d", static_cast<int>(first),
                    static_cast<int>(last));
      braille_number(device_param);
      device_message(DEVMSG_PAGE_NUMBERS);
    }
    show_formatted(MSG_NUMBERED_TO, static_cast<int>(last));
  } else {
    show_message(MSG_NOT_NUMBERED);
  }
  (void)wait_for_key(MSG_NUMBER_ANY_KEY);
}

// ---- V ----------------------------------------------------------------------

// The pages with over-long lines, listed after their heading (message 190)
// as "n, " each, row after row of the work area; what no longer fits is
// counted, never written past the screen's edge or below the work area.
struct ReportState {
  int32_t last_printed;  // the page listed last, or -1
  int row;               // the row being written
  int column;            // columns used on it
  int32_t left_out;      // pages that did not fit
};

constexpr int REPORT_FIRST_ROW = 5;     // message 190's row
constexpr int REPORT_LAST_ROW = 21;     // row 22 says how many did not fit
constexpr int SCREEN_COLUMNS = 80;

// The columns a Shift-JIS text takes on the screen (one per byte), leaving
// out its ANSI sequences.
int shown_columns(const char* text) {
  int columns = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\x1b' && p[1] == '[') {
      for (p += 2; *p != '\0' && !(*p >= '@' && *p <= '~'); ++p) {
      }
      if (*p == '\0') break;
      continue;
    }
    if (*p != '\n' && *p != '\r') ++columns;
  }
  return columns;
}

void print_over_long_page(int32_t page, void* context) {
  auto* state = static_cast<ReportState*>(context);
  if (page == state->last_printed) return;
  state->last_printed = page;
  char item[24];
  int width = std::snprintf(item, sizeof item, "%d, ", static_cast<int>(page + 1));
  if (state->column + width > SCREEN_COLUMNS) {
    if (state->row == REPORT_LAST_ROW) {
      ++state->left_out;
      return;
    }
    ++state->row;
    state->column = 0;
    clear_lines(state->row, state->row);
  }
  console_printf("%s", item);
  state->column += width;
}

void document_report() {
  device_message(DEVMSG_REPORT);
  char shown[SHOWN_NAME_CAP];
  show_formatted(MSG_REPORT, console_name_text(document_name, shown, sizeof shown), static_cast<int>(settings.cells_per_line),
                 static_cast<int>(settings.lines_per_page), document_page_count());
  FILE* in = open_document_stream();
  if (in != nullptr) {
    show_message(MSG_OVER_LONG_PAGES);
    std::fseek(in, BODY_START, SEEK_SET);
    ReportState state{-1, REPORT_FIRST_ROW, shown_columns(get_message(MSG_OVER_LONG_PAGES)), 0};
    int32_t found = find_over_long_lines(in, settings.cells_per_line, settings.lines_per_page,
                                         print_over_long_page, &state);
    close_document_stream(in);
    if (found == 0) show_message(MSG_OVER_LONG_NONE);
    if (state.left_out > 0) {
      clear_lines(REPORT_LAST_ROW + 1, REPORT_LAST_ROW + 1);
      show_formatted(MSG_MORE_NOT_SHOWN, static_cast<long>(state.left_out));
    }
  }
  console_printf("\x1b[u");
  console_flush();
  wait_before_prompt();
}

// ---- X ----------------------------------------------------------------------

void remove_blanks() {
  if (read_only) {
    show_message(MSG_READ_ONLY);
    return;
  }
  int32_t page = page_no;
  int32_t line = line_no;
  FILE* in = open_document_stream();
  if (in == nullptr || scratch_for_output() != 0) {
    close_document_stream(in);
    return;
  }
  std::fseek(in, BODY_START, SEEK_SET);
  int32_t count = remove_line_end_blanks(in, scratch_file);
  close_document_stream(in);
  if (std::fflush(scratch_file) != 0 || std::ferror(scratch_file)) {
    // The cleaned copy is incomplete: the document is left as it was.
    show_message(MSG_WRITE_FAILED);
  } else {
    show_formatted(MSG_BLANKS_REMOVED, static_cast<long>(count));
    std::snprintf(device_param, DEVICE_TEXT_CAP, "#%ld[", static_cast<long>(count));
    braille_number(device_param);
    device_message(DEVMSG_BLANKS_REMOVED);
    if (count > 0 && report_change(replace_with_file(BODY_START, document_length(), scratch_file, BODY_START)) == 0) {
      end_change_history();
    }
  }
  (void)empty_scratch();
  // Back to the start of the line the cursor was on: the first line at or
  // after that page's line of that number.
  if (go_page(page) != 0) go_end();
  while (line_no < line && next_line() == 0) {
  }
  go_line(line_start, 0);
}

// ---- J ----------------------------------------------------------------------

// Writes the typed lines, or the named text file, into text. 0, -1 when a
// write failed, or LINE_CANCELLED when Esc cancelled the hand-over.
int write_handover_text(FILE* text) {
  char line[HANDOVER_LINE_CAP];
  for (int first = 1;; first = 0) {
    // Each line at the prompt's row: the prompt goes with the line typed.
    if (!first) show_message(MSG_HANDOVER_SECOND_LINE);
    int n = read_answer(line, sizeof line);
    if (n == LINE_CANCELLED) return LINE_CANCELLED;
    if (n <= 0) break;
    if (first && names_text_file(line)) {
      FILE* source = dos_fopen(line + 1, "rb");
      if (source != nullptr) {
        copy_file(source, text);
        std::fclose(source);
      }
      break;
    }
    std::fputs(line, text);
    std::fputs("\r\n", text);
  }
  return std::fflush(text) == 0 && !std::ferror(text) ? 0 : -1;
}

void text_handover() {
  show_message(MSG_HANDOVER_ASK);
  show_message(MSG_HANDOVER_SECOND_LINE);
  // The text is written beside the old one and renamed over it once whole
  // (a link planted at its name is replaced, never written through).
  char name[NAME_CAP];
  FileReplacement text;
  if (build_name(name, NAME_CAP, prog_dir, HANDOVER_TEXT) != 0 || replace_begin(name, 0, nullptr, &text) != REPLACE_OK) {
    // Without the text the batch file would work on an old one: run nothing.
    show_message(MSG_HANDOVER_FAILED);
    return;
  }
  int rc = write_handover_text(text.out);
  std::fseek(text.out, 0, SEEK_END);
  long length = std::ftell(text.out);
  if (rc == LINE_CANCELLED) {
    // Nothing is handed over: the earlier zodisub.txt stays, nothing runs.
    replace_abandon(&text);
    show_message(MSG_CANCELLED);
    return;
  }
  if (rc != 0) {
    replace_abandon(&text);
  } else if (replace_commit(&text) != REPLACE_OK) {
    rc = -1;
  }
  if (rc != 0) {
    show_message(MSG_HANDOVER_FAILED);
    return;
  }
  if (length > 0) {
    show_message(MSG_HANDOVER_RUN);
    menu_command.kind = MENU_RUN_SCRIPT;
  } else {
    show_message(MSG_HANDOVER_NOTHING);
  }
}

// Runs the user's zodisub.bat as the command interpreter of DOS did.
void run_handover_script() { command_run_script(HANDOVER_SCRIPT); }

// ---- bookmarks ----------------------------------------------------------------

void put_bookmark(int n) {
  show_formatted(BOOKMARK_KEYS[n].message, page_no + 1, line_no + 1, cursor_col + 1);
  set_bookmark(n);
  prev_mode = -1;
}

// ---- the menu -------------------------------------------------------------------

// Runs the command of one key; 1 when the menu then goes to the edit screen.
int run_key(int key) {
  for (int n = 0; n < BOOKMARK_COUNT; ++n) {
    if (key == BOOKMARK_KEYS[n].key) {
      put_bookmark(n);
      return 1;
    }
  }
  switch (key) {
    case 0:
      if (ext_key == SCAN_F1) help_request = 1;
      return 0;
    case 'H':
      help_request = 1;
      return 0;
    case ' ':
      show_message(MSG_MENU_COMMANDS);
      device_message(DEVMSG_COMMANDS);
      wait_before_prompt();
      return 0;
    case '<':
      insert_pages();
      after_page_command();
      return 1;
    case '>':
      write_pages();
      after_page_command();
      return 1;
    case 'B':
      split_document();
      after_page_command();
      return 1;
    case 'C':
      prepare_copy();
      return 0;
    case 'D':
      prepare_dir();
      return 0;
    case 'F':
      page_format();
      return 0;
    case 'M':
      goto_page();
      return 1;
    case 'P':
      if (!numbering_allowed()) return 0;
      number_pages();
      return 1;
    case 'V':
      document_report();
      return 0;
    case 'X':
      remove_blanks();
      return 0;
    case 'J':
      text_handover();
      return 0;
    case CHAR_TAB:
    case '0':
      return 1;
    default:
      return 0;
  }
}

// ---- running what a key prepared ---------------------------------------------

// What COPY did, on the notice row.
void copy_document() {
  CopyOutcome outcome;
  int rc = command_copy(document_name, menu_command.argument, &outcome);
  char from[SHOWN_NAME_CAP];
  char to[SHOWN_NAME_CAP];
  console_name_text(document_name, from, sizeof from);
  console_name_text(outcome.destination, to, sizeof to);
  if (rc == COMMAND_OK) {
    show_formatted(MSG_COPIED, from, to);
  } else if (rc == COMMAND_SAME_FILE) {
    show_formatted(MSG_COPY_ONTO_ITSELF, to);
  } else {
    show_formatted(MSG_COPY_FAILED, from, to, std::strerror(outcome.error));
  }
}

// DIR's listing in the work area: the folder on row 4, a row for each name,
// the count on row 22; names that do not fit are counted on row 21.
constexpr int DIR_HEADING_ROW = 4;
constexpr int DIR_LAST_ENTRY_ROW = 20;
constexpr int DIR_TOTAL_ROW = 22;

struct DirListing {
  int row;            // the row of the last name shown
  int32_t left_out;   // names that did not fit
};

void list_entry(const DirEntry* entry, void* context) {
  auto* listing = static_cast<DirListing*>(context);
  if (listing->row == DIR_LAST_ENTRY_ROW) {
    ++listing->left_out;
    return;
  }
  ++listing->row;
  clear_lines(listing->row, listing->row);
  char name[SHOWN_NAME_CAP];
  console_name_text(entry->name, name, sizeof name);
  if (entry->is_folder) {
    show_formatted(MSG_DIR_FOLDER, name, entry->when);
  } else {
    show_formatted(MSG_DIR_FILE, name, static_cast<long>(entry->size), entry->when);
  }
}

void list_document() {
  clear_lines(DIR_HEADING_ROW, DIR_TOTAL_ROW);
  DirListing listing{DIR_HEADING_ROW, 0};
  DirSummary summary;
  int rc = command_dir(document_name, list_entry, &listing, &summary);
  char folder[SHOWN_NAME_CAP];
  console_name_text(summary.folder, folder, sizeof folder);
  clear_lines(DIR_HEADING_ROW, DIR_HEADING_ROW);
  show_formatted(MSG_DIR_HEADING, folder);
  if (listing.left_out > 0) {
    clear_lines(DIR_LAST_ENTRY_ROW + 1, DIR_LAST_ENTRY_ROW + 1);
    show_formatted(MSG_MORE_NOT_SHOWN, static_cast<long>(listing.left_out));
  }
  clear_lines(DIR_TOTAL_ROW, DIR_TOTAL_ROW);
  if (rc == COMMAND_OK) {
    show_formatted(MSG_DIR_TOTAL, summary.files, static_cast<long>(summary.bytes));
  } else {
    char name[SHOWN_NAME_CAP];
    show_formatted(MSG_DIR_NONE, console_name_text(document_name, name, sizeof name));
  }
}

void run_menu_command() {
  switch (menu_command.kind) {
    case MENU_RUN_COPY:
      copy_document();
      break;
    case MENU_RUN_DIR:
      list_document();
      break;
    case MENU_RUN_SCRIPT:
      run_handover_script();
      break;
    default:
      break;
  }
  // What the command showed stays on the screen until a key is pressed.
  wait_before_prompt();
  if (menu_command.kind == MENU_RUN_SCRIPT) {
    // The user's program may have written anywhere and scrolled the
    // screen: the menu's screen is drawn anew.
    clear_lines(1, KEY_PROMPT_ROW);
    show_message(MSG_FILES_TITLE);
  }
}

}  // namespace

void file_menu() {
  device_message(DEVMSG_FILE_MENU);
  show_message(MSG_FILES_TITLE);
  while (ProgramMode == MODE_FILES && help_request == 0) {
    clear_lines(3, 22);
    show_message(MSG_MENU_PROMPT);
    int key = std::toupper(get_key());
    // What the last command told stays until the next key starts another.
    clear_lines(NOTICE_ROW, NOTICE_ROW);
    clear_lines(4, 22);
    show_message(MSG_AFTER_KEY);
    line_buffer[0] = '\0';
    reset_file_menu();
    // A key that switched the mode itself (F2 to F8, Esc) has been read by
    // now; a command that ends in the edit screen goes there whatever its
    // own prompts read.
    int16_t mode = ProgramMode;
    if (run_key(key) && mode == MODE_FILES) ProgramMode = MODE_EDIT;
    if (ProgramMode == MODE_FILES && help_request == 0) {
      if (menu_command.kind == MENU_RUN_NONE) {
        device_message(DEVMSG_FILE_MENU);
      } else {
        run_menu_command();
      }
    }
  }
  reset_file_menu();
  line_buffer[0] = '\0';
}

int names_text_file(const char* line) {
  if (line[0] != '<') return 0;
  const char* dot = std::strrchr(line, '.');
  if (dot == nullptr) return 0;
  const char* ext = ".txt";
  for (int i = 0; i < 5; ++i) {
    if (std::tolower(static_cast<unsigned char>(dot[i])) != ext[i]) return 0;
  }
  return 1;
}
