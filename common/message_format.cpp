// The safe formatter for editable message texts (see message_format.h).
#include "common/message_format.h"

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

void put_text(Out* out, const char* text, int n) {
  for (int i = 0; i < n; i++) put(out, text[i]);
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
  put_text(out, text, n);
  if (left) {
    for (int i = n; i < width; i++) put(out, ' ');
  }
}

struct Conversion {
  bool left, plus, space, zero, alternate;
  int width;
  int precision;  // -1: none
  bool too_wide;  // the width or the precision is above the rules' limit
  char letter;    // the conversion letter, 0 at the end of the text
  int length;     // characters after the "%", the letter included
};

// Reads a decimal field, held once it passes limit (so it never overflows).
int read_field(const char** p, int limit, bool* above) {
  int value = 0;
  for (; **p >= '0' && **p <= '9'; ++*p) {
    if (value <= limit) value = value * 10 + (**p - '0');
  }
  if (value > limit) *above = true;
  return value;
}

// Reads the conversion after a "%".
Conversion parse_conversion(const char* start, const MessageRules& rules) {
  Conversion c;
  std::memset(&c, 0, sizeof c);
  c.precision = -1;
  const char* p = start;
  for (;; p++) {
    if (*p == '-') c.left = true;
    else if (*p == '+') c.plus = true;
    else if (*p == ' ') c.space = true;
    else if (*p == '0') c.zero = true;
    else if (*p == '#') c.alternate = true;
    else break;
  }
  c.width = read_field(&p, rules.width_limit, &c.too_wide);
  if (*p == '.') {
    ++p;
    c.precision = read_field(&p, rules.width_limit, &c.too_wide);
  }
  const char* modifiers_start = p;
  while (*p != 0 && std::strchr(rules.modifiers, *p) != nullptr && p - modifiers_start < rules.max_modifiers) p++;
  bool modified = p != modifiers_start;
  c.letter = *p;
  c.length = static_cast<int>(p - start) + (*p != 0 ? 1 : 0);
  // Length letters belong to numbers only: "%ls" is no conversion of ours.
  if (modified && c.letter == 's') c.letter = '?';
  if (rules.hold_wide && c.too_wide) {
    c.too_wide = false;
    if (c.width > rules.width_limit) c.width = rules.width_limit;
    if (c.precision > rules.width_limit) c.precision = rules.width_limit;
  }
  return c;
}

bool takes_number(const Conversion& c, const MessageRules& rules) {
  return c.letter != 0 && c.letter != 's' && std::strchr(rules.number_conversions, c.letter) != nullptr;
}

void put_number(Out* out, const Conversion& s, long long value) {
  char digits[96];
  int n = 0;
  bool is_signed = s.letter == 'd' || s.letter == 'i';
  unsigned long long magnitude;
  if (is_signed) {
    magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  } else {
    magnitude = static_cast<unsigned int>(value);  // as printf shows an unsigned int
  }
  unsigned base = s.letter == 'o' ? 8 : (s.letter == 'x' || s.letter == 'X') ? 16 : 10;
  const char* symbols = s.letter == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  char reversed[40];
  int r = 0;
  // A precision of 0 shows the value 0 as no digits at all, as printf does.
  if (!(magnitude == 0 && s.precision == 0)) {
    do {
      reversed[r++] = symbols[magnitude % base];
      magnitude /= base;
    } while (magnitude != 0);
  }
  if (is_signed && value < 0) digits[n++] = '-';
  else if (is_signed && s.plus) digits[n++] = '+';
  else if (is_signed && s.space) digits[n++] = ' ';
  if (s.alternate && base == 16 && r > 0 && !(r == 1 && reversed[0] == '0')) {
    digits[n++] = '0';
    digits[n++] = s.letter;
  }
  for (int i = r; i < s.precision && n < static_cast<int>(sizeof digits) - r; i++) digits[n++] = '0';
  while (r > 0) digits[n++] = reversed[--r];
  bool zero_pad = s.zero && !s.left && s.precision < 0;
  put_padded(out, digits, n, s.width, s.left, zero_pad ? '0' : ' ');
}

}  // namespace

int format_message_text(const char* format, const MessageArg* args, int count, const MessageRules& rules,
                        char* buffer, int cap) {
  if (cap <= 0) return 0;
  Out out{buffer, cap, 0};
  int next = 0;
  for (const char* p = format; *p != 0;) {
    if (*p != '%') {
      const char* pct = std::strchr(p, '%');
      int n = pct != nullptr ? static_cast<int>(pct - p) : static_cast<int>(std::strlen(p));
      put_text(&out, p, n);
      p += n;
      continue;
    }
    if (p[1] == '%') {
      put(&out, '%');
      p += 2;
      continue;
    }
    Conversion c = parse_conversion(p + 1, rules);
    bool number = takes_number(c, rules);
    bool text = c.letter == 's';
    bool fits = !c.too_wide && next < count && (number || text) && args[next].is_text == text;
    if (!fits) {
      put_text(&out, p, 1 + c.length);  // shown as it stands
      p += 1 + c.length;
      continue;
    }
    const MessageArg& arg = args[next++];
    if (text) {
      const char* t = arg.text != nullptr ? arg.text : "";
      int n = static_cast<int>(std::strlen(t));
      if (c.precision >= 0 && n > c.precision) n = c.precision;
      put_padded(&out, t, n, c.width, c.left, ' ');
    } else if (c.letter == 'c') {
      char ch = static_cast<char>(arg.number);
      put_padded(&out, &ch, 1, c.width, c.left, ' ');
    } else {
      put_number(&out, c, arg.number);
    }
    p += 1 + c.length;
  }
  buffer[out.length] = 0;
  return out.length;
}
