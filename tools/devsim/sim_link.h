// The simulator's end of the line to the editor's emulated COM1: a Unix
// socket the editor connects to (ZODI_COM1=unix:PATH), or a pseudo-terminal
// or serial device the simulator opens (ZODI_COM1=pty). Tests that play the
// device use the same calls.
//
// State owned: none; the caller owns the descriptors.
// Invariants: every descriptor returned is close-on-exec; a terminal line is
// put in raw mode (no echo, no translation of bytes) when it is opened.
// Calls: POSIX (sockets, termios, poll). This is the simulator's own small
// system layer; the suite's programs never use it.
#pragma once

#include <cstdint>

// Listens on a Unix socket at path. A socket left there by a listener that
// has gone is replaced; a live one (EADDRINUSE) and any file that is not a
// socket (EEXIST) are left alone and refused. Returns the descriptor, or -1
// with errno set.
int sim_listen(const char* path);

// Closes the listening descriptor and removes the socket at path, unless it
// is no longer a socket nobody listens on (another listener took the path,
// or something else was put there).
void sim_unlisten(int fd, const char* path);

// Waits up to timeout_ms (-1: for ever) for the editor to connect. Returns
// the connection's descriptor, or -1.
int sim_accept(int listen_fd, int timeout_ms);

// Opens a pseudo-terminal or serial device for reading and writing, in raw
// mode, without waiting for a carrier. Returns the descriptor, or -1 with
// errno (ENOTTY: the path is no terminal, say a file given by mistake).
int sim_open_line(const char* path);

// Reads what is there, waiting up to timeout_ms for the first byte. Returns
// the count, 0 when nothing came in time, -1 when the line closed.
int sim_read(int fd, uint8_t* buffer, int capacity, int timeout_ms);

// Writes all bytes. Returns 0, or -1 when the line closed or the peer has
// taken nothing for SIM_WRITE_LIMIT_MS (it stopped reading).
constexpr int SIM_WRITE_LIMIT_MS = 2000;
int sim_write(int fd, const uint8_t* bytes, int count);

void sim_close(int fd);
