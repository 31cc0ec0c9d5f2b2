// Console output: the programs write Shift-JIS text and ANSI sequences, as
// on DOS; this layer turns the Shift-JIS into the terminal's code set.
//
// The code set is chosen once, at the first write: ZODI_CODESET=sjis or utf8
// when set, else Shift-JIS when the locale's code set is Shift-JIS (or CP932),
// else UTF-8. Output is buffered in a fixed area and written to standard
// output on console_flush, when the area fills, and at exit.
//
// Transcoding is per character: ASCII and control bytes (the ANSI sequences)
// pass unchanged; a two-byte character split across two writes is held and
// completed by the next write; a byte that is no Shift-JIS character becomes
// U+FFFD, never a crash.
//
// Columns: on a Shift-JIS screen every byte takes one column, so a two-byte
// character takes two, and the programs place text by that rule. A UTF-8
// terminal draws some of those characters (■ ◆ ▲ ▼ □, Greek, box lines:
// East Asian "ambiguous" width) in one column or in two, as it is set up;
// the transcoder follows each such character with the spaces that make up
// its two columns, so every later character stays where it was placed. How
// wide the terminal draws them is told by console_set_ambiguous_width
// (platform/console_terminal asks the terminal).
//
// Autowrap: while it is off (console_set_autowrap), text that reaches the
// right edge stays on its row instead of running onto the next; it is
// switched on again at exit.
//
// State owned: the output area, the chosen code set, the transcoder's held
// lead byte, the ambiguous width and the autowrap state. Calls POSIX (write,
// iconv, locale queries) and libunistring (uc_width) only.
#pragma once

#include <cstddef>

constexpr int CONSOLE_CODESET_UTF8 = 0;
constexpr int CONSOLE_CODESET_SJIS = 1;

void console_write(const char* sjis, size_t n);
// printf into the console. Returns the number of Shift-JIS bytes written.
int console_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void console_flush();

// Writes bytes to the terminal as they stand, after everything buffered so
// far (the echo of typed lines: the terminal's own bytes, not Shift-JIS).
void console_write_raw(const char* bytes, size_t n);

// The code set the layer writes in (chooses it on first call).
int console_codeset();

// Columns the terminal draws an East Asian ambiguous-width character in (1
// or 2; anything else counts as 2). 2 until set: the text goes out as it is.
void console_set_ambiguous_width(int columns);

// A file name (bytes as the system keeps them, UTF-8) as text for the
// console: Shift-JIS when the console transcodes from Shift-JIS, so that
// the name comes out as it is; unchanged when the console is Shift-JIS
// itself. A character Shift-JIS has not becomes "?". Returns out (cap
// bytes, always NUL-terminated).
const char* console_name_text(const char* name, char* out, size_t cap);

// Autowrap of the terminal off (0) or on (1); whenever it was switched off,
// it is switched on again at exit. Nothing is written when the state stays.
void console_set_autowrap(int on);
int console_autowrap();

// The Shift-JIS to UTF-8 step on its own, for tests and other callers.
struct SjisTranscoder {
  int held_lead;        // a lead byte waiting for its trail byte, or -1
  int ambiguous_width;  // columns the terminal gives an ambiguous-width character: 1 or 2
};
constexpr size_t SJIS_UTF8_MAX_GROWTH = 3;  // UTF-8 bytes per input byte, at most

// Resets t; ambiguous characters then count two columns (nothing is added).
void sjis_transcoder_reset(SjisTranscoder* t);
// Transcodes n bytes into out (cap bytes); returns bytes stored. cap must be
// at least SJIS_UTF8_MAX_GROWTH * (n + 1); a lead byte at the end of the input
// is held in t for the next call.
size_t sjis_to_utf8(SjisTranscoder* t, const char* in, size_t n, char* out, size_t cap);
// Emits what a held lead byte stands for at the end of the text (U+FFFD).
size_t sjis_transcoder_finish(SjisTranscoder* t, char* out, size_t cap);
