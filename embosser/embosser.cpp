// embosser.cpp - zodiemb: start-up, the choice of pages and copies, the run
// through serial port 0 with its progress, and the release of the port.
#include "embosser/embosser.h"

#include "embosser/emboss_codes.h"
#include "embosser/emboss_messages.h"
#include "embosser/emboss_pacing.h"
#include "embosser/emboss_run.h"
#include "platform/clock.h"
#include "platform/com_link.h"
#include "platform/console_in.h"
#include "platform/console_out.h"
#include "platform/file.h"
#include "platform/program_path.h"
#include "serial/serial_driver.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Limits and codes.
constexpr int16_t EMB_PORT = 0;
constexpr int EMB_COM = 1;               // port 0 is COM1
constexpr long long EMB_LINK_CHECK = 1024;  // queued bytes between looks at the far end
constexpr uint16_t EMB_TX_RING = 32768;
constexpr uint16_t EMB_RX_RING = 1024;
constexpr int EMB_MARK_CAPACITY = 64;   // pages queued ahead of the embosser
constexpr int EMB_TYPED_CAPACITY = 128;  // a line typed at a prompt
constexpr int EMB_MAX_RUN_PAGES = 10;    // ".zdi" pages a run
constexpr int EMB_MAX_ARGUMENTS = 5;     // the program, document, first, last, copies
constexpr int EMB_READ_BLOCK = 65536;    // document bytes read at a time
constexpr int EMB_SHIFT_DRAIN_MS = 2000; // longest wait for the UART's own FIFO
constexpr uint16_t LSR_TRANSMITTER_EMPTY = 0x40;
constexpr int KEY_ESC = 27;
constexpr int KEY_CTRL_C = 3;
constexpr int STATUS_DONE = 0;
constexpr int STATUS_FAILED = 1;

// The port's rings and parameters: 9600 baud, 8 data bits, no parity, one
// stop bit, a 32 KiB transmit ring.
uint8_t tx_ring[EMB_TX_RING];
uint8_t rx_ring[EMB_RX_RING];
const SerialParams emb_params = {7, 0x03, 1, tx_ring, rx_ring, EMB_TX_RING, EMB_RX_RING, 0x3F8, 4, 1};

// Where a page begins in the stream of queued bytes, for the progress.
struct ProgressMark {
  long long position;  // bytes_queued when its first byte was queued
  int copy;            // from 1
  int page;            // from 0
};

// What goes to the port.
struct PortOutput {
  long long bytes_queued;  // every byte put into the transmit ring
  ProgressMark marks[EMB_MARK_CAPACITY];
  int mark_head;
  int mark_count;
  EmbossPause pause;  // what each pause waits for (emboss_pacing.h)
  bool stopped;  // Esc, Ctrl+C, a stop signal or a failed far end: nothing more is sent
  int failure;   // errno of the far end's failure: bytes were lost
};

// The document file behind a block buffer.
struct DocumentReader {
  FILE* file;
  uint8_t buffer[EMB_READ_BLOCK];
  long length;  // bytes in buffer
  long start;   // file offset of buffer[0]
  int error;    // errno of a failed read (a bad sector, a lost drive), 0 none
};

struct Embosser {
  char base[PLATFORM_PATH_CAP];
  char message_name[PLATFORM_PATH_CAP];
  char table_name[PLATFORM_PATH_CAP];
  char trace_name[PLATFORM_PATH_CAP];
  char config_name[PLATFORM_PATH_CAP];
  char document_name[PLATFORM_PATH_CAP];
  bool tracing;
  int kind;
  FILE* messages;
  FILE* trace;
  int trace_failure;  // errno of the first failed write of the trace, 0 none
  FILE* document;
  EmbossHeader header;
  EmbossOptions options;
  int argc;                               // the arguments that are not options
  char* argv[EMB_MAX_ARGUMENTS];
  DocumentReader reader;
  EmbossRun run;
  PortOutput out;
};

Embosser emb;

// --- Messages ---------------------------------------------------------------

void show(int n, const MessageArg* args, int count, bool line_end) {
  char text[EMB_MESSAGE_CAPACITY];
  static char formatted[EMB_FORMATTED_CAPACITY];
  emboss_message(emb.messages, n, text);
  int length = emboss_format(text, args, count, formatted, EMB_FORMATTED_CAPACITY);
  console_write(formatted, static_cast<size_t>(length));
  if (line_end) console_write("\n", 1);
  console_flush();
}

void show_plain(int n) { show(n, nullptr, 0, true); }

void show_text(int n, const char* text) {
  MessageArg arg = message_arg(text);
  show(n, &arg, 1, true);
}

void show_number(int n, long value) {
  MessageArg arg = message_arg(value);
  show(n, &arg, 1, true);
}

// --- Names ------------------------------------------------------------------

// base + extension into out; false when it does not fit.
bool derive_name(char* out, const char* extension) {
  int n = std::snprintf(out, PLATFORM_PATH_CAP, "%s%s", emb.base, extension);
  return n >= 0 && n < PLATFORM_PATH_CAP;
}

// The document name from the first argument, cut at a ";" (which turns
// tracing on). False when it does not fit its field.
bool take_document_name(const char* argument) {
  emb.document_name[0] = 0;
  if (argument == nullptr) return true;
  const char* semicolon = std::strchr(argument, ';');
  size_t length = semicolon != nullptr ? static_cast<size_t>(semicolon - argument) : std::strlen(argument);
  emb.tracing = semicolon != nullptr;
  if (length >= static_cast<size_t>(PLATFORM_PATH_CAP)) return false;
  std::memcpy(emb.document_name, argument, length);
  emb.document_name[length] = 0;
  return true;
}

// --- The document as a source -----------------------------------------------

// Nothing more is sent: Esc, Ctrl+C, a stop signal, a failed far end or a
// document that can no longer be read.
void request_stop() {
  emb.out.stopped = true;
  emb.run.stop_requested = true;
}

// The document is read in large blocks: the skip to the first page of a
// long book reads every byte before it.
bool reader_refill(EmbossSource* source) {
  DocumentReader* r = static_cast<DocumentReader*>(source->context);
  r->start += r->length;
  r->length = static_cast<long>(std::fread(r->buffer, 1, EMB_READ_BLOCK, r->file));
  if (r->length < EMB_READ_BLOCK && std::ferror(r->file) && r->error == 0) {
    // Not the end of the body: what follows could not be read. The run
    // stops, and ends with the failure instead of pages left out.
    r->error = errno != 0 ? errno : EIO;
    request_stop();
  }
  source->next = r->buffer;
  source->end = r->buffer + r->length;
  return r->length > 0;
}

long reader_tell(const EmbossSource* source) {
  const DocumentReader* r = static_cast<const DocumentReader*>(source->context);
  return r->start + (source->next - r->buffer);
}

int reader_seek(EmbossSource* source, long offset) {
  DocumentReader* r = static_cast<DocumentReader*>(source->context);
  if (offset >= r->start && offset <= r->start + r->length) {
    source->next = r->buffer + (offset - r->start);
    return 0;
  }
  if (std::fseek(r->file, offset, SEEK_SET) != 0) return -1;
  r->start = offset;
  r->length = 0;
  source->next = source->end = r->buffer;
  return 0;
}

// A source over the document from its current place (the header's end
// once the header is read: the reader keeps the blocks between the two).
EmbossSource* document_source() {
  static EmbossSource source;
  if (emb.reader.file != emb.document) {
    emb.reader.file = emb.document;
    emb.reader.start = std::ftell(emb.document);
    emb.reader.length = 0;
    source = EmbossSource{emb.reader.buffer, emb.reader.buffer, &emb.reader, reader_refill, reader_tell, reader_seek};
  }
  return &source;
}

// --- Waiting, progress and stopping -----------------------------------------


// A far end that failed has lost what was sent since: the run stops, and
// ends with the failure instead of a success.
void check_link() {
  if (emb.out.failure != 0) return;
  ComLinkState link = com_link_state(EMB_COM);
  if (link.failure == 0) return;
  emb.out.failure = link.failure;
  request_stop();
}

// Shows the pages whose first byte has left the transmit ring.
void update_progress() {
  long long gone = emb.out.bytes_queued - serial_tx_count(EMB_PORT);
  while (emb.out.mark_count > 0 && emb.out.marks[emb.out.mark_head].position < gone) {
    const ProgressMark& m = emb.out.marks[emb.out.mark_head];
    MessageArg args[4] = {message_arg(m.copy), message_arg(emb.run.copies), message_arg(m.page + 1),
                          message_arg(emb.run.last_page + 1)};
    show(MSG_SENDING, args, 4, true);
    emb.out.mark_head = (emb.out.mark_head + 1) % EMB_MARK_CAPACITY;
    emb.out.mark_count--;
  }
}

// About a millisecond of waiting: keeps the progress up to date and takes
// the keys typed meanwhile (Esc or Ctrl+C stops the run, others are dropped).
void idle_moment() {
  update_progress();
  check_link();
  if (console_stop_requested()) {
    request_stop();
    return;
  }
  if (console_input_ended()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return;
  }
  if (console_kbhit() == 0 || console_input_ended()) return;
  int c = console_getch();
  if (c == 0) {
    console_getch();  // the scan code of an extended key
  } else if (c == KEY_ESC || c == KEY_CTRL_C) {
    request_stop();
  }
}

// --- The sink: the serial port (and the trace file) -------------------------

void port_put(void*, uint8_t byte) {
  if (emb.out.stopped) return;
  // A full ring is waited out: a dot lost is a sheet spoiled.
  while (serial_putc(EMB_PORT, byte) == SERIAL_TX_FULL) {
    idle_moment();
    if (emb.out.stopped) return;
  }
  emb.out.bytes_queued++;
  if (emb.out.bytes_queued % EMB_LINK_CHECK == 0) {
    // A run that never waits (a file or socket far end) still hears a stop.
    check_link();
    if (console_stop_requested()) request_stop();
  }
  if (emb.trace != nullptr && std::fprintf(emb.trace, "%02x\n", byte) < 0 && emb.trace_failure == 0) {
    emb.trace_failure = errno != 0 ? errno : EIO;
  }
}

// The pause after a line or page, as the far end and the options decide.
void port_pause(void*) {
  if (emb.out.pause == EMB_PAUSE_SECOND) {
    int64_t start = clock_seconds();
    while (clock_seconds() == start && !emb.out.stopped) idle_moment();
  } else if (emb.out.pause == EMB_PAUSE_DRAINED) {
    while (serial_tx_count(EMB_PORT) > 0 && !emb.out.stopped) idle_moment();
  }
}

void port_page_begins(void*, int copy, int page) {
  while (emb.out.mark_count == EMB_MARK_CAPACITY && !emb.out.stopped) idle_moment();
  if (emb.out.stopped) return;
  int slot = (emb.out.mark_head + emb.out.mark_count) % EMB_MARK_CAPACITY;
  emb.out.marks[slot] = ProgressMark{emb.out.bytes_queued, copy, page};
  emb.out.mark_count++;
}

// Waits until every queued byte has left the port, the UART's own FIFO too,
// and the far end has passed it on (a file written, a device's driver
// emptied): only then is the run known to be whole.
void drain_port() {
  if (serial_tx_count(EMB_PORT) > 0) show_plain(MSG_DRAINING);
  while (serial_tx_count(EMB_PORT) > 0 && !emb.out.stopped) idle_moment();
  int64_t until = clock_milliseconds() + EMB_SHIFT_DRAIN_MS;
  while ((serial_status(EMB_PORT) >> 8 & LSR_TRANSMITTER_EMPTY) == 0 && !emb.out.stopped &&
         clock_milliseconds() < until) {
    idle_moment();
  }
  while (!emb.out.stopped && com_link_state(EMB_COM).holding) idle_moment();
  check_link();
  update_progress();
}

// --- Choosing pages and copies ----------------------------------------------

// Reads a typed line after a prompt.
PageArgument typed_argument() {
  char line[EMB_TYPED_CAPACITY];
  console_flush();
  if (console_read_line(line, EMB_TYPED_CAPACITY) < 0) {
    line[0] = 0;
    console_write("\n", 1);  // the input has ended: nothing echoed the line end
  }
  return page_argument(line);
}

// Asks for a page number until one of 0 or more is typed.
PageArgument ask_page(int prompt) {
  for (;;) {
    show(prompt, nullptr, 0, false);
    PageArgument typed = typed_argument();
    if (typed.value >= 0) return typed;
    show_plain(MSG_NEGATIVE_PAGE);
  }
}

// Applies zodiemb.cfg, then the options among the arguments, and keeps the
// other arguments in order as the document, first page, last page and copies.
void take_options(int argc, char** argv) {
  emboss_options_reset(&emb.options);
  FILE* config = derive_name(emb.config_name, "cfg") ? dos_fopen(emb.config_name, "rt") : nullptr;
  if (config != nullptr) {
    emboss_read_config(config, &emb.options);
    std::fclose(config);
  }
  emb.argc = 0;
  for (int i = 0; i < argc; i++) {
    if (i > 0 && emboss_option(argv[i], &emb.options)) continue;
    if (emb.argc < EMB_MAX_ARGUMENTS) emb.argv[emb.argc++] = argv[i];
  }
}

void choose_pages_and_copies(int argc, char** argv) {
  int count = emb.header.page_count;
  PageArgument a = page_argument(argc > 2 ? argv[2] : nullptr);
  emb.run.first_mark = a.mark;
  int first = a.value;
  if (!a.present || first < 1) {
    PageArgument typed = ask_page(MSG_ASK_FIRST);
    emb.run.first_mark = emb.run.first_mark || typed.mark;
    first = typed.value == 0 ? 1 : typed.value;
  }
  first = clamp_first_page(first, count);
  show_number(MSG_FIRST, first);

  a = page_argument(argc > 3 ? argv[3] : nullptr);
  emb.run.last_mark = a.mark;
  int last = a.value;
  if (!a.present || last < 1) {
    PageArgument typed = ask_page(MSG_ASK_LAST);
    emb.run.last_mark = emb.run.last_mark || typed.mark;
    last = typed.value == 0 ? first : typed.value;
  }
  last = clamp_last_page(last, first, count, emb.kind);
  show_number(MSG_LAST, last);

  a = page_argument(argc > 4 ? argv[4] : nullptr);
  int copies = a.value;
  if (!a.present || copies == 0) {
    show(MSG_ASK_COPIES, nullptr, 0, false);
    copies = typed_argument().value;
    if (copies == 0) copies = 1;
  }
  show_number(MSG_COPIES, copies);

  emb.run.first_page = first - 1;
  emb.run.last_page = last - 1;
  emb.run.copies = copies;
}

// --- Start-up and the run ---------------------------------------------------

void close_files() {
  if (emb.document != nullptr) std::fclose(emb.document);
  if (emb.trace != nullptr) std::fclose(emb.trace);
  if (emb.messages != nullptr) std::fclose(emb.messages);
  emb.document = emb.trace = emb.messages = nullptr;
}

// Writes out and closes the trace; false (said with the reason) when the
// trace the user asked for is not whole.
bool finish_trace() {
  if (emb.trace == nullptr) return true;
  if (std::fflush(emb.trace) != 0 && emb.trace_failure == 0) emb.trace_failure = errno != 0 ? errno : EIO;
  if (std::fclose(emb.trace) != 0 && emb.trace_failure == 0) emb.trace_failure = errno != 0 ? errno : EIO;
  emb.trace = nullptr;
  if (emb.trace_failure == 0) return true;
  MessageArg args[2] = {message_arg(emb.trace_name), message_arg(std::strerror(emb.trace_failure))};
  show(MSG_TRACE_FAILED, args, 2, true);
  return false;
}

// True (said, with the reason) when a read of the document failed: what
// was read of it is not the whole document.
bool read_failed() {
  if (emb.reader.error == 0) return false;
  MessageArg args[2] = {message_arg(emb.document_name), message_arg(std::strerror(emb.reader.error))};
  show(MSG_READ_FAILED, args, 2, true);
  return true;
}

int fail(int n, const char* name) {
  if (name != nullptr) show_text(n, name);
  else show_plain(n);
  close_files();
  return STATUS_FAILED;
}

// A BRF has no header: its page format comes from a pass over the body, its
// page count from a second one that counts pages as the copies will.
int survey_brf() {
  EmbossSource* source = document_source();
  EmbossBrfSurvey survey;
  int surveyed = emboss_survey_brf(source, &survey, &emb.header);
  if (read_failed()) {  // what was read is not the whole file
    close_files();
    return STATUS_FAILED;
  }
  if (surveyed != EMB_HEADER_OK) {
    MessageArg args[4] = {message_arg(emb.document_name), message_arg(survey.bad_line), message_arg(survey.bad_column),
                          message_arg(survey.bad_byte)};
    show(MSG_NOT_BRF, args, 4, true);
    close_files();
    return STATUS_FAILED;
  }
  // A document that cannot be read twice (a pipe) cannot be surveyed.
  if (source->seek(source, 0) != 0) return fail(MSG_CANNOT_OPEN, emb.document_name);
  emb.run.kind = EMB_KIND_BRF;
  emb.run.lines_per_page = emb.header.lines_per_page;
  emb.header.page_count = emboss_count_pages(&emb.run, source);
  if (read_failed()) {
    close_files();
    return STATUS_FAILED;
  }
  if (source->seek(source, 0) != 0) return fail(MSG_CANNOT_OPEN, emb.document_name);
  if (emb.header.page_count < 1) return fail(MSG_EMPTY_BRF, emb.document_name);
  return STATUS_DONE;
}

// The header, or a BRF's survey; the source is left at the start of the body.
int read_document_header() {
  if (emb.kind == EMB_KIND_BRF) return survey_brf();
  if (emboss_read_header(document_source(), emb.kind, &emb.header) != EMB_HEADER_OK) {
    if (!read_failed()) return fail(MSG_BAD_HEADER, nullptr);
    close_files();
    return STATUS_FAILED;
  }
  return STATUS_DONE;
}

// Steps up to the accepted header; STATUS_DONE when the run may go on.
int start_up(int argc, char** argv) {
  bool names = emb.base[0] != 0 && derive_name(emb.message_name, "msg") &&
               derive_name(emb.table_name, "dic") && derive_name(emb.trace_name, "out");
  bool document_fits = take_document_name(argc > 1 ? argv[1] : nullptr);
  emb.kind = emboss_kind_of(emb.document_name);
  emb.messages = names ? dos_fopen(emb.message_name, "rt") : nullptr;
  if (emb.messages == nullptr) return STATUS_FAILED;
  show_plain(MSG_BANNER);

  if (emb.document_name[0] == 0 && document_fits) return fail(MSG_NO_DOCUMENT, nullptr);
  FILE* table = dos_fopen(emb.table_name, "rb");
  if (table == nullptr) return fail(MSG_CANNOT_OPEN, emb.table_name);
  size_t got = std::fread(emb.run.table.bytes, 1, EMB_TABLE_BYTES, table);
  std::fclose(table);
  if (got < static_cast<size_t>(EMB_TABLE_BYTES)) return fail(MSG_SHORT_TABLE, emb.table_name);
  if (emb.tracing) {
    emb.trace = dos_fopen(emb.trace_name, "wt");
    if (emb.trace == nullptr) return fail(MSG_CANNOT_OPEN, emb.trace_name);
  }

  if (!document_fits) return fail(MSG_CANNOT_OPEN, argv[1]);
  if (emb.kind == EMB_KIND_NONE) return fail(MSG_BAD_EXTENSION, emb.document_name);
  emb.document = dos_fopen(emb.document_name, "rb");
  if (emb.document == nullptr) return fail(MSG_CANNOT_OPEN, emb.document_name);
  show_text(MSG_OPENED, emb.document_name);

  if (read_document_header() != STATUS_DONE) return STATUS_FAILED;
  if (read_failed()) {
    close_files();
    return STATUS_FAILED;
  }
  MessageArg args[2] = {message_arg(emb.header.format_code), message_arg(emb.header.page_count)};
  show(MSG_HEADER, args, 2, true);
  return STATUS_DONE;
}

// Lets go of the port: what came from the embosser and the keys waiting are
// dropped, then the port is closed.
void release_port() {
  while (serial_rx_count(EMB_PORT) > 0) serial_getc(EMB_PORT);
  while (!console_input_ended() && console_kbhit() != 0 && !console_input_ended()) {
    if (console_getch() == 0) console_getch();
  }
  if (serial_close(EMB_PORT) != SERIAL_OK) show_plain(MSG_PORT);
}

}  // namespace

PageArgument page_argument(const char* text) {
  PageArgument a{false, 0, false};
  if (text == nullptr) return a;
  a.present = true;
  a.value = emboss_decimal(text, static_cast<int>(std::strlen(text)));
  a.mark = std::strchr(text, 'X') != nullptr || std::strchr(text, 'x') != nullptr;
  return a;
}

int emboss_kind_of(const char* name) {
  const char* slash = std::strrchr(name, '/');
  const char* file = slash != nullptr ? slash + 1 : name;
  const char* dot = std::strrchr(file, '.');
  if (dot == nullptr || std::strlen(dot) != 4) return EMB_KIND_NONE;
  char ext[4];
  for (int i = 0; i < 3; i++) ext[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(dot[1 + i])));
  ext[3] = 0;
  if (std::strcmp(ext, "zdi") == 0) return EMB_KIND_ZDI;
  if (std::strcmp(ext, "bse") == 0) return EMB_KIND_BSE;
  if (std::strcmp(ext, "brf") == 0) return EMB_KIND_BRF;
  return EMB_KIND_NONE;
}

int clamp_first_page(int first, int page_count) { return first > page_count ? page_count : first; }

int clamp_last_page(int last, int first, int page_count, int kind) {
  if (last < first) last = first;
  if (last > page_count) last = page_count;
  if (kind == EMB_KIND_ZDI && last > first + EMB_MAX_RUN_PAGES - 1) last = first + EMB_MAX_RUN_PAGES - 1;
  return last;
}

int zodiemb_main(int all_argc, char** all_argv) {
  std::memset(&emb, 0, sizeof emb);
  emboss_run_reset(&emb.run);
  console_in_open();
  bool base_known = program_base(emb.base, PLATFORM_PATH_CAP) == PROG_PATH_OK;
  if (base_known) take_options(all_argc, all_argv);
  int argc = base_known ? emb.argc : 0;
  char** argv = emb.argv;
  if (start_up(argc, argv) != STATUS_DONE) return STATUS_FAILED;
  emb.run.kind = emb.kind;
  emb.run.format_code = emb.header.format_code;
  emb.run.lines_per_page = emb.header.lines_per_page;
  choose_pages_and_copies(argc, argv);
  if (console_stop_requested()) return fail(MSG_STOPPED, nullptr);  // a stop signal at a prompt

  EmbossSource* source = document_source();
  if (emb.run.first_page > 0) emboss_skip(&emb.run, source);
  if (read_failed()) {  // the skip would have counted pages wrongly
    close_files();
    return STATUS_FAILED;
  }
  if (serial_open(EMB_PORT, &emb_params) != SERIAL_OK) return fail(MSG_PORT, nullptr);
  ComLinkState link = com_link_state(EMB_COM);
  emb.out.pause = emboss_pause_rule(link, emb.options);
  check_link();  // a far end that could not be opened takes nothing

  EmbossSink sink{nullptr, port_put, port_pause, port_page_begins};
  if (!emb.out.stopped) {
    emboss_opening(&emb.run, &sink);
    emboss_copies(&emb.run, source, &sink);
    emboss_closing(&emb.run, &sink);
    drain_port();
  }

  int status = STATUS_DONE;
  if (!finish_trace()) status = STATUS_FAILED;
  if (read_failed()) {
    status = STATUS_FAILED;
  } else if (emb.out.failure != 0) {
    show_text(MSG_FAR_END_FAILED, std::strerror(emb.out.failure));
    status = STATUS_FAILED;
  } else if (emb.out.stopped) {
    show_plain(MSG_STOPPED);
    status = STATUS_FAILED;
  } else if (emb.run.embossed && console_is_terminal()) {
    show(MSG_DONE, nullptr, 0, false);
    if (console_getch() == 0) console_getch();
    console_write("\n", 1);
    console_flush();
  } else if (emb.run.embossed) {
    show_plain(MSG_DONE_UNATTENDED);  // nobody is there to press a key
  } else {
    show_plain(MSG_NOTHING);
  }
  release_port();
  close_files();
  console_flush();
  return status;
}
