// Page-range commands of the file menu (see split_join.h).
#include "editor/files/split_join.h"

#include <cstring>

#include "common/document_file.h"
#include "editor/display/messages.h"
#include "editor/document/edit_screen.h"
#include "editor/document/position.h"
#include "editor/ground/configuration.h"
#include "editor/ground/keyboard.h"
#include "platform/file.h"
#include "platform/file_replace.h"

int16_t cancel_count = 0;

void reset_split_join() { cancel_count = 0; }

namespace {

constexpr int32_t HEADER_LENGTH = DOC_HEADER_SIZE;

// device_param for the next device message: " #first", or " #first--last"
// once the last page is known (last >= 0), in braille digits.
void set_device_pages(int32_t first, int32_t last) {
  if (last < 0) {
    std::snprintf(device_param, DEVICE_TEXT_CAP, " #%d", static_cast<int>(first));
  } else {
    std::snprintf(device_param, DEVICE_TEXT_CAP, " #%d--%d", static_cast<int>(first),
                  static_cast<int>(last));
  }
  braille_number(device_param);
}

// Every cancel: counted for the menu, reported on the device and screen.
int cancel_command() {
  device_param[0] = '\0';
  ++cancel_count;
  device_message(DEVMSG_CANCELLED);
  show_message(MSG_CANCELLED);
  return PAGES_CANCELLED;
}

// Reads a page number at the prompt message; 0 becomes 1 with the default
// message. -1 at the end of input.
int prompt_page(int prompt, int32_t* page) {
  char line[TYPED_NUMBER_CAP];
  show_message(prompt);
  if (read_answer(line, sizeof line) < 0) return -1;
  *page = typed_number(line);
  return 0;
}

// The first and last page prompts; the pages come back counted from 0.
int prompt_page_range(int device_msg, int32_t* first, int32_t* last) {
  device_message(device_msg);
  if (prompt_page(MSG_FIRST_PAGE_ASK, first) < 0) return cancel_command();
  if (*first == 0) {
    *first = 1;
    show_message(MSG_FIRST_PAGE_ONE);
  }
  set_device_pages(*first, -1);
  *first -= 1;
  if (*first < 0) return cancel_command();

  device_message(device_msg);
  if (prompt_page(MSG_LAST_PAGE_ASK, last) < 0) return cancel_command();
  if (*last == 0) {
    *last = 1;
    show_formatted(MSG_LAST_PAGE_IS, static_cast<int>(*last));
  }
  set_device_pages(*first + 1, *last);
  *last -= 1;
  if (*last < 0) return cancel_command();
  device_message(device_msg);
  if (*last < *first) return cancel_command();
  return PAGES_DONE;
}

// 1 when name is the working copy or the scratch file: writing a new
// document there would destroy what the command reads.
int names_editor_file(const char* name) {
  static const char* const OWN_SUFFIXES[] = {"zdj", "tmp"};
  char own[NAME_CAP];
  for (const char* suffix : OWN_SUFFIXES) {
    if (build_name(own, NAME_CAP, prog_base, suffix) == 0 && file_same(name, own)) return 1;
  }
  return 0;
}

// Reads the output name, completes "?" names, asks before overwriting an
// existing file and starts the new file beside it (platform/file_replace):
// an existing file is replaced only once the new one is whole, and a link
// at the name is replaced, never written through.
int prompt_output_name(int prompt, int result_msg, FileReplacement* out) {
  char name[NAME_CAP];
  show_message(prompt);
  if (read_answer(name, TYPED_NAME_CAP) < 0) return cancel_command();
  if (std::strchr(name, '?') != nullptr) {
    if (number_name(name, NAME_CAP) != 0) return cancel_command();
    show_formatted(result_msg, name);
  }
  if (name[0] == '\0' || names_editor_file(name)) return cancel_command();
  if (!file_missing(name)) {
    show_message(MSG_OVERWRITE_ASK);
    if (get_key() != CHAR_CR) return cancel_command();
  }
  if (replace_begin(name, 0, nullptr, out) != REPLACE_OK) return cancel_command();
  return PAGES_DONE;
}

// Copies the document's 64-byte header line to the new file.
int copy_header(FILE* out) {
  char header[HEADER_LENGTH];
  if (store_read(&work, 0, header, HEADER_LENGTH) != HEADER_LENGTH) return PAGES_IO_FAILED;
  if (std::fwrite(header, 1, sizeof header, out) != sizeof header) return PAGES_IO_FAILED;
  return PAGES_DONE;
}

// Writes the page count into the new file's header and puts the file in
// place, forced to the disk; it counts as written only when every write,
// the rename and the folder's sync succeeded (else an old file stands).
int finish_new_file(FileReplacement* out, int copy_result, int32_t pages) {
  int rc = copy_result;
  FILE* f = out->out;
  if (rc == PAGES_DONE) {
    if (std::fseek(f, DOC_PAGE_COUNT_OFFSET, SEEK_SET) != 0 ||
        std::fprintf(f, "%04d", static_cast<int>(pages)) != 4 || std::fflush(f) != 0 || std::ferror(f)) {
      rc = PAGES_IO_FAILED;
    }
  }
  if (rc != PAGES_DONE) {
    replace_abandon(out);
    return rc;
  }
  return replace_commit(out) == REPLACE_OK ? PAGES_DONE : PAGES_IO_FAILED;
}

int report_write_failure() {
  show_message(MSG_WRITE_FAILED);
  return cancel_command();
}

// The source's lines per page from a header that the editor itself would
// accept; -1 for a file that is no document (an empty one included).
int32_t source_lines_per_page(FILE* source) {
  if (file_length(source) <= 0) return -1;
  HeaderCheck header;
  if (check_header(source, settings.cells_per_line, settings.lines_per_page, &header) != DOC_OK) {
    return -1;
  }
  return header.lines_per_page;
}


}  // namespace

int empty_scratch() {
  return scratch_file != nullptr && file_truncate(scratch_file, 0) == FILE_OK ? 0 : -1;
}

int file_missing(const char* name) { return file_exists(name) ? 0 : 1; }

int number_name(char* name, int cap) {
  char* mark = std::strchr(name, '?');
  if (mark == nullptr) return 0;
  int prefix = static_cast<int>(mark - name);
  int room = cap < NAME_CAP ? cap : NAME_CAP;
  char candidate[NAME_CAP];
  for (int32_t n = 1; n <= NUMBER_NAME_LIMIT; ++n) {
    int length = std::snprintf(candidate, sizeof candidate, "%.*s%03d.zdi", prefix, name,
                               static_cast<int>(n));
    if (length < 0 || length >= room) return -1;
    if (file_missing(candidate)) {
      std::memcpy(name, candidate, static_cast<size_t>(length) + 1);
      return 0;
    }
  }
  return -1;
}

void insert_pages() {
  int32_t insertion = line_start;
  if (read_only) {
    // Nothing can be inserted into a read-only document: say so rather than
    // report pages that never arrive.
    show_message(MSG_READ_ONLY);
    cancel_command();
    return;
  }
  int32_t first = 0;
  int32_t last = 0;
  if (prompt_page_range(5, &first, &last) != PAGES_DONE) return;

  char name[NAME_CAP];
  show_message(MSG_INSERT_NAME_ASK);
  if (read_answer(name, NAME_CAP) < 0 || name[0] == '\0') {
    cancel_command();
    return;
  }
  FILE* source = dos_fopen(name, "rb");
  if (source == nullptr) {
    cancel_command();
    return;
  }
  int32_t source_lines = source_lines_per_page(source);
  if (source_lines < 0) {
    std::fclose(source);
    show_message(MSG_BAD_HEADER);
    cancel_command();
    return;
  }

  // The copied pages go to the emptied scratch file; a last line without
  // its break gets one, so that it does not run into the current line.
  std::fseek(source, HEADER_LENGTH, SEEK_SET);
  PageCopy copy{};
  int rc = empty_scratch() == 0 ? copy_pages(source, scratch_file, source_lines, first, last, 1, &copy)
                                : PAGES_IO_FAILED;
  std::fclose(source);
  if (rc == PAGES_DONE && !copy.ends_with_break && insertion < document_length()) {
    if (std::fputs("\r\n", scratch_file) < 0 || std::fflush(scratch_file) != 0) {
      rc = PAGES_IO_FAILED;
    }
    copy.bytes += 2;
  }
  // The pages go in whole, journaled, or not at all: a full disk then
  // leaves the document and its working copy as they were.
  if (rc == PAGES_DONE && report_change(replace_with_file(insertion, insertion, scratch_file, insertion)) != 0) {
    rc = PAGES_CHANGE_REFUSED;
  }
  (void)empty_scratch();
  if (rc != PAGES_DONE) {
    if (rc == PAGES_BAD_BYTE) show_formatted(MSG_BAD_BODY_BYTE, copy.bad_byte);
    if (rc == PAGES_IO_FAILED) show_message(MSG_WRITE_FAILED);
    cancel_command();
    locate_offset(insertion);
    return;
  }
  end_change_history();
  show_formatted(MSG_BYTES_INSERTED, static_cast<long>(copy.bytes));
  show_message(MSG_PAGES_DONE);
  locate_offset(insertion);
}

void write_pages() {
  int32_t noted = line_start;
  int32_t first = 0;
  int32_t last = 0;
  if (prompt_page_range(6, &first, &last) != PAGES_DONE) return;
  FileReplacement out;
  if (prompt_output_name(MSG_WRITE_NAME_ASK, MSG_WRITE_NAME_IS, &out) != PAGES_DONE) return;

  PageCopy copy{};
  int rc = copy_header(out.out);
  FILE* in = rc == PAGES_DONE ? document_stream() : nullptr;  // nullptr: no memory
  if (in == nullptr) rc = PAGES_IO_FAILED;
  if (rc == PAGES_DONE) {
    std::fseek(in, HEADER_LENGTH, SEEK_SET);
    rc = copy_pages(in, out.out, settings.lines_per_page, first, last, 0, &copy);
  }
  close_document_stream(in);
  rc = finish_new_file(&out, rc, copy.pages);
  go_line(noted, 0);
  if (rc != PAGES_DONE) {
    report_write_failure();
    return;
  }
  show_formatted(MSG_BYTES_WRITTEN, static_cast<long>(copy.bytes));
  show_message(MSG_PAGES_DONE);
}

void split_document() {
  if (read_only) {
    // The cut could never be kept: refuse rather than split halfway.
    show_message(MSG_READ_ONLY);
    cancel_command();
    return;
  }
  device_message(DEVMSG_SPLIT_PAGE);
  int32_t split_page = 0;
  if (prompt_page(MSG_SPLIT_PAGE_ASK, &split_page) < 0) {
    cancel_command();
    return;
  }
  if (split_page == 0) {
    split_page = 1;
    show_message(MSG_SPLIT_PAGE_ONE);
  }
  set_device_pages(split_page, -1);
  split_page -= 1;
  if (split_page < 0) {
    cancel_command();
    return;
  }
  device_message(DEVMSG_SPLIT_PAGE);
  FileReplacement out;
  if (prompt_output_name(MSG_SPLIT_NAME_ASK, MSG_SPLIT_NAME_IS, &out) != PAGES_DONE) return;

  PageCopy copy{};
  int32_t split_point = HEADER_LENGTH;
  int rc = copy_header(out.out);
  FILE* in = rc == PAGES_DONE ? document_stream() : nullptr;  // nullptr: no memory
  if (in == nullptr) rc = PAGES_IO_FAILED;
  if (rc == PAGES_DONE) {
    std::fseek(in, HEADER_LENGTH, SEEK_SET);
    find_page_start(in, settings.lines_per_page, split_page);
    split_point = static_cast<int32_t>(std::ftell(in));
    rc = copy_pages(in, out.out, settings.lines_per_page, 0, -1, 0, &copy);
  }
  close_document_stream(in);
  rc = finish_new_file(&out, rc, copy.pages);
  // The document is cut only once the new file is whole, and only as one
  // journaled change: the pages exist nowhere else.
  if (rc == PAGES_DONE && change_document(split_point, document_length(), "", 0, 0, MARKS_FOLLOW, split_point) != 0) {
    rc = PAGES_CHANGE_REFUSED;
  }
  if (rc != PAGES_DONE) {
    go_line(line_start, 0);
    if (rc != PAGES_CHANGE_REFUSED) {
      report_write_failure();
    } else {
      cancel_command();
    }
    return;
  }
  end_change_history();
  locate_offset(split_point);
  show_formatted(MSG_BYTES_WRITTEN, static_cast<long>(copy.bytes));
  show_message(MSG_PAGES_DONE);
}
