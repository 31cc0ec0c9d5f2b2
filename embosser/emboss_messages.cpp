// emboss_messages.cpp - message lookup and the safe formatter.
#include "embosser/emboss_messages.h"

#include <cstring>

namespace {

// A bounded writer: every write checks the room first.
struct Out {
  char* buffer;
  int cap;
  int length;
};

void put(Out* out, char c) {
  if (out->length < out->cap - 1) out->buffer[out->length++] = c;
}

void put_padded(Out* out, const char* text, int n, int width, bool left, char pad) {
  // With zero padding a sign stays in front of the zeros.
  if (pad == '0' && n > 0 && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) {
    put(out, text[0]);
    text++;
    n--;
    width--;
  }
  if (!left) {
    for (int i = n; i < width; i++) put(out, pad);
  }
  for (int i = 0; i < n; i++) put(out, text[i]);
  if (left) {
    for (int i = n; i < width; i++) put(out, ' ');
  }
}

struct Conversion {
  bool left, plus, space, zero, alternate;
  int width;
  int precision;  // -1: none
  char conversion;
};

// Parses a conversion after its "%"; the length of what it used, or 0 if it
// is not one this formatter knows.
int parse_conversion(const char* p, Conversion* conv) {
  std::memset(conv, 0, sizeof *conv);
  conv->precision = -1;
  const char* start = p;
  for (;; p++) {
    if (*p == '-') conv->left = true;
    else if (*p == '+') conv->plus = true;
    else if (*p == ' ') conv->space = true;
    else if (*p == '0') conv->zero = true;
    else if (*p == '#') conv->alternate = true;
    else break;
  }
  for (; *p >= '0' && *p <= '9'; p++) {
    if (conv->width < 1000) conv->width = conv->width * 10 + (*p - '0');
  }
  if (*p == '.') {
    conv->precision = 0;
    for (p++; *p >= '0' && *p <= '9'; p++) {
      if (conv->precision < 1000) conv->precision = conv->precision * 10 + (*p - '0');
    }
  }
  while (*p == 'h' || *p == 'l') p++;
  if (*p == 0 || std::strchr("diuxXocs", *p) == nullptr) return 0;
  conv->conversion = *p;
  if (conv->width > 200) conv->width = 200;
  if (conv->precision > 200) conv->precision = 200;
  return static_cast<int>(p - start) + 1;
}

void put_number(Out* out, const Conversion& s, long value) {
  char digits[80];
  int n = 0;
  bool is_signed = s.conversion == 'd' || s.conversion == 'i';
  unsigned long magnitude;
  if (is_signed) {
    magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  } else {
    magnitude = static_cast<unsigned int>(value);  // as printf shows an unsigned int
  }
  unsigned base = s.conversion == 'o' ? 8 : (s.conversion == 'x' || s.conversion == 'X') ? 16 : 10;
  const char* symbols = s.conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  char reversed[40];
  int r = 0;
  do {
    reversed[r++] = symbols[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  if (is_signed && value < 0) digits[n++] = '-';
  else if (is_signed && s.plus) digits[n++] = '+';
  else if (is_signed && s.space) digits[n++] = ' ';
  if (s.alternate && base == 16 && !(r == 1 && reversed[0] == '0')) {
    digits[n++] = '0';
    digits[n++] = s.conversion;
  }
  for (int i = r; i < s.precision && n < 78 - r; i++) digits[n++] = '0';
  while (r > 0) digits[n++] = reversed[--r];
  bool zero_pad = s.zero && !s.left && s.precision < 0;
  put_padded(out, digits, n, s.width, s.left, zero_pad ? '0' : ' ');
}

}  // namespace

void emboss_message(FILE* file, int n, char out[EMB_MESSAGE_CAPACITY]) {
  out[0] = 0;
  if (file == nullptr || n < 1 || std::fseek(file, 0, SEEK_SET) != 0) return;
  int line = 1;
  int length = 0;
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    if (c == '\n') {
      if (line == n) break;
      line++;
      continue;
    }
    if (line == n && length < EMB_MESSAGE_CAPACITY - 1) out[length++] = static_cast<char>(c);
  }
  out[line == n ? length : 0] = 0;
}

int emboss_format(const char* format, const MessageArg* args, int arg_count, char* buffer, int cap) {
  Out out{buffer, cap, 0};
  int next = 0;
  for (const char* p = format; *p != 0; p++) {
    if (*p != '%') {
      put(&out, *p);
      continue;
    }
    if (p[1] == '%') {
      put(&out, '%');
      p++;
      continue;
    }
    Conversion conv;
    int used = parse_conversion(p + 1, &conv);
    bool wants_text = conv.conversion == 's';
    if (used == 0 || next >= arg_count || args[next].is_text != wants_text) {
      put(&out, '%');  // shown as it stands
      continue;
    }
    const MessageArg& arg = args[next++];
    if (wants_text) {
      const char* text = arg.text != nullptr ? arg.text : "";
      int n = static_cast<int>(std::strlen(text));
      if (conv.precision >= 0 && n > conv.precision) n = conv.precision;
      put_padded(&out, text, n, conv.width, conv.left, ' ');
    } else if (conv.conversion == 'c') {
      char c = static_cast<char>(arg.number);
      put_padded(&out, &c, 1, conv.width, conv.left, ' ');
    } else {
      put_number(&out, conv, arg.number);
    }
    p += used;
  }
  if (cap > 0) buffer[out.length] = 0;
  return out.length;
}
