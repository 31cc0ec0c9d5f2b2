// emboss_messages.h - zodiemb's message file: message n is line n, used as
// the format of a formatted print with the arguments the caller names.
//
// The texts come from a file a user can edit, so they are never handed to
// printf: emboss_format fills in %d, %i, %u, %x, %X, %o, %c and %s (with
// flags, width and precision) from typed arguments through the safe
// formatter of common/message_format, and prints a conversion that does not
// match its argument, or has none, as it stands.
//
// State owned: none; the caller holds the open message file.
// Invariants: a message text holds at most EMB_MESSAGE_CAPACITY - 1 bytes; a
// formatted text never overruns the caller's buffer.
//
// May call: the C library, common/message_format.
#pragma once

#include <cstdio>

#include "common/message_format.h"

constexpr int EMB_MESSAGE_CAPACITY = 128;  // 127 characters and the NUL
constexpr int EMB_FORMATTED_CAPACITY = 1024 + 2 * 1024;  // room for a path or two

// Message numbers (1-17 as every zodiemb has them; 18 on are ours).
constexpr int MSG_BANNER = 1;
constexpr int MSG_NO_DOCUMENT = 2;
constexpr int MSG_CANNOT_OPEN = 3;
constexpr int MSG_SHORT_TABLE = 4;
constexpr int MSG_BAD_EXTENSION = 5;
constexpr int MSG_OPENED = 6;
constexpr int MSG_BAD_HEADER = 7;
constexpr int MSG_HEADER = 8;
constexpr int MSG_ASK_FIRST = 9;
constexpr int MSG_FIRST = 10;
constexpr int MSG_ASK_LAST = 11;
constexpr int MSG_LAST = 12;
constexpr int MSG_ASK_COPIES = 13;
constexpr int MSG_COPIES = 14;
constexpr int MSG_DONE = 15;
constexpr int MSG_NOTHING = 16;
constexpr int MSG_PORT = 17;
constexpr int MSG_SENDING = 18;      // copy, copies, page, last page
constexpr int MSG_DRAINING = 19;
constexpr int MSG_STOPPED = 20;
constexpr int MSG_NEGATIVE_PAGE = 21;
constexpr int MSG_DONE_UNATTENDED = 22;  // message 15 without its key, for input that is no terminal
constexpr int MSG_FAR_END_FAILED = 23;   // the system's reason
constexpr int MSG_NOT_BRF = 24;          // name, line, column, byte of a ".brf" that is no BRF
constexpr int MSG_EMPTY_BRF = 25;        // name of a ".brf" without a line
constexpr int MSG_TRACE_FAILED = 26;     // the trace file's name, the system's reason
constexpr int MSG_READ_FAILED = 27;      // the document's name, the system's reason

// One argument of a message: message_arg(number) or message_arg(text).

// Message n of the open text-mode file: line n without its line end, cut
// to EMB_MESSAGE_CAPACITY - 1 bytes; "" beyond the last line.
void emboss_message(FILE* file, int n, char out[EMB_MESSAGE_CAPACITY]);

// Fills format's conversions from args into out (cap bytes, always
// terminated). Returns the length.
int emboss_format(const char* format, const MessageArg* args, int arg_count, char* out, int cap);
