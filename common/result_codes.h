// Every result code of the editor and of the layers it stands on (platform,
// the serial driver, the shared formats), in one list with one sign
// convention and one function that names a code:
//   0         done (each group's *_OK, or the name of its success);
//   positive  refused or nothing to do: an ordinary outcome the caller
//             handles as part of the work (input that is not what was asked
//             for, busy, missing, cancelled, nothing there, done with a
//             reservation);
//   negative  a failure: the work could not be done and the caller must not
//             go on as if it had been (a read or a write failed, no memory, a
//             program that cannot start, a request beyond what the format
//             holds, a link or a folder where a file belongs).
// Every code but 0 stands in the list once, so result_name names any code.
// The serial driver keeps the numbers its callers have always seen (1 to 9).
// A new group takes the next free numbers and a line in result_name.
//
// State: none.
// Calls: nothing.
#pragma once

#include <cstdint>

// ---- platform/ --------------------------------------------------------------
constexpr int FILE_OK = 0;
constexpr int FILE_FAILED = -1;            // the system refused (errno tells why)

constexpr int COMMAND_OK = 0;
constexpr int COMMAND_FAILED = -11;        // the command (or COPY, DIR) ran and reported failure
constexpr int COMMAND_NOT_RUN = -12;       // the interpreter could not be started
constexpr int COMMAND_SAME_FILE = 14;      // COPY refused: the destination is the source itself

constexpr int PROG_PATH_OK = 0;
constexpr int PROG_PATH_TOO_LONG = -13;    // does not fit cap bytes with its NUL

constexpr int REPLACE_OK = 0;
constexpr int REPLACE_FAILED = -14;         // nothing replaced (errno says why); see `placed`

constexpr int DURABLE_OK = 0;
constexpr int DURABLE_BUSY = 11;           // the lock is held by another process
constexpr int DURABLE_MISSING = 12;        // the file does not exist (and was not to be created)
constexpr int DURABLE_FAILED = -15;        // the system refused (errno tells why); nothing was left half done
constexpr int DURABLE_REFUSED = -16;       // a link, a folder, a device: not a regular file

constexpr int SJIS_DECODE_OK = 0;
constexpr int SJIS_DECODE_INVALID = 13;    // *bad_offset: the first byte that is no character
constexpr int SJIS_DECODE_UNAVAILABLE = -17;  // the system has no CP932 converter

// ---- serial/ (the driver's own numbers) --------------------------------------
constexpr int16_t SERIAL_OK = 0;
constexpr int16_t SERIAL_BAD_PORT = 1;     // port number not 0-3
constexpr int16_t SERIAL_BAD_BAUD = 3;     // baud_index greater than 11
constexpr int16_t SERIAL_BAD_MODE = 4;     // mode not in 1-5
constexpr int16_t SERIAL_NULL_BUFFER = 5;  // tx_buffer or rx_buffer is null
constexpr int16_t SERIAL_ZERO_SIZE = 6;    // tx_size or rx_size is 0
constexpr int16_t SERIAL_BAD_IO_BASE = 7;  // io_base is 0
constexpr int16_t SERIAL_BAD_IRQ = 8;      // irq is 0 (or above 15)
constexpr int16_t SERIAL_TX_FULL = 9;      // transmit ring full; byte not queued

// ---- common/ ------------------------------------------------------------------
constexpr int DOC_OK = 0;
constexpr int DOC_REFUSED = 20;            // the header or the body is not a document's
constexpr int DOC_IO_ERROR = -20;
constexpr int DOC_BAD_SETTINGS = -21;      // a width or line count that a header cannot hold

constexpr int DICT_OK = 0;
constexpr int DICT_TOO_LONG = 21;          // the file is longer than the area; what fits was loaded
constexpr int DICT_IO_ERROR = -22;

// ---- editor/ -------------------------------------------------------------------
constexpr int DEVKEY_TAKEN = 0;            // a whole key packet was taken into *event
constexpr int DEVKEY_NONE = 30;            // nothing was waiting
constexpr int DEVKEY_SHORT = 31;           // the packet stopped short: the bytes taken are dropped
constexpr int DEVKEY_BAD = 32;             // not a key packet header: everything waiting discarded

constexpr int DEVOPEN_OK = 0;              // the port is open
constexpr int DEVOPEN_BAD_WIDTH = 33;      // display_width out of range: refused
constexpr int DEVOPEN_PORT_REFUSED = 34;   // serial_open refused

constexpr int BRAILLE_SENT = 0;            // the whole packet was queued
constexpr int BRAILLE_HELD = 35;           // no room for it yet: held, and sent whole when there is
constexpr int BRAILLE_NOT_SENT = 36;       // the device is off or the width unusable; nothing sent

constexpr int KANJI_DICT_OK = 0;
constexpr int KANJI_DICT_READ_FAILED = -30;  // the dictionary could not be read

constexpr int BODY_OK = 0;
constexpr int BODY_NO_MEMORY = -40;        // nothing was changed
constexpr int BODY_BAD_RANGE = -41;        // an offset outside the body; nothing was changed

constexpr int HISTORY_OK = 0;
constexpr int HISTORY_EMPTY = 40;          // nothing to undo (or redo)
constexpr int HISTORY_NO_MEMORY = -42;     // the step could not be kept: the history was cleared

constexpr int JOURNAL_OK = 0;
constexpr int JOURNAL_BUSY = 41;           // another editor holds the journal's lock
constexpr int JOURNAL_FAILED = -43;        // a write failed (a full disk); what was on disk stays good
constexpr int JOURNAL_REFUSED = -44;       // a link or a folder where a file belongs
constexpr int JOURNAL_NO_MEMORY = -45;

constexpr int STORE_OK = 0;
constexpr int STORE_NOTHING = 42;          // nothing to move to, undo or redo
constexpr int STORE_UNLOGGED = 43;         // done in memory, but the journal could not be written (a full disk)
constexpr int STORE_REFUSED = 44;          // the loaded bytes are no document body (see StoreLoad)
constexpr int STORE_NO_MEMORY = -46;
constexpr int STORE_BAD_RANGE = -47;       // offsets outside the document, or bytes a body may not hold
constexpr int STORE_TOO_BIG = -48;         // more than STORE_SIZE_CAP bytes
constexpr int STORE_IO_FAILED = -49;       // the working copy or its journal could not be read
constexpr int STORE_NOT_LOGGED = -52;      // an edit that must be journaled whose record could not be written: undone

constexpr int EDIT_DONE = 0;
constexpr int EDIT_UNLOGGED = 45;          // done; the journal could not be written (a full disk): nothing is lost
constexpr int EDIT_REFUSED = -54;          // not done: no memory, a document grown beyond what the editor holds,
                                           // or a change undo does not take back whose journal record failed
constexpr int EDIT_BAD_BYTES = -55;        // not done: bytes a body may not hold

constexpr int PAGES_DONE = 0;
constexpr int PAGES_CANCELLED = 50;        // the user cancelled, or a file could not be used
constexpr int PAGES_BAD_BYTE = 51;         // the source holds a byte a document body may not hold
constexpr int PAGES_IO_FAILED = -50;       // a read or write of a file failed
constexpr int PAGES_CHANGE_REFUSED = -53;  // the document could not take the change (its journal could not be written)

constexpr int FILE_COPY_OK = 0;
constexpr int FILE_COPY_FAILED = -51;      // a read or a write failed

constexpr int WORK_OK = 0;
constexpr int WORK_REFUSED = 60;           // nothing to do, or the document was refused
constexpr int WORK_FAILED = -60;           // a file could not be read, written or replaced
constexpr int WORK_MISSING = 61;           // there is no working copy to resume

constexpr int CONFIG_WRITE_OK = 0;
constexpr int CONFIG_WRITE_FAILED = -62;     // read, write, flush or rename failed (errno set)
constexpr int CONFIG_WRITE_TOO_LARGE = -63;  // the file or its new text exceeds CONFIG_TEXT_CAP

constexpr int LOOP_ENDED = 0;              // ProgramMode became 0: the end-of-editing step follows
constexpr int LOOP_ABORTED = -61;          // the open command's new document was refused: shut down

// The name of a code ("DOC_REFUSED"); "OK" for 0, "RESULT_UNKNOWN" for a
// number that is no code.
const char* result_name(int code);
