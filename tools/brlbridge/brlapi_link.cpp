// The bridge's BrlAPI connection.
#include "tools/brlbridge/brlapi_link.h"

#include <brlapi.h>

#include <sys/time.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A request that waits for BRLTTY's answer is bounded: a BRLTTY that stops
// answering (stopped, hung, swapped out) must never hold the bridge, least
// of all on its way out. SIGALRM interrupts the wait (BrlAPI then fails the
// call with EINTR) once the limit has passed, and again every repeat in case
// one came just before the wait began; a request cut short leaves the
// connection in an unknown state, so it counts as lost.
constexpr int ANSWER_LIMIT_MS = 2000;
constexpr int ANSWER_REPEAT_MS = 50;

volatile sig_atomic_t answer_late = 0;

void on_answer_late(int) { answer_late = 1; }

void set_timer(int first_ms, int repeat_ms) {
  struct itimerval t;
  t.it_value.tv_sec = first_ms / 1000;
  t.it_value.tv_usec = (first_ms % 1000) * 1000;
  t.it_interval.tv_sec = repeat_ms / 1000;
  t.it_interval.tv_usec = (repeat_ms % 1000) * 1000;
  setitimer(ITIMER_REAL, &t, nullptr);
}

// Starts the bound for the requests up to answer_end.
void answer_begin() {
  static bool installed = false;
  if (!installed) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_answer_late;  // no SA_RESTART: the wait must end
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, nullptr);
    installed = true;
  }
  answer_late = 0;
  set_timer(ANSWER_LIMIT_MS, ANSWER_REPEAT_MS);
}

// Ends the bound; true when it passed (the connection is then lost). A
// signal raised before the timer stops is delivered on the way out of
// setitimer, so none is left over for the next request.
bool answer_end(BrlLink* link) {
  set_timer(0, 0);
  if (!answer_late) return false;
  link->lost = true;
  std::snprintf(link->error, sizeof link->error, "BRLTTY did not answer within %d ms", ANSWER_LIMIT_MS);
  return true;
}

brlapi_handle_t* handle_of(BrlLink* link) { return static_cast<brlapi_handle_t*>(link->handle); }

// An error BrlAPI reports late (after a write it refused) would by default
// abort the program, leaving the display taken. Returning lets the failing
// call report the end of the connection instead, which the bridge handles
// by connecting again.
void BRLAPI_STDCALL on_exception(brlapi_handle_t*, int error, brlapi_packetType_t type,
                                 const void*, size_t) {
  std::fprintf(stderr, "brlbridge: BrlAPI refused a request (error %d, packet type %u)\n", error,
               static_cast<unsigned>(type));
}

void note_error(BrlLink* link, const char* what) {
  std::snprintf(link->error, sizeof link->error, "%s: %s", what, brlapi_strerror(&brlapi_error));
}

// Whether the last failure means the connection is gone.
bool connection_lost() {
  return brlapi_errno == BRLAPI_ERROR_EOF ||
         (brlapi_errno == BRLAPI_ERROR_LIBCERR && brlapi_libcerrno != EINTR &&
          brlapi_libcerrno != EAGAIN);
}

}  // namespace

const char* brl_result_name(int result) {
  switch (result) {
    case BRL_OK: return "BRL_OK";
    case BRL_NO_KEY: return "BRL_NO_KEY";
    case BRL_FAILED: return "BRL_FAILED";
    case BRL_CLOSED: return "BRL_CLOSED";
    case BRL_NO_TTY: return "BRL_NO_TTY";
    default: return "BRL_?";
  }
}

void brl_reset(BrlLink* link) {
  std::memset(link, 0, sizeof *link);
  link->fd = -1;
}

int brl_open(BrlLink* link, const BrlOptions* options) {
  brl_close(link);
  brlapi_handle_t* h = static_cast<brlapi_handle_t*>(std::calloc(1, brlapi_getHandleSize()));
  if (h == nullptr) {
    std::snprintf(link->error, sizeof link->error, "out of memory");
    return BRL_FAILED;
  }
  brlapi_connectionSettings_t settings = BRLAPI_SETTINGS_INITIALIZER;
  settings.host = const_cast<char*>(options->host);
  settings.auth = const_cast<char*>(options->auth);
  answer_begin();
  int fd = brlapi__openConnection(h, &settings, nullptr);
  if (fd < 0) {
    if (!answer_end(link)) note_error(link, "cannot connect to BRLTTY");
    std::free(h);
    return BRL_FAILED;
  }
  link->handle = h;
  link->fd = fd;
  link->lost = false;
  brlapi__setExceptionHandler(h, on_exception);
  unsigned columns = 0, rows = 0;
  if (brlapi__getDisplaySize(h, &columns, &rows) != 0 || columns == 0) {
    if (!answer_end(link)) note_error(link, "BRLTTY has no display");
    brl_close(link);
    return BRL_FAILED;
  }
  link->columns = static_cast<int>(columns);
  link->rows = static_cast<int>(rows);
  int tty = options->tty >= 0 ? options->tty : BRLAPI_TTY_DEFAULT;
  if (brlapi__enterTtyMode(h, tty, nullptr) < 0) {
    bool late = answer_end(link);
    if (!late) note_error(link, "cannot take the display for this terminal");
    brl_close(link);
    return late ? BRL_FAILED : BRL_NO_TTY;
  }
  link->tty_mode = true;
  // Braille-key chords come as their dots, not as characters of BRLTTY's
  // text table: the editor reads dots.
  // Where BRLTTY still passes them as characters, its own table of the
  // first 256 characters turns them back into dots.
  brlapi_param_retainDots_t retain = 1;
  brlapi__setParameter(h, BRLAPI_PARAM_RETAIN_DOTS, 0, BRLAPI_PARAMF_LOCAL, &retain, sizeof retain);
  uint8_t cells[2 * BRIDGE_TEXT_TABLE_SIZE];
  ssize_t got = brlapi__getParameter(h, BRLAPI_PARAM_COMPUTER_BRAILLE_ROW_CELLS, 0,
                                     BRLAPI_PARAMF_GLOBAL, cells, sizeof cells);
  if (answer_end(link)) {
    brl_close(link);
    return BRL_FAILED;
  }
  link->has_text_table = got >= BRIDGE_TEXT_TABLE_SIZE;
  if (link->has_text_table) std::memcpy(link->text_table, cells, BRIDGE_TEXT_TABLE_SIZE);
  return BRL_OK;
}

int brl_show(BrlLink* link, const BridgeRow* row) {
  if (!link->tty_mode) return BRL_FAILED;
  // Blank text under the dots: the dots alone decide what each cell shows.
  char blanks[BRIDGE_ROW_CAP + 1];
  std::memset(blanks, ' ', static_cast<size_t>(row->columns));
  blanks[row->columns] = '\0';
  brlapi_writeArguments_t args = BRLAPI_WRITEARGUMENTS_INITIALIZER;
  args.regionBegin = 1;
  args.regionSize = -row->columns;  // pad or cut to the whole display
  args.text = blanks;
  args.textSize = row->columns;
  args.charset = "ISO-8859-1";
  args.orMask = row->dots;
  args.cursor = row->cursor;
  answer_begin();
  int r = brlapi__write(handle_of(link), &args);
  if (answer_end(link)) return BRL_CLOSED;
  if (r == 0) return BRL_OK;
  note_error(link, "cannot write to the display");
  return connection_lost() ? BRL_CLOSED : BRL_FAILED;
}

int brl_read_key(BrlLink* link, uint64_t* key_code) {
  if (!link->tty_mode) return BRL_FAILED;
  brlapi_keyCode_t code = 0;
  answer_begin();
  int r = brlapi__readKey(handle_of(link), 0, &code);
  if (answer_end(link)) return BRL_CLOSED;
  if (r == 1) {
    *key_code = code;
    return BRL_OK;
  }
  if (r == 0) return BRL_NO_KEY;
  note_error(link, "cannot read keys");
  return connection_lost() ? BRL_CLOSED : BRL_NO_KEY;
}

void brl_close(BrlLink* link) {
  brlapi_handle_t* h = handle_of(link);
  if (h == nullptr) return;
  // A lost connection is only closed: BRLTTY gives the display back when
  // its client goes, and asking first would wait for an answer again.
  answer_begin();
  if (link->tty_mode && !link->lost) brlapi__leaveTtyMode(h);
  link->tty_mode = false;
  brlapi__closeConnection(h);
  (void)answer_end(link);
  std::free(h);
  link->handle = nullptr;
  link->fd = -1;
}
