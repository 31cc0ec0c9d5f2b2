// preview_input.h - where the preview's bytes come from: a capture file
// (ZODI_COM1=file:...), standard input ("-"), a terminal device such as the
// slave of zodiemb's pseudo-terminal (ZODI_COM1=pty), or "unix:PATH", a
// socket the preview listens on for zodiemb to connect to
// (ZODI_COM1=unix:PATH).
//
// A file is read to its end. A terminal or socket is the embosser's end of
// a live line: reading stops when a run has been closed by its last code,
// or when the other end hangs up.
//
// State owned: none (descriptors are closed before returning).
// May call: POSIX, preview_stream.h, tools/devsim/sim_link.h (the socket).
#pragma once

#include "tools/embpreview/preview_stream.h"

// 0 when the input was read; -1 with a reason in error (cap bytes).
int preview_read(const char* input, PreviewStream* stream, char* error, int cap);
