// The bridge's connection to BRLTTY through BrlAPI: connect, take the
// display for the bridge's own terminal (tty mode, BRLTTY commands with the
// braille keys' dots kept as dots), write a row of dots with the cursor,
// read keys, and let go of it all again. A connection that BRLTTY closes
// (it stopped or restarted) is noticed by brl_read_key and brl_show; the
// caller then closes and connects again.
//
// State owned: none; the caller owns the BrlLink (its BrlAPI handle).
// Invariants: tty mode is entered only on an open connection and is left
// before the connection closes, unless the connection is lost; no call
// waits longer than about two seconds for BRLTTY (one that did counts as
// the end of the connection: BRL_CLOSED, or BRL_FAILED from brl_open); after
// brl_close the link holds no handle and can connect again.
// Calls: BrlAPI (libbrlapi), the standard library, POSIX (an interval
// timer and SIGALRM, which it owns, to bound every wait for BRLTTY).
#pragma once

#include <cstdint>

#include "tools/brlbridge/bridge_keys.h"
#include "tools/brlbridge/bridge_row.h"

struct BrlOptions {
  const char* host;  // BrlAPI host (nullptr: BRLAPI_HOST or the library's default)
  const char* auth;  // BrlAPI authorization (nullptr: BRLAPI_AUTH or the default)
  int tty;           // virtual terminal to take, or -1: the bridge's own terminal
};

struct BrlLink {
  void* handle;      // BrlAPI's handle, nullptr when closed
  int fd;            // the connection's descriptor, -1 when closed
  bool tty_mode;     // the display is taken
  bool lost;         // a request went unanswered: the connection is dead
  int columns;       // cells of the display
  int rows;          // rows of the display
  uint8_t text_table[BRIDGE_TEXT_TABLE_SIZE];  // BRLTTY's dots of Latin-1 characters
  bool has_text_table;
  char error[160];   // why the last call failed
};

// Results.
enum : int {
  BRL_OK = 0,
  BRL_NO_KEY = 1,        // brl_read_key: nothing waiting
  BRL_FAILED = -1,       // the call failed; error says why
  BRL_CLOSED = -2,       // BRLTTY closed the connection
  BRL_NO_TTY = -3,       // brl_open: BRLTTY would not give this terminal the display
};
const char* brl_result_name(int result);

void brl_reset(BrlLink* link);

// Connects and takes the display. On failure nothing stays open.
[[nodiscard]] int brl_open(BrlLink* link, const BrlOptions* options);

// Shows the row with its cursor.
[[nodiscard]] int brl_show(BrlLink* link, const BridgeRow* row);

// Takes one key if one is waiting (never waits).
[[nodiscard]] int brl_read_key(BrlLink* link, uint64_t* key_code);

// Leaves tty mode and closes the connection; safe to call twice.
void brl_close(BrlLink* link);
