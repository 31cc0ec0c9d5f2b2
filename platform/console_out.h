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
// State owned: the output area, the chosen code set and the transcoder's
// held lead byte. Calls POSIX (write, iconv, locale queries) only.
#pragma once

#include <cstddef>

constexpr int CONSOLE_CODESET_UTF8 = 0;
constexpr int CONSOLE_CODESET_SJIS = 1;

void console_write(const char* sjis, size_t n);
// printf into the console. Returns the number of Shift-JIS bytes written.
int console_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void console_flush();

// The code set the layer writes in (chooses it on first call).
int console_codeset();

// The Shift-JIS to UTF-8 step on its own, for tests and other callers.
struct SjisTranscoder {
  int held_lead;  // a lead byte waiting for its trail byte, or -1
};
constexpr size_t SJIS_UTF8_MAX_GROWTH = 3;  // UTF-8 bytes per input byte, at most

void sjis_transcoder_reset(SjisTranscoder* t);
// Transcodes n bytes into out (cap bytes); returns bytes stored. cap must be
// at least SJIS_UTF8_MAX_GROWTH * (n + 1); a lead byte at the end of the input
// is held in t for the next call.
size_t sjis_to_utf8(SjisTranscoder* t, const char* in, size_t n, char* out, size_t cap);
// Emits what a held lead byte stands for at the end of the text (U+FFFD).
size_t sjis_transcoder_finish(SjisTranscoder* t, char* out, size_t cap);
