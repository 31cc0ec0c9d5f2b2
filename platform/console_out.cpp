// Console output; see console_out.h.
#include "platform/console_out.h"

#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <uniwidth.h>
#include <unistd.h>

namespace {

constexpr size_t CONSOLE_AREA_CAP = 64 * 1024;
constexpr size_t PRINTF_CAP = 4096;
constexpr char REPLACEMENT[] = "\xEF\xBF\xBD";  // U+FFFD
constexpr size_t REPLACEMENT_LEN = 3;

struct ConsoleOut {
  bool started;
  int codeset;
  SjisTranscoder transcoder;
  bool cd_tried;
  iconv_t cd;  // CP932 to UTF-8, opened on first need
  int ambiguous_width;  // 1 or 2, given to the transcoder
  int autowrap_off;     // 1 while the terminal's autowrap is off
  size_t used;
  char area[CONSOLE_AREA_CAP];
};

ConsoleOut console;

bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool is_trail_byte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

bool name_is_sjis(const char* name) {
  static const char* const names[] = {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS_KANJI"};
  for (const char* n : names) {
    if (strcasecmp(name, n) == 0) return true;
  }
  return false;
}

int choose_codeset() {
  const char* env = getenv("ZODI_CODESET");
  if (env && strcasecmp(env, "sjis") == 0) return CONSOLE_CODESET_SJIS;
  if (env && strcasecmp(env, "utf8") == 0) return CONSOLE_CODESET_UTF8;
  // The environment's locale, asked for without changing the program's own.
  locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return CONSOLE_CODESET_UTF8;
  int result = name_is_sjis(nl_langinfo_l(CODESET, loc)) ? CONSOLE_CODESET_SJIS : CONSOLE_CODESET_UTF8;
  freelocale(loc);
  return result;
}

void write_all(const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(STDOUT_FILENO, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;  // nowhere to write: output is dropped, the program goes on
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void flush_at_exit() {
  if (console.autowrap_off) console_set_autowrap(1);
  // A lead byte still held at the very end stands for no character.
  if (console.codeset == CONSOLE_CODESET_UTF8 && CONSOLE_AREA_CAP - console.used >= REPLACEMENT_LEN) {
    console.used += sjis_transcoder_finish(&console.transcoder, console.area + console.used,
                                           CONSOLE_AREA_CAP - console.used);
  }
  console_flush();
}

void start() {
  if (console.started) return;
  console.started = true;
  console.codeset = choose_codeset();
  sjis_transcoder_reset(&console.transcoder);
  if (console.ambiguous_width == 1) console.transcoder.ambiguous_width = 1;
  atexit(flush_at_exit);
}

iconv_t converter() {
  if (!console.cd_tried) {
    console.cd_tried = true;
    console.cd = iconv_open("UTF-8", "CP932");
  }
  return console.cd;
}

size_t replacement(char* out) {
  memcpy(out, REPLACEMENT, REPLACEMENT_LEN);
  return REPLACEMENT_LEN;
}

// One Shift-JIS character (1 or 2 bytes) to UTF-8 (at most 8 bytes of out).
bool iconv_char(const unsigned char* ch, size_t len, char* out, size_t* out_len) {
  iconv_t cd = converter();
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char in[2] = {static_cast<char>(ch[0]), len > 1 ? static_cast<char>(ch[1]) : '\0'};
  char* ip = in;
  size_t il = len;
  char* op = out;
  size_t ol = 8;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return false;
  *out_len = static_cast<size_t>(op - out);
  return true;
}

bool transcode_pair(const unsigned char* pair, char* out, size_t* out_len) { return iconv_char(pair, 2, out, out_len); }

// The code point of the UTF-8 character at the start of s (len bytes).
unsigned utf8_code_point(const char* s, size_t len) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
  if (len == 0) return 0;
  if (u[0] < 0x80 || len == 1) return u[0];
  unsigned cp = u[0] & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < len; i++) cp = (cp << 6) | (u[i] & 0x3F);
  return cp;
}

// Spaces that make a two-byte character's UTF-8 form (len bytes) fill two
// columns on a terminal that draws ambiguous characters in ambiguous_width.
size_t columns_short(const char* utf8, size_t len, int ambiguous_width) {
  // A CJK encoding name makes uc_width count ambiguous characters wide.
  int w = uc_width(utf8_code_point(utf8, len), ambiguous_width == 1 ? "UTF-8" : "EUC-JP");
  if (w < 0) w = 0;
  return w < 2 ? static_cast<size_t>(2 - w) : 0;
}

// A single-byte character; the replacement when iconv does not know it.
size_t transcode_single(unsigned char c, char* out) {
  size_t len = 0;
  return iconv_char(&c, 1, out, &len) ? len : replacement(out);
}

}  // namespace

void sjis_transcoder_reset(SjisTranscoder* t) {
  t->held_lead = -1;
  t->ambiguous_width = 2;
}

size_t sjis_to_utf8(SjisTranscoder* t, const char* in, size_t n, char* out, size_t cap) {
  size_t o = 0;
  char tmp[8];
  for (size_t i = 0; i < n; i++) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    size_t len;
    size_t pad = 0;  // spaces after a two-byte character drawn narrower than two columns
    if (t->held_lead >= 0) {
      unsigned char pair[2] = {static_cast<unsigned char>(t->held_lead), c};
      t->held_lead = -1;
      if (is_trail_byte(c) && transcode_pair(pair, tmp, &len)) {
        pad = columns_short(tmp, len, t->ambiguous_width);
      } else if (is_trail_byte(c) && c >= 0x80) {
        len = replacement(tmp);  // an unknown pair: one replacement for both bytes
        pad = columns_short(tmp, len, t->ambiguous_width);
      } else {
        // A lead byte without a fitting trail byte: replace it, then take
        // this byte afresh (so an ANSI sequence after it survives).
        if (o + REPLACEMENT_LEN > cap) return o;
        memcpy(out + o, REPLACEMENT, REPLACEMENT_LEN);
        o += REPLACEMENT_LEN;
        i--;
        continue;
      }
    } else if (c < 0x80) {
      if (o + 1 > cap) return o;
      out[o++] = static_cast<char>(c);
      continue;
    } else if (is_lead_byte(c)) {
      t->held_lead = c;
      continue;
    } else {
      len = transcode_single(c, tmp);
    }
    if (o + len + pad > cap) return o;
    memcpy(out + o, tmp, len);
    o += len;
    memset(out + o, ' ', pad);
    o += pad;
  }
  return o;
}

size_t sjis_transcoder_finish(SjisTranscoder* t, char* out, size_t cap) {
  if (t->held_lead < 0 || cap < REPLACEMENT_LEN) return 0;
  t->held_lead = -1;
  memcpy(out, REPLACEMENT, REPLACEMENT_LEN);
  return REPLACEMENT_LEN;
}

int console_codeset() {
  start();
  return console.codeset;
}

const char* console_name_text(const char* name, char* out, size_t cap) {
  if (cap == 0) return out;
  out[0] = '\0';
  if (console_codeset() == CONSOLE_CODESET_SJIS) {
    snprintf(out, cap, "%s", name);
    return out;
  }
  iconv_t cd = iconv_open("CP932", "UTF-8");
  char* ip = const_cast<char*>(name);
  size_t il = strlen(name);
  char* op = out;
  size_t ol = cap - 1;
  while (il > 0 && ol > 0) {
    if (cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG || ol == 0) break;
    // A byte that is no UTF-8, or a character Shift-JIS lacks.
    unsigned char c = static_cast<unsigned char>(*ip);
    size_t skip = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (cd == reinterpret_cast<iconv_t>(-1)) skip = 1;
    if (skip > il) skip = il;
    if (cd == reinterpret_cast<iconv_t>(-1) && c < 0x80) {
      *op++ = static_cast<char>(c);
    } else {
      *op++ = '?';
    }
    ol--;
    ip += skip;
    il -= skip;
  }
  *op = '\0';
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return out;
}

void console_set_ambiguous_width(int columns) {
  console.ambiguous_width = columns == 1 ? 1 : 2;
  console.transcoder.ambiguous_width = console.ambiguous_width;
}


void console_set_autowrap(int on) {
  int off = on ? 0 : 1;
  if (off == console.autowrap_off) return;
  console.autowrap_off = off;
  console_write(off ? "\x1b[?7l" : "\x1b[?7h", 5);
}

int console_autowrap() { return console.autowrap_off ? 0 : 1; }

void console_write(const char* sjis, size_t n) {
  start();
  if (console.codeset == CONSOLE_CODESET_SJIS) {
    while (n > 0) {
      if (console.used == CONSOLE_AREA_CAP) console_flush();
      size_t room = CONSOLE_AREA_CAP - console.used;
      size_t take = n < room ? n : room;
      memcpy(console.area + console.used, sjis, take);
      console.used += take;
      sjis += take;
      n -= take;
    }
    return;
  }
  // In pieces small enough that their UTF-8 always fits the free area.
  constexpr size_t PIECE = 1024;
  while (n > 0) {
    size_t take = n < PIECE ? n : PIECE;
    if (CONSOLE_AREA_CAP - console.used < SJIS_UTF8_MAX_GROWTH * (take + 1)) console_flush();
    console.used += sjis_to_utf8(&console.transcoder, sjis, take, console.area + console.used,
                                 CONSOLE_AREA_CAP - console.used);
    sjis += take;
    n -= take;
  }
}

int console_printf(const char* fmt, ...) {
  char buf[PRINTF_CAP];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return n;
  if (static_cast<size_t>(n) < sizeof buf) {
    console_write(buf, static_cast<size_t>(n));
    return n;
  }
  // Longer than the fixed buffer: format once more into an area of its size.
  char* big = static_cast<char*>(malloc(static_cast<size_t>(n) + 1));
  if (!big) return -1;
  va_start(ap, fmt);
  vsnprintf(big, static_cast<size_t>(n) + 1, fmt, ap);
  va_end(ap);
  console_write(big, static_cast<size_t>(n));
  free(big);
  return n;
}

void console_flush() {
  if (!console.started) return;
  write_all(console.area, console.used);
  console.used = 0;
}

void console_write_raw(const char* bytes, size_t n) {
  console_flush();
  write_all(bytes, n);
}
