// The names of the result codes (see result_codes.h).
#include "common/result_codes.h"

// Turns a result code into its constant's name as text, with one switch over the codes that the
// shared header numbers across its groups. The returned pointers are string literals, so they stay
// valid for the whole run and the caller must not free or change them. The labels share one
// switch, so two nonzero codes given the same number would not compile.
const char* result_name(int code) {
  switch (code) {
    // The success constants are all 0 and cannot have a label each, so DOC_OK and WORK_OK both
    // come back as "OK".
    case 0: return "OK";
    case FILE_FAILED: return "FILE_FAILED";
    case COMMAND_FAILED: return "COMMAND_FAILED";
    case COMMAND_NOT_RUN: return "COMMAND_NOT_RUN";
    case COMMAND_SAME_FILE: return "COMMAND_SAME_FILE";
    case PROG_PATH_TOO_LONG: return "PROG_PATH_TOO_LONG";
    case REPLACE_FAILED: return "REPLACE_FAILED";
    case DURABLE_BUSY: return "DURABLE_BUSY";
    case DURABLE_MISSING: return "DURABLE_MISSING";
    case DURABLE_FAILED: return "DURABLE_FAILED";
    case DURABLE_REFUSED: return "DURABLE_REFUSED";
    case SJIS_DECODE_INVALID: return "SJIS_DECODE_INVALID";
    case SJIS_DECODE_UNAVAILABLE: return "SJIS_DECODE_UNAVAILABLE";
    // These constants are int16_t; the labels convert to int without changing value, so a driver
    // result widened to int matches here.
    case SERIAL_BAD_PORT: return "SERIAL_BAD_PORT";
    case SERIAL_BAD_BAUD: return "SERIAL_BAD_BAUD";
    case SERIAL_BAD_MODE: return "SERIAL_BAD_MODE";
    case SERIAL_NULL_BUFFER: return "SERIAL_NULL_BUFFER";
    case SERIAL_ZERO_SIZE: return "SERIAL_ZERO_SIZE";
    case SERIAL_BAD_IO_BASE: return "SERIAL_BAD_IO_BASE";
    case SERIAL_BAD_IRQ: return "SERIAL_BAD_IRQ";
    case SERIAL_TX_FULL: return "SERIAL_TX_FULL";
    case DOC_REFUSED: return "DOC_REFUSED";
    // The sign is part of the code: -20 gives this name while 20 gives DOC_REFUSED, so pass the
    // result unnegated.
    case DOC_IO_ERROR: return "DOC_IO_ERROR";
    case DOC_BAD_SETTINGS: return "DOC_BAD_SETTINGS";
    case DICT_TOO_LONG: return "DICT_TOO_LONG";
    case DICT_IO_ERROR: return "DICT_IO_ERROR";
    case DEVKEY_NONE: return "DEVKEY_NONE";
    case DEVKEY_SHORT: return "DEVKEY_SHORT";
    case DEVKEY_BAD: return "DEVKEY_BAD";
    case DEVOPEN_BAD_WIDTH: return "DEVOPEN_BAD_WIDTH";
    case DEVOPEN_PORT_REFUSED: return "DEVOPEN_PORT_REFUSED";
    case BRAILLE_HELD: return "BRAILLE_HELD";
    case BRAILLE_NOT_SENT: return "BRAILLE_NOT_SENT";
    case KANJI_DICT_READ_FAILED: return "KANJI_DICT_READ_FAILED";
    case BODY_NO_MEMORY: return "BODY_NO_MEMORY";
    case BODY_BAD_RANGE: return "BODY_BAD_RANGE";
    case HISTORY_EMPTY: return "HISTORY_EMPTY";
    case HISTORY_NO_MEMORY: return "HISTORY_NO_MEMORY";
    case JOURNAL_BUSY: return "JOURNAL_BUSY";
    case JOURNAL_FAILED: return "JOURNAL_FAILED";
    case JOURNAL_REFUSED: return "JOURNAL_REFUSED";
    case JOURNAL_NO_MEMORY: return "JOURNAL_NO_MEMORY";
    case STORE_NOTHING: return "STORE_NOTHING";
    case STORE_UNLOGGED: return "STORE_UNLOGGED";
    case STORE_REFUSED: return "STORE_REFUSED";
    case STORE_NO_MEMORY: return "STORE_NO_MEMORY";
    case STORE_BAD_RANGE: return "STORE_BAD_RANGE";
    case STORE_TOO_BIG: return "STORE_TOO_BIG";
    case STORE_IO_FAILED: return "STORE_IO_FAILED";
    // Numbers are not contiguous within a group: -52 is here while -50 and -53 belong to PAGES
    // codes, so check the whole list before taking a new one.
    case STORE_NOT_LOGGED: return "STORE_NOT_LOGGED";
    case EDIT_UNLOGGED: return "EDIT_UNLOGGED";
    case EDIT_REFUSED: return "EDIT_REFUSED";
    case EDIT_BAD_BYTES: return "EDIT_BAD_BYTES";
    case PAGES_CANCELLED: return "PAGES_CANCELLED";
    case PAGES_BAD_BYTE: return "PAGES_BAD_BYTE";
    case PAGES_IO_FAILED: return "PAGES_IO_FAILED";
    case PAGES_CHANGE_REFUSED: return "PAGES_CHANGE_REFUSED";
    case FILE_COPY_FAILED: return "FILE_COPY_FAILED";
    case WORK_REFUSED: return "WORK_REFUSED";
    case WORK_FAILED: return "WORK_FAILED";
    case WORK_MISSING: return "WORK_MISSING";
    case CONFIG_WRITE_FAILED: return "CONFIG_WRITE_FAILED";
    case CONFIG_WRITE_TOO_LARGE: return "CONFIG_WRITE_TOO_LARGE";
    case LOOP_ABORTED: return "LOOP_ABORTED";
    // Gaps in the numbering, such as 2, end here, and so does a new constant until it gets its own
    // case.
    default: return "RESULT_UNKNOWN";
  }
}
