// emboss_pacing.h - how zodiemb paces the embosser: the pause after each
// line (".zdi") or page (".bse"), chosen from what is at the far end of COM1
// and from the pacing option of zodiemb.cfg and the command line.
//
//   a serial device or a pty, paced    the pause until the clock's next
//                                      second (an embosser may need it), or
//                                      with -f=1 (an embosser with flow
//                                      control) until the port's transmit
//                                      queue has drained
//   a file, a socket, nothing, or a    no pause: nothing there needs one,
//   far end without baud-rate pacing   and a capture must not take minutes
//
// Option lines (zodiemb.cfg next to the program, then the command line; a
// later one replaces an earlier): "-f=" at the very start of a line, then a
// decimal number; every other line of the file is a comment.
//
// State owned: none; the caller holds an EmbossOptions record.
// Invariants: flow_control is 0 or 1 after any option is applied.
//
// May call: emboss_document.h (emboss_decimal), platform/com_link.h.
#pragma once

#include <cstdio>

#include "platform/com_link.h"

enum EmbossPause {
  EMB_PAUSE_NONE,     // the next line follows at once
  EMB_PAUSE_SECOND,   // until the clock's whole second has moved on
  EMB_PAUSE_DRAINED,  // until the port's transmit queue is empty
};

struct EmbossOptions {
  int flow_control;  // -f=: nonzero, each pause ends once the queue has drained
};

void emboss_options_reset(EmbossOptions* options);

// Applies the option lines of an open text file (zodiemb.cfg).
void emboss_read_config(FILE* file, EmbossOptions* options);

// True when the command-line argument is an option ("-f=..."), which is then
// applied; any other argument is a document, page or copies argument.
bool emboss_option(const char* argument, EmbossOptions* options);

// The pause for a far end in this state with these options.
EmbossPause emboss_pause_rule(const ComLinkState& link, const EmbossOptions& options);
